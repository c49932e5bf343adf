#include "platform/gtk_session.h"

#include <gtk/gtk.h>

#include <cstdlib>

namespace platform {

bool open_display()
{
    // Plug-in editor windows are X11 windows, so the whole application is.
    setenv("GDK_BACKEND", "x11", 0);
    return gtk_init_check(nullptr, nullptr) != FALSE;
}

void show_error(const std::string& title, const std::string& text)
{
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                               "%s", title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    gtk_dialog_run(GTK_DIALOG(dialog));
    if (GTK_IS_WIDGET(dialog))
        gtk_widget_destroy(dialog);
}

} // namespace platform
