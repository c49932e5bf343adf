// The least a GTK program with an OpenGL area does to show a frame: a window
// with a GtkGLArea that clears to a dark grey and fills one rectangle, so its
// first frame is not one flat colour. It is what the application's start-up
// is measured against, and, redrawing, its frame loop: with --redraw it asks
// for a frame on every second refresh of the frame clock, by the application's
// own rule for its frame-rate limit (--redraw-all: on every refresh); with
// --own-window the GL area sits in an X window of its own, as the
// application's does, which spares GTK a copy of every frame.
// Usage: vyr_bare_gl_window [--redraw | --redraw-all] [--own-window] [width height]
#include "ui_toolkit/frame_timing.h"

#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <cstring>

namespace {

gboolean render(GtkGLArea* area, GdkGLContext*, gpointer)
{
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(area));
    const int width = gtk_widget_get_allocated_width(GTK_WIDGET(area)) * scale;
    const int height = gtk_widget_get_allocated_height(GTK_WIDGET(area)) * scale;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.16f, 0.16f, 0.17f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(width / 4, height / 4, width / 2, height / 2);
    glClearColor(0.9f, 0.5f, 0.1f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return TRUE;
}

struct redraw
{
    bool every_refresh = false;
    kiv::gpu::opengl::frame_request_filter filter;
};

gboolean on_tick(GtkWidget* area, GdkFrameClock* clock, gpointer data)
{
    auto& r = *static_cast<redraw*>(data);
    const gint64 now = gdk_frame_clock_get_frame_time(clock);
    gint64 refresh = 0, presentation = 0;
    gdk_frame_clock_get_refresh_info(clock, now, &refresh, &presentation);
    if (r.filter.should_request(!r.every_refresh, now, refresh))
        gtk_gl_area_queue_render(GTK_GL_AREA(area));
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    bool redrawing = false, own_window = false;
    redraw r;
    for (; argc >= 2 && std::strncmp(argv[1], "--", 2) == 0; --argc, ++argv)
    {
        const bool all = std::strcmp(argv[1], "--redraw-all") == 0;
        if (all || std::strcmp(argv[1], "--redraw") == 0)
        {
            redrawing = true;
            r.every_refresh = all;
        }
        else if (std::strcmp(argv[1], "--own-window") == 0)
            own_window = true;
    }
    const int width = argc >= 3 ? std::atoi(argv[1]) : 1024;
    const int height = argc >= 3 ? std::atoi(argv[2]) : 768;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare GL Window");
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* area = gtk_gl_area_new();
    gtk_gl_area_set_required_version(GTK_GL_AREA(area), 3, 2);
    g_signal_connect(area, "render", G_CALLBACK(render), nullptr);
    if (own_window)
    {
        GtkWidget* holder = gtk_event_box_new();
        gtk_event_box_set_visible_window(GTK_EVENT_BOX(holder), TRUE);
        gtk_container_add(GTK_CONTAINER(holder), area);
        g_signal_connect_after(holder, "realize", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
            gdk_window_ensure_native(gtk_widget_get_window(widget));
        }), nullptr);
        gtk_container_add(GTK_CONTAINER(window), holder);
    }
    else
        gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (redrawing)
    {
        gtk_gl_area_set_auto_render(GTK_GL_AREA(area), FALSE);
        gtk_widget_add_tick_callback(area, on_tick, &r, nullptr);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
