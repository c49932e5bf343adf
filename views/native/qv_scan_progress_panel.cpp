#include "views/native/qv_scan_progress_panel.h"

#include "views/native/qv_preferences_controller.h"
#include "views/native/qv_preferences_model.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <algorithm>

namespace platform {

namespace {

constexpr double bar_r = 0.609375, bar_g = 0.7421875, bar_b = 0.8984375;

} // namespace

QVPluginScanningProgressView::QVPluginScanningProgressView() : widget_(gtk_drawing_area_new())
{
    g_object_ref_sink(widget_);
    gtk_widget_set_size_request(widget_, 250, 80);
    g_signal_connect(widget_, "draw", QV_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) {
                         static_cast<QVPluginScanningProgressView*>(self)->draw(cr);
                         return gboolean(TRUE);
                     }),
                     this);
}

QVPluginScanningProgressView::~QVPluginScanningProgressView()
{
    g_signal_handlers_disconnect_by_data(widget_, this);
    g_object_unref(widget_);
}

void QVPluginScanningProgressView::update(const std::string& plugin, bool success, double progress)
{
    plugin_ = plugin;
    success_ = success;
    progress_ = progress;
    gtk_widget_queue_draw(widget_);
}

void QVPluginScanningProgressView::draw(cairo_t* cr) const
{
    draw_scan_progress(cr, plugin_, success_, progress_);
}

void draw_scan_progress(cairo_t* cr, const std::string& plugin, bool success, double progress)
{
    // A dark, half-transparent face with rounded corners and a blue edge.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    qv_rounded_rect(cr, 0.5, 0.5, 249, 79, 10);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);

    // The bar, 44 points above the bottom: its outline, then the part done.
    const double bar_y = 80 - 44 - 16;
    qv_rounded_rect(cr, 10, bar_y, 230, 16, 8);
    cairo_set_source_rgb(cr, bar_r, bar_g, bar_b);
    cairo_set_line_width(cr, 0.25);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill_preserve(cr);
    cairo_save(cr);
    cairo_clip(cr);
    cairo_rectangle(cr, 10, bar_y, std::clamp(progress, 0.0, 1.0) * 230, 16);
    cairo_set_source_rgb(cr, bar_r, bar_g, bar_b);
    cairo_fill(cr);
    cairo_restore(cr);

    // The line of text in the bottom 35 points, centred, cut at the end when too long.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Ubuntu 12px");
    pango_layout_set_font_description(layout, font);
    pango_layout_set_text(layout, scan_progress_line(plugin).c_str(), -1);
    pango_layout_set_width(layout, 230 * PANGO_SCALE);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
    if (success)
        cairo_set_source_rgb(cr, bar_r, bar_g, bar_b);
    else
        cairo_set_source_rgb(cr, 0.7, 0, 0);
    cairo_move_to(cr, 10, 80 - 35 + 8);
    pango_cairo_show_layout(cr, layout);
    pango_font_description_free(font);
    g_object_unref(layout);
}

/// The panel while it exists, for reports queued before it went (main thread).
struct QVPluginScanningProgressPanel::alive
{
    QVPluginScanningProgressPanel* panel;
};

QVPluginScanningProgressPanel::QVPluginScanningProgressPanel(GtkWindow* vantorWindow)
    : alive_(std::make_shared<alive>()), window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      view_(std::make_unique<QVPluginScanningProgressView>())
{
    alive_->panel = this;
    g_object_ref_sink(window_);
    gtk_window_set_decorated(window_, FALSE);
    gtk_window_set_resizable(window_, FALSE);
    gtk_window_set_skip_taskbar_hint(window_, TRUE);
    gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_UTILITY);
    gtk_window_set_default_size(window_, 250, 80);
    int x = -270, y = -190;
    if (vantorWindow != nullptr)
    {
        gtk_window_set_transient_for(window_, vantorWindow);
        int wx = 0, wy = 0, ww = 0, wh = 0;
        gtk_window_get_position(vantorWindow, &wx, &wy);
        gtk_window_get_size(vantorWindow, &ww, &wh);
        // Top left origin here: 110 below the window's top, 20 in from its right.
        x = wx + ww - 270;
        y = wy + 110;
    }
    gtk_window_move(window_, x, y);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(window_))))
        gtk_widget_set_visual(GTK_WIDGET(window_), rgba);
    gtk_widget_set_app_paintable(GTK_WIDGET(window_), TRUE);
    gtk_container_add(GTK_CONTAINER(window_), view_->widget());
    gtk_widget_show_all(GTK_WIDGET(window_));
}

QVPluginScanningProgressPanel::~QVPluginScanningProgressPanel()
{
    alive_->panel = nullptr;
    gtk_container_remove(GTK_CONTAINER(window_), view_->widget());
    gtk_widget_destroy(GTK_WIDGET(window_));
    g_object_unref(window_);
}

void QVPluginScanningProgressPanel::update(const std::string& plugin, bool success, double progress)
{
    if (plugin.empty())
        return;
    struct report
    {
        std::weak_ptr<alive> panel;
        std::string plugin;
        bool success;
        double progress;
    };
    // Idle sources of one priority run in the order they were added.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        +[](gpointer data) -> gboolean {
            const auto* r = static_cast<report*>(data);
            if (const auto state = r->panel.lock(); state != nullptr && state->panel != nullptr)
                state->panel->view_->update(r->plugin, r->success, r->progress);
            return G_SOURCE_REMOVE;
        },
        new report { alive_, plugin, success, progress }, +[](gpointer data) { delete static_cast<report*>(data); });
}

} // namespace platform
