// The least a GTK program with an OpenGL area does to show a frame: a window
// with a GtkGLArea that clears to a dark grey and fills one rectangle, so its
// first frame is not one flat colour. It is what the application's start-up
// is measured against. Usage: vyr_bare_gl_window [width height]
#include <epoxy/gl.h>
#include <gtk/gtk.h>

#include <cstdlib>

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

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    const int width = argc >= 3 ? std::atoi(argv[1]) : 1024;
    const int height = argc >= 3 ? std::atoi(argv[2]) : 768;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Bare GL Window");
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    GtkWidget* area = gtk_gl_area_new();
    gtk_gl_area_set_required_version(GTK_GL_AREA(area), 3, 2);
    g_signal_connect(area, "render", G_CALLBACK(render), nullptr);
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
