#include "platform/native_dialogs.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace platform {
namespace {

constexpr int first_response = 1000;

std::function<void(void*)>& shown_hook()
{
    static std::function<void(void*)> hook;
    return hook;
}

void announce(void* dialog)
{
    if (auto& hook = shown_hook())
        hook(dialog);
}

// "wav" matches "*.wav", "*.WAV", "*.Wav"...: a pattern of one bracket per letter.
std::string any_case_pattern(const std::string& extension)
{
    std::string pattern = "*.";
    for (char c : extension)
    {
        const auto u = char(std::toupper(static_cast<unsigned char>(c)));
        const auto l = char(std::tolower(static_cast<unsigned char>(c)));
        if (u == l)
            pattern += c;
        else
            pattern += std::string("[") + l + u + "]";
    }
    return pattern;
}

struct pending_dialog
{
    GtkFileChooserNative* chooser = nullptr;
    /// GTK's own chooser dialog that the native one shows where no portal stands in.
    GObject* dialog = nullptr;
    std::function<void(bool, const std::vector<std::string>&)> done;
    std::vector<std::string> package_types;
    /// The folder the chooser showed when it opened: being there chooses nothing.
    std::string first_folder;
    bool shown = false;
    bool answered = false;
    bool accepted = false;
    std::vector<std::string> paths;
};

// The answer reaches the caller from an idle callback, and the chooser is let
// go there too: the press or key that closed the chooser is still being
// delivered to its widgets while the response runs, and a chooser destroyed
// then has GTK deliver the rest of the event to widgets that are gone.
void answer(pending_dialog* p, bool accepted, std::vector<std::string> paths)
{
    if (p->answered)
        return;
    p->answered = true;
    p->accepted = accepted;
    p->paths = std::move(paths);
    g_idle_add(
        +[](gpointer data) -> gboolean {
            std::unique_ptr<pending_dialog> p(static_cast<pending_dialog*>(data));
            auto done = std::move(p->done);
            g_signal_handlers_disconnect_by_data(p->chooser, p.get());
            if (p->dialog != nullptr)
                g_signal_handlers_disconnect_by_data(p->dialog, p.get());
            g_object_unref(p->chooser);
            // No exception may cross into GTK: a failing callback is reported and dropped.
            try
            {
                done(p->accepted, p->paths);
            }
            catch (const std::exception& e)
            {
                g_warning("file dialog callback failed: %s", e.what());
            }
            return G_SOURCE_REMOVE;
        },
        p);
}

std::string current_folder(GtkFileChooser* chooser)
{
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    std::string path = folder != nullptr ? folder : "";
    g_free(folder);
    return path;
}

void on_response(GtkNativeDialog* d, gint response, gpointer data)
{
    auto* p = static_cast<pending_dialog*>(data);
    std::vector<std::string> paths;
    const bool accepted = response == GTK_RESPONSE_ACCEPT;
    if (accepted)
    {
        GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
        for (GSList* f = files; f != nullptr; f = f->next)
        {
            paths.emplace_back(static_cast<char*>(f->data));
            g_free(f->data);
        }
        g_slist_free(files);
    }
    answer(p, accepted, std::move(paths));
}

// The native chooser hands none of its dialog's signals on; it keeps the
// dialog as its chooser delegate.
GObject* fallback_dialog(GtkFileChooserNative* chooser)
{
    auto* dialog = static_cast<GObject*>(
        g_object_get_qdata(G_OBJECT(chooser), g_quark_from_static_string("gtk-file-chooser-delegate")));
    return dialog != nullptr && GTK_IS_FILE_CHOOSER(dialog) ? dialog : nullptr;
}

// Entering a package folder chooses it, as if it were a file picked and confirmed.
void on_folder_changed(GtkFileChooser* chooser, gpointer data)
{
    auto* p = static_cast<pending_dialog*>(data);
    if (!p->shown || p->answered)
        return;
    const std::string folder = current_folder(chooser);
    if (folder.empty() || folder == p->first_folder || !is_package_folder(folder, p->package_types)
        || !g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
        return;
    gtk_native_dialog_hide(GTK_NATIVE_DIALOG(p->chooser));
    answer(p, true, { folder });
}

// Ctrl+L shows the chooser's location field and focuses it before the field
// has a window; keys that come before the next layout (the release of that
// very Ctrl+L, from a quick hand or a busy machine) reach the field then, and
// GTK drops them with a critical warning. They are dropped here instead, after
// the window's mnemonics and accelerators have seen a press, as GTK does.
bool focus_has_window(GtkWindow* window)
{
    for (GtkWidget* w = gtk_window_get_focus(window); w != nullptr && w != GTK_WIDGET(window);
         w = gtk_widget_get_parent(w))
        if (!gtk_widget_get_realized(w))
            return false;
    return true;
}

gboolean on_key_before_focus_has_window(GtkWidget* window, GdkEventKey* key, gpointer)
{
    if (focus_has_window(GTK_WINDOW(window)))
        return FALSE;
    if (key->type == GDK_KEY_PRESS)
        gtk_window_activate_key(GTK_WINDOW(window), key);
    return TRUE;
}

} // namespace

void set_dialog_shown_hook(std::function<void(void*)> hook)
{
    shown_hook() = std::move(hook);
}

int run_alert(const std::string& title, const std::string& text, int style, const std::vector<std::string>& buttons)
{
    const GtkMessageType type = style == 2 ? GTK_MESSAGE_ERROR : style == 1 ? GTK_MESSAGE_INFO : GTK_MESSAGE_WARNING;
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, type, GTK_BUTTONS_NONE, "%s", title.c_str());
    g_object_ref_sink(dialog);
    if (!text.empty())
        gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text.c_str());
    for (std::size_t i = 0; i < buttons.size(); ++i)
        gtk_dialog_add_button(GTK_DIALOG(dialog), buttons[i].c_str(), first_response + int(i));
    if (!buttons.empty())
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), first_response);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
    gtk_widget_show_all(dialog);
    // Announced from the nested loop, once the dialog runs.
    g_idle_add(
        +[](gpointer d) -> gboolean {
            announce(d);
            return G_SOURCE_REMOVE;
        },
        dialog);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    g_object_unref(dialog);
    const int last = std::max<int>(0, int(buttons.size()) - 1);
    if (response >= first_response && response < first_response + int(buttons.size()))
        return response - first_response;
    return last;
}

void show_file_dialog(const file_dialog_request& request,
                      std::function<void(bool accepted, const std::vector<std::string>& paths)> done)
{
    const GtkFileChooserAction action = request.save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : request.directories ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                              : GTK_FILE_CHOOSER_ACTION_OPEN;
    const std::string title = !request.title.empty() ? request.title : !request.message.empty() ? request.message : "";
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
        title.empty() ? nullptr : title.c_str(), nullptr, action,
        request.prompt.empty() ? nullptr : request.prompt.c_str(), nullptr);
    GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
    if (!request.save)
    {
        gtk_file_chooser_set_select_multiple(fc, request.multiple);
        gtk_file_chooser_set_create_folders(fc, request.create_directories);
        if (!request.file_types.empty())
        {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter, request.message.empty() ? "Supported files" : request.message.c_str());
            for (const auto& type : request.file_types)
            {
                gtk_file_filter_add_pattern(filter, any_case_pattern(type).c_str());
                // The type "midi" stands for MIDI files, most of which are named ".mid".
                if (any_case_pattern(type) == any_case_pattern("midi"))
                    gtk_file_filter_add_pattern(filter, any_case_pattern("mid").c_str());
            }
            gtk_file_chooser_add_filter(fc, filter);
        }
    }
    else
    {
        gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
        gtk_file_chooser_set_create_folders(fc, TRUE);
        if (!request.name_field_value.empty())
            gtk_file_chooser_set_current_name(fc, request.name_field_value.c_str());
    }
    if (!request.start_folder.empty() && g_file_test(request.start_folder.c_str(), G_FILE_TEST_IS_DIR))
        gtk_file_chooser_set_current_folder(fc, request.start_folder.c_str());
    auto* pending = new pending_dialog {};
    pending->chooser = chooser;
    pending->done = std::move(done);
    g_signal_connect(chooser, "response", G_CALLBACK(on_response), pending);
    pending->dialog = fallback_dialog(chooser);
    if (pending->dialog != nullptr && GTK_IS_WINDOW(pending->dialog))
    {
        g_signal_connect(pending->dialog, "key-press-event", G_CALLBACK(on_key_before_focus_has_window), pending);
        g_signal_connect(pending->dialog, "key-release-event", G_CALLBACK(on_key_before_focus_has_window), pending);
    }
    if (!request.save && !request.package_types.empty())
    {
        pending->package_types = request.package_types;
        if (pending->dialog != nullptr)
            g_signal_connect(pending->dialog, "current-folder-changed", G_CALLBACK(on_folder_changed), pending);
    }
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
    // The start folder may be applied only once the dialog has read it.
    pending->first_folder = !request.start_folder.empty() ? request.start_folder : current_folder(fc);
    pending->shown = true;
    announce(chooser);
}

bool is_package_folder(const std::string& folder, const std::vector<std::string>& types)
{
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    name = name.substr(name.find_last_of('/') + 1);
    const auto lower = [](std::string t) {
        for (auto& c : t)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    for (const auto& type : types)
    {
        const std::string suffix = "." + lower(type);
        if (name.size() > suffix.size() && lower(name.substr(name.size() - suffix.size())) == suffix)
            return true;
    }
    return false;
}

} // namespace platform
