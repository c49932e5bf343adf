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

struct main_window::impl
{
    GtkWidget* window = nullptr;
    std::function<void()> onClose;
};

main_window::main_window(const std::string& title, std::function<void()> on_close) : impl_(std::make_unique<impl>())
{
    impl_->onClose = std::move(on_close);
    impl_->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(impl_->window);
    gtk_window_set_title(GTK_WINDOW(impl_->window), title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(impl_->window), 1024, 768);
    g_signal_connect(impl_->window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                         auto* self = static_cast<impl*>(data);
                         if (self->onClose)
                             self->onClose();
                         return TRUE; // the owner decides when the window goes
                     }),
                     impl_.get());
    gtk_widget_show_all(impl_->window);
}

main_window::~main_window()
{
    gtk_widget_destroy(impl_->window);
    g_object_unref(impl_->window);
}

void main_window::set_title(const std::string& title)
{
    gtk_window_set_title(GTK_WINDOW(impl_->window), title.c_str());
}

std::string main_window::title() const
{
    const char* text = gtk_window_get_title(GTK_WINDOW(impl_->window));
    return text != nullptr ? text : "";
}

} // namespace platform
