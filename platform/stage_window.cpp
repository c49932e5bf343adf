#include "platform/stage_window.h"
#include "ui_toolkit/stage_access.h"

#include "platform/first_window_frame.h"
#include "platform/gtk_clipboard.h"
#include "platform/gtk_guard.h"
#include "platform/stage_view_input.h"
#include "ui_toolkit/frame_timing.h"
#include "ui_toolkit/gl_context.h"
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"

#include <gtk/gtk.h>

#include <cmath>
#include <cstdio>

namespace platform {
namespace {

constexpr int content_width = 1024, content_height = 768;
constexpr int minimum_width = 640, minimum_height = 480;

class gtk_stage_window final : public kiv::stage_window, public kiv::gpu::opengl::gl_context
{
public:
    explicit gtk_stage_window(kiv::stage& stage) : stage_(stage), impl_(kiv::detail::impl_of(stage))
    {
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        g_object_ref_sink(window_);
        gtk_window_set_default_size(GTK_WINDOW(window_), content_width, content_height);
        GdkGeometry hints {};
        hints.min_width = minimum_width;
        hints.min_height = minimum_height;
        gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
        place_();

        area_ = gtk_gl_area_new();
        gtk_gl_area_set_required_version(GTK_GL_AREA(area_), 3, 2);
        gtk_gl_area_set_has_stencil_buffer(GTK_GL_AREA(area_), TRUE);
        gtk_gl_area_set_auto_render(GTK_GL_AREA(area_), FALSE);
        gtk_widget_set_can_focus(area_, TRUE);
        // The main menu above the content, shown once the application fills it.
        GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        menu_bar_ = gtk_menu_bar_new();
        gtk_widget_set_no_show_all(menu_bar_, TRUE);
        gtk_box_pack_start(GTK_BOX(column), menu_bar_, FALSE, FALSE, 0);
        gtk_box_pack_start(GTK_BOX(column), native_holder_(area_), TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(window_), column);

        g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete_), this);
        g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state_), this);
        g_signal_connect(area_, "realize", G_CALLBACK(on_realize_), this);
        g_signal_connect(area_, "unrealize", G_CALLBACK(on_unrealize_), this);
        g_signal_connect(area_, "resize", G_CALLBACK(on_resize_), this);
        g_signal_connect(area_, "render", G_CALLBACK(on_render_), this);

        input_ = std::make_unique<stage_view_input>(stage_, area_);

        impl_.clipboard = std::make_unique<gtk_clipboard_backend>();
        impl_.apply_cursor = [this](const kiv::mouse_cursor& cursor) { apply_cursor_(cursor); };

        gtk_widget_show_all(window_);
        gtk_window_present(GTK_WINDOW(window_));
        gtk_widget_grab_focus(area_);
        tick_ = gtk_widget_add_tick_callback(area_, on_tick_, this, nullptr);
    }

    ~gtk_stage_window() override
    {
        close();
        input_.reset();
        impl_.apply_cursor = nullptr;
        // A menu still open (the application ended from outside) closes while
        // its window is whole: closing it later asks a window that is gone.
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu_bar_));
        gtk_widget_destroy(window_);
        g_object_unref(window_);
    }

    void set_title(const std::string& title) override { gtk_window_set_title(GTK_WINDOW(window_), title.c_str()); }

    std::string title() const override
    {
        const char* text = gtk_window_get_title(GTK_WINDOW(window_));
        return text != nullptr ? text : "";
    }

    kiv::trect<double> frame() const override
    {
        int x = 0, y = 0, w = 0, h = 0;
        gtk_window_get_position(GTK_WINDOW(window_), &x, &y);
        gtk_window_get_size(GTK_WINDOW(window_), &w, &h);
        return { double(x), screen_size().h - double(y + h), double(w), double(h) };
    }

    void set_frame(const kiv::trect<double>& frame) override
    {
        const int w = int(std::lround(frame.w)), h = int(std::lround(frame.h));
        gtk_window_resize(GTK_WINDOW(window_), w, h);
        gtk_window_move(GTK_WINDOW(window_), int(std::lround(frame.x)), int(std::lround(screen_size().h - frame.y - frame.h)));
    }

    kiv::tsize<double> screen_size() const override
    {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
        if (monitor == nullptr && display != nullptr)
            monitor = gdk_display_get_monitor(display, 0);
        if (monitor == nullptr)
            return {};
        GdkRectangle geometry;
        gdk_monitor_get_geometry(monitor, &geometry);
        return { double(geometry.width), double(geometry.height) };
    }

    void toggle_full_screen() override
    {
        if (state_ & GDK_WINDOW_STATE_FULLSCREEN)
            gtk_window_unfullscreen(GTK_WINDOW(window_));
        else
            gtk_window_fullscreen(GTK_WINDOW(window_));
    }

    bool minimized() const override { return (state_ & GDK_WINDOW_STATE_ICONIFIED) != 0; }

    void set_minimized(bool minimized) override
    {
        if (minimized)
            gtk_window_iconify(GTK_WINDOW(window_));
        else
        {
            gtk_window_deiconify(GTK_WINDOW(window_));
            gtk_window_present(GTK_WINDOW(window_));
        }
    }

    void zoom() override
    {
        if (gtk_window_is_maximized(GTK_WINDOW(window_)))
            gtk_window_unmaximize(GTK_WINDOW(window_));
        else
            gtk_window_maximize(GTK_WINDOW(window_));
    }

    void close() override
    {
        if (tick_ != 0)
        {
            gtk_widget_remove_tick_callback(area_, tick_);
            tick_ = 0;
        }
        release_renderer_();
    }

    void make_current() override { gtk_gl_area_make_current(GTK_GL_AREA(area_)); }

    frame_loop_counts counts;
    GtkWidget* window_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkWidget* menu_bar_ = nullptr;

private:
    // The GL area in an X window of its own. Sharing the top level's window with
    // the menu bar, GTK composes every frame through a software copy of the
    // whole window, which costs the main thread about as much again as drawing.
    static GtkWidget* native_holder_(GtkWidget* area)
    {
        GtkWidget* holder = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(holder), TRUE);
        gtk_container_add(GTK_CONTAINER(holder), area);
        g_signal_connect_after(holder, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
            gdk_window_ensure_native(gtk_widget_get_window(widget));
        }), nullptr);
        return holder;
    }

    // Fitted into the primary monitor's work area (in points, so a scaled
    // screen has fewer); a stored frame replaces this later.
    void place_()
    {
        GdkDisplay* display = gdk_display_get_default();
        GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
        if (monitor == nullptr && display != nullptr)
            monitor = gdk_display_get_monitor(display, 0);
        if (monitor == nullptr)
            return;
        GdkRectangle area;
        gdk_monitor_get_workarea(monitor, &area);
        const auto frame = first_window_frame({area.x, area.y, area.width, area.height},
                                              {content_width, content_height}, {minimum_width, minimum_height});
        gtk_window_set_default_size(GTK_WINDOW(window_), frame.w, frame.h);
        gtk_window_move(GTK_WINDOW(window_), frame.x, frame.y);
    }

    void release_renderer_() noexcept
    {
        if (!renderer_)
            return;
        if (impl_.gl_renderer == renderer_.get())
            impl_.gl_renderer = nullptr;
        // Still realized here (also inside "unrealize"): the context is current while
        // the renderer deletes its objects.
        renderer_.reset();
    }

    void resize_(int width_px, int height_px)
    {
        const int scale = gtk_widget_get_scale_factor(area_);
        const kiv::tsize<double> points {double(width_px) / scale, double(height_px) / scale};
        if (points.w <= 0 || points.h <= 0)
            return;
        if (renderer_)
            renderer_->resize(points, {double(width_px), double(height_px)});
        impl_.backing_scale_changed(scale);
        impl_.content_resized(points);
    }

    void apply_cursor_(const kiv::mouse_cursor& cursor)
    {
        GdkWindow* gdk = gtk_widget_get_window(area_);
        if (gdk == nullptr)
            return;
        GdkDisplay* display = gdk_window_get_display(gdk);
        GdkCursor* native = nullptr;
        if (cursor.system_type)
        {
            const auto type = *cursor.system_type;
            native = gdk_cursor_new_from_name(display, type == kiv::system_mouse_cursor_type::i_beam ? "text"
                                                       : type == kiv::system_mouse_cursor_type::resize_left_right
                                                           ? "ew-resize"
                                                           : "default");
        }
        else if (cursor.impl && !cursor.impl->pixels.representations.empty())
        {
            const auto& rep = cursor.impl->pixels.representations.front();
            if (rep.width > 0 && rep.height > 0)
            {
                GBytes* bytes = g_bytes_new(rep.rgba.data(), rep.rgba.size());
                GdkPixbuf* pixbuf = gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, rep.width,
                                                              rep.height, rep.width * 4);
                native = gdk_cursor_new_from_pixbuf(display, pixbuf, cursor.impl->hotspot.x, cursor.impl->hotspot.y);
                g_object_unref(pixbuf);
                g_bytes_unref(bytes);
            }
        }
        gdk_window_set_cursor(gdk, native);
        if (native != nullptr)
            g_object_unref(native);
    }

    static gboolean on_window_state_(GtkWidget*, GdkEventWindowState* event, gpointer self)
    {
        static_cast<gtk_stage_window*>(self)->state_ = event->new_window_state;
        return FALSE;
    }

    static gboolean on_delete_(GtkWidget*, GdkEvent*, gpointer self)
    {
        auto* w = static_cast<gtk_stage_window*>(self);
        bool close = true;
        guarded(w->stage_, [&] { close = w->impl_.close_requested ? w->impl_.close_requested() : true; });
        if (close)
            gtk_widget_hide(w->window_);
        // The stage owns the window: GTK never destroys it on its own.
        return TRUE;
    }

    static void on_realize_(GtkWidget* area, gpointer self)
    {
        auto* w = static_cast<gtk_stage_window*>(self);
        gtk_gl_area_make_current(GTK_GL_AREA(area));
        if (GError* error = gtk_gl_area_get_error(GTK_GL_AREA(area)))
        {
            std::fprintf(stderr, "no OpenGL 3.2 context for the window: %s\n", error->message);
            return;
        }
        guarded(w->stage_, [&] {
            w->renderer_ = std::make_unique<kiv::gpu::opengl::renderer>(w->stage_, *w);
            // The GL area draws into a framebuffer of its own, which keeps its pixels between frames.
            w->renderer_->keep_pixels_between_frames(true);
            w->impl_.gl_renderer = w->renderer_.get();
            const int scale = gtk_widget_get_scale_factor(area);
            w->resize_(gtk_widget_get_allocated_width(area) * scale, gtk_widget_get_allocated_height(area) * scale);
        });
    }

    static void on_unrealize_(GtkWidget*, gpointer self) { static_cast<gtk_stage_window*>(self)->release_renderer_(); }

    static void on_resize_(GtkGLArea*, gint width, gint height, gpointer self)
    {
        auto* w = static_cast<gtk_stage_window*>(self);
        guarded(w->stage_, [&] { w->resize_(width, height); });
    }

    static gboolean on_render_(GtkGLArea*, GdkGLContext*, gpointer self)
    {
        auto* w = static_cast<gtk_stage_window*>(self);
        if (!w->renderer_ || w->stage_.window_content_size().w <= 0)
            return TRUE;
        ++w->counts.frames;
        guarded(w->stage_, [&] { w->renderer_->render_sync(); });
        return TRUE;
    }

    static gboolean on_tick_(GtkWidget* area, GdkFrameClock* clock, gpointer self)
    {
        auto* w = static_cast<gtk_stage_window*>(self);
        ++w->counts.ticks;
        const gint64 now = gdk_frame_clock_get_frame_time(clock);
        gint64 refresh = 0, presentation = 0;
        gdk_frame_clock_get_refresh_info(clock, now, &refresh, &presentation);
        if (w->filter_.should_request(settings::fps_limited.load(std::memory_order_relaxed), now, refresh))
            gtk_gl_area_queue_render(GTK_GL_AREA(area));
        return G_SOURCE_CONTINUE;
    }

    kiv::stage& stage_;
    kiv::stage_impl& impl_;
    std::unique_ptr<kiv::gpu::opengl::renderer> renderer_;
    kiv::gpu::opengl::frame_request_filter filter_;
    guint tick_ = 0;
    GdkWindowState state_ = GdkWindowState(0);
    std::unique_ptr<stage_view_input> input_;
};

gtk_stage_window* window_of(const kiv::stage& stage)
{
    return kiv::detail::stage_access::has_impl(stage) ? dynamic_cast<gtk_stage_window*>(kiv::detail::impl_of(stage).window.get()) : nullptr;
}

} // namespace

std::unique_ptr<kiv::stage_window> open_stage_window(kiv::stage& stage)
{
    return std::make_unique<gtk_stage_window>(stage);
}

frame_loop_counts frame_counts(const kiv::stage& stage)
{
    const auto* w = window_of(stage);
    return w != nullptr ? w->counts : frame_loop_counts {};
}

void* native_window(const kiv::stage& stage)
{
    auto* w = window_of(stage);
    return w != nullptr ? w->window_ : nullptr;
}

void* content_view(const kiv::stage& stage)
{
    auto* w = window_of(stage);
    return w != nullptr ? w->area_ : nullptr;
}

void* menu_bar(const kiv::stage& stage)
{
    auto* w = window_of(stage);
    return w != nullptr ? w->menu_bar_ : nullptr;
}

void resize_content(const kiv::stage& stage, int width, int height)
{
    if (auto* w = window_of(stage))
        gtk_window_resize(GTK_WINDOW(w->window_), width, height);
}

} // namespace platform
