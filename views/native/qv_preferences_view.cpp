#include "views/native/qv_preferences_view.h"

#include "application/application.h"
#include "views/native/qv_audio_pane.h"
#include "views/native/qv_midi_pane.h"
#include "views/native/qv_plugin_pane.h"
#include "views/native/qv_preferences_controller.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <stdexcept>

namespace platform {

namespace {

void set_source(cairo_t* cr, qv_rgb c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

/// The tint of a colour's hue at saturation 0.2 and full brightness.
qv_rgb hover_tint(qv_rgb c)
{
    double h, s, v;
    gtk_rgb_to_hsv(c.r, c.g, c.b, &h, &s, &v);
    qv_rgb tint {};
    gtk_hsv_to_rgb(h, 0.2, 1.0, &tint.r, &tint.g, &tint.b);
    return tint;
}

std::unique_ptr<QVPreferencesController> make_controller(const std::string& nib)
{
    if (nib == "AudioPreferencesPane")
        return std::make_unique<QVAudioPreferencesPaneController>();
    if (nib == "MidiPreferencesPane")
        return std::make_unique<QVMidiPreferencesPaneController>();
    return std::make_unique<QVVSTPreferencesPaneController>();
}

} // namespace

void place_child(GtkWidget* layout, GtkWidget* child, const qv_rect& r)
{
    const int x = static_cast<int>(std::lround(r.x)), y = static_cast<int>(std::lround(r.y));
    int cx = 0, cy = 0;
    gtk_container_child_get(GTK_CONTAINER(layout), child, "x", &cx, "y", &cy, nullptr);
    if (cx != x || cy != y)
        gtk_layout_move(GTK_LAYOUT(layout), child, x, y);
    GtkRequisition minimum;
    gtk_widget_get_preferred_size(child, &minimum, nullptr);
    // Never below what the child needs: a window too small for it shows it cut off.
    GtkAllocation a { x, y, std::max(static_cast<int>(std::lround(r.w)), minimum.width),
                      std::max(static_cast<int>(std::lround(r.h)), minimum.height) };
    gtk_widget_size_allocate(child, &a);
}

// -- QVSettingsButton ---------------------------------------------------------

QVSettingsButton::QVSettingsButton(QVPreferencesView& preferences, std::string title, qv_rgb tone)
    : text(std::move(title)), color(tone), title_color(tone), preferences_(preferences), widget_(gtk_event_box_new())
{
    g_object_ref_sink(widget_);
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(widget_), FALSE);
    gtk_widget_add_events(widget_, GDK_BUTTON_PRESS_MASK | GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
    g_signal_connect(widget_, "button-press-event", QV_CALLBACK(+[](GtkWidget*, GdkEventButton*, gpointer self) {
                         qv_guarded("the tab button", [&] { static_cast<QVSettingsButton*>(self)->mouseDown(); });
                         return gboolean(TRUE);
                     }),
                     this);
    g_signal_connect(widget_, "enter-notify-event", QV_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                         static_cast<QVSettingsButton*>(self)->mouseEntered();
                         return gboolean(FALSE);
                     }),
                     this);
    g_signal_connect(widget_, "leave-notify-event", QV_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer self) {
                         static_cast<QVSettingsButton*>(self)->mouseExited();
                         return gboolean(FALSE);
                     }),
                     this);
    g_signal_connect(widget_, "draw", QV_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer data) {
                         auto* self = static_cast<QVSettingsButton*>(data);
                         const double width = gtk_widget_get_allocated_width(w);
                         const double height = gtk_widget_get_allocated_height(w);
                         qv_rounded_rect(cr, 1, 1, width - 2, height - 2, 20);
                         if (self->pressed)
                         {
                             set_source(cr, self->color);
                             cairo_fill_preserve(cr);
                             cairo_set_line_width(cr, 2);
                             cairo_stroke(cr);
                         }
                         else
                             cairo_new_path(cr);
                         PangoLayout* layout = pango_cairo_create_layout(cr);
                         PangoFontDescription* font = pango_font_description_from_string("Ubuntu 50px");
                         pango_layout_set_font_description(layout, font);
                         pango_layout_set_text(layout, self->text.c_str(), -1);
                         pango_layout_set_width(layout, static_cast<int>(std::max(width - 40, 0.0) * PANGO_SCALE));
                         pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                         set_source(cr, self->title_color);
                         cairo_move_to(cr, 40, (height - 48) * 0.5 - 5);
                         pango_cairo_show_layout(cr, layout);
                         pango_font_description_free(font);
                         g_object_unref(layout);
                         return gboolean(FALSE);
                     }),
                     this);
}

QVSettingsButton::~QVSettingsButton()
{
    g_signal_handlers_disconnect_by_data(widget_, this);
    if (GtkWidget* parent = gtk_widget_get_parent(widget_))
        gtk_container_remove(GTK_CONTAINER(parent), widget_);
    g_object_unref(widget_);
}

void QVSettingsButton::mouseDown()
{
    pressed = true;
    preferences_.settingsButtonPressed(*this);
}

void QVSettingsButton::mouseEntered()
{
    if (pressed)
        return;
    title_color = hover_tint(color);
    gtk_widget_queue_draw(widget_);
}

void QVSettingsButton::mouseExited()
{
    if (pressed)
        return;
    title_color = color;
    gtk_widget_queue_draw(widget_);
}

// -- QVPreferencesPane --------------------------------------------------------

QVPreferencesPane::QVPreferencesPane(QVSettingsButton* owner)
    : button(owner), widget_(gtk_layout_new(nullptr, nullptr)), scroller_(gtk_scrolled_window_new(nullptr, nullptr))
{
    g_object_ref_sink(widget_);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
    gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller_), TRUE);
    gtk_layout_put(GTK_LAYOUT(widget_), scroller_, 20, 20);
    // The scrolled content fills the pane inside its 20-point margin.
    g_signal_connect_after(widget_, "size-allocate", QV_CALLBACK(+[](GtkWidget* w, GdkRectangle* r, gpointer data) {
                               auto* self = static_cast<QVPreferencesPane*>(data);
                               place_child(w, self->scroller(), { 20, 20, r->width - 40.0, r->height - 40.0 });
                           }),
                           this);
    g_signal_connect(widget_, "draw", QV_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer data) {
                         auto* self = static_cast<QVPreferencesPane*>(data);
                         double top = 0, bottom = 0;
                         if (self->button != nullptr)
                         {
                             GtkAllocation b;
                             gtk_widget_get_allocation(self->button->widget(), &b);
                             top = b.y;
                             bottom = b.y + b.height;
                         }
                         // The drawing is the pane's; the scrolled content draws over it.
                         cairo_save(cr);
                         QVPreferencesPane::draw(cr, gtk_widget_get_allocated_width(w),
                                                 gtk_widget_get_allocated_height(w), top, bottom);
                         cairo_restore(cr);
                         return gboolean(FALSE);
                     }),
                     this);
}

QVPreferencesPane::~QVPreferencesPane()
{
    g_signal_handlers_disconnect_by_data(widget_, this);
    if (GtkWidget* parent = gtk_widget_get_parent(widget_))
        gtk_container_remove(GTK_CONTAINER(parent), widget_);
    g_object_unref(widget_);
}

void QVPreferencesPane::draw(cairo_t* cr, double w, double h, double t, double b)
{
    const qv_rgb fg_ = qv_light_color, bg_ = qv_background_color, mg_ = qv_light_color;
    const auto circle = [cr](double x, double y) { qv_rounded_rect(cr, x, y, 40, 40, 20); };
    const auto fill = [cr](qv_rgb c) {
        set_source(cr, c);
        cairo_fill(cr);
    };
    // The outline.
    qv_rounded_rect(cr, 20, 1, w - 22, h - 2, 20);
    set_source(cr, fg_);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The top joint: a round cut-out where the button is the top one.
    cairo_rectangle(cr, 0, t - 20, 40, 40);
    fill(fg_);
    circle(-22, t + 2);
    fill(mg_);
    circle(-21, t - 40);
    fill(bg_);
    if (t == 0)
        qv_rounded_rect(cr, 21, t + 2, 40, 42, 20);
    else
        cairo_rectangle(cr, 21, t - 21, 20, 42);
    fill(bg_);
    // The bottom joint.
    cairo_rectangle(cr, 0, b - 20, 40, 40);
    fill(fg_);
    circle(-21, b);
    fill(bg_);
    cairo_rectangle(cr, 21, b - 21, 20, 42);
    fill(bg_);
}

// -- QVPreferencesView ----------------------------------------------------------

QVPreferencesView::QVPreferencesView() : widget_(gtk_layout_new(nullptr, nullptr))
{
    g_object_ref_sink(widget_);
    gtk_widget_set_can_focus(widget_, TRUE);
    install_preferences_style();
    // The background colour comes from the panes' style.
    gtk_style_context_add_class(gtk_widget_get_style_context(widget_), "qv-preferences");
    g_signal_connect_after(widget_, "size-allocate", QV_CALLBACK(+[](GtkWidget*, GdkRectangle* r, gpointer data) {
                               static_cast<QVPreferencesView*>(data)->onFrameChange(r->width, r->height);
                           }),
                           this);
    g_signal_connect(widget_, "key-press-event", QV_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer data) {
                         if (e->keyval != GDK_KEY_Escape)
                             return gboolean(FALSE);
                         static_cast<QVPreferencesView*>(data)->cancelOperation();
                         return gboolean(TRUE);
                     }),
                     this);

    descrs = { { "Audio", "AudioPreferencesPane", true },
               { "MIDI", "MidiPreferencesPane", true },
               { "Plugins", "VSTPreferencesPane", true } };
    for (const auto& d : descrs)
    {
        entry e;
        e.button = std::make_unique<QVSettingsButton>(*this, d.title, qv_light_color);
        gtk_layout_put(GTK_LAYOUT(widget_), e.button->widget(), 0, 0);
        e.controller = make_controller(d.nib);
        e.pane = std::make_unique<QVPreferencesPane>(e.button.get());
        gtk_container_add(GTK_CONTAINER(e.pane->scroller()), e.controller->view());
        e.expands = d.expands;
        uis.push_back(std::move(e));
    }
    Application::Application::get().pimpl().native_preferences_view = this;
    uis.front().button->mouseDown();
}

QVPreferencesView::~QVPreferencesView()
{
    // The delayed reload must not reach a controller that is gone.
    if (pendingReload != 0)
        g_source_remove(pendingReload);
    pendingReload = 0;
    for (auto& e : uis)
    {
        e.controller->close();
        if (currView == e.pane.get())
            gtk_container_remove(GTK_CONTAINER(widget_), e.pane->widget());
        e.pane.reset();
        e.controller.reset();
        e.button.reset();
    }
    currView = nullptr;
    g_signal_handlers_disconnect_by_data(widget_, this);
    if (GtkWidget* parent = gtk_widget_get_parent(widget_))
        gtk_container_remove(GTK_CONTAINER(parent), widget_);
    g_object_unref(widget_);
    auto& app = Application::Application::get().pimpl();
    if (app.native_preferences_view == this)
        app.native_preferences_view = nullptr;
}

void QVPreferencesView::settingsButtonPressed(QVSettingsButton& pressed)
{
    for (auto& e : uis)
    {
        QVSettingsButton& b = *e.button;
        if (&b != &pressed)
        {
            b.pressed = false;
            b.title_color = b.color;
            gtk_widget_queue_draw(b.widget());
            continue;
        }
        b.pressed = true;
        b.title_color = bgColor;
        gtk_widget_queue_draw(b.widget());
        if (currView == e.pane.get())
            continue;
        if (currView != nullptr)
            gtk_container_remove(GTK_CONTAINER(widget_), currView->widget());
        currView = e.pane.get();
        currViewExpands = e.expands;
        gtk_layout_put(GTK_LAYOUT(widget_), currView->widget(), 0, 0);
        gtk_widget_show_all(currView->widget());
        GtkAllocation a;
        gtk_widget_get_allocation(widget_, &a);
        onFrameChange(a.width, a.height);
        gtk_widget_queue_draw(currView->widget());
        asyncReload();
    }
}

void QVPreferencesView::onFrameChange(double width, double height)
{
    if (width <= 1 || height <= 1)
        return;
    const auto layout = preferences_layout(width, height, static_cast<int>(uis.size()));
    // Placed and sized here, not by size requests, so the window can shrink again.
    for (std::size_t i = 0; i < uis.size(); ++i)
        place_child(widget_, uis[i].button->widget(), layout.buttons[i]);
    if (currView != nullptr)
        place_child(widget_, currView->widget(), layout.pane);
}

void QVPreferencesView::asyncReload()
{
    for (std::size_t i = 0; i < uis.size(); ++i)
    {
        if (uis[i].pane.get() != currView)
            continue;
        reloads.emplace_back(static_cast<int>(i), std::chrono::steady_clock::now());
        uis[i].controller->reloadData();
        if (pendingReload != 0)
            g_source_remove(pendingReload);
        struct later
        {
            QVPreferencesView* view;
            int index;
        };
        pendingReload = g_timeout_add_full(
            G_PRIORITY_DEFAULT, 50,
            +[](gpointer data) -> gboolean {
                auto* l = static_cast<later*>(data);
                l->view->pendingReload = 0;
                l->view->reloads.emplace_back(l->index, std::chrono::steady_clock::now());
                qv_guarded("the pane's reload", [&] { l->view->uis[std::size_t(l->index)].controller->reloadData(); });
                return G_SOURCE_REMOVE;
            },
            new later { this, static_cast<int>(i) }, +[](gpointer data) { delete static_cast<later*>(data); });
    }
}

void QVPreferencesView::cancelOperation()
{
    GtkWidget* top = gtk_widget_get_toplevel(widget_);
    if (GTK_IS_WINDOW(top))
        gtk_window_close(GTK_WINDOW(top));
}

QVPreferencesController& QVPreferencesView::pluginPreferences() const
{
    for (std::size_t i = 0; i < descrs.size(); ++i)
        if (descrs[i].title == "Plugins")
            return *uis.at(i).controller;
    throw std::out_of_range("The preferences have no \"Plugins\" pane");
}

} // namespace platform
