// A second program for drag-and-drop tests: a small window at the top-left
// corner of the screen that drags the files named on its command line as
// text/uri-list, as a file manager does. Exits after the drag ends, or after 20 s.
#include <gtk/gtk.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> uris;

void provide(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer)
{
    std::vector<gchar*> list;
    for (auto& u : uris)
        list.push_back(u.data());
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
}

} // namespace

int main(int argc, char** argv)
{
    gtk_init(&argc, &argv);
    for (int i = 1; i < argc; ++i)
        if (gchar* uri = g_filename_to_uri(argv[i], nullptr, nullptr))
        {
            uris.emplace_back(uri);
            g_free(uri);
        }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "vyr drag source");
    gtk_window_set_default_size(GTK_WINDOW(window), 100, 100);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    GtkWidget* box = gtk_event_box_new();
    gtk_container_add(GTK_CONTAINER(window), box);
    const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
    // The actions a file manager offers: held Shift leaves only the move.
    gtk_drag_source_set(box, GDK_BUTTON1_MASK, targets, 1,
                        GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK));
    g_signal_connect(box, "drag-data-get", G_CALLBACK(provide), nullptr);
    g_signal_connect(box, "drag-end", G_CALLBACK(+[](GtkWidget*, GdkDragContext*, gpointer) {
                         g_timeout_add(200, +[](gpointer) -> gboolean {
                             gtk_main_quit();
                             return G_SOURCE_REMOVE;
                         }, nullptr);
                     }),
                     nullptr);
    g_timeout_add_seconds(20, +[](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }, nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
