#include "platform/gtk_clipboard.h"

#include <gtk/gtk.h>

#include <memory>

namespace platform {
namespace {

enum target_info : guint { envelope_info = 1, text_info = 2 };

// Owned by GTK while our content is on the clipboard; freed when it is replaced.
struct offered
{
    kiv::pasteboard_content content;
};

// What this process has on the clipboard now; null once another program replaced it.
offered* current = nullptr;

void provide(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer data)
{
    const auto& content = static_cast<offered*>(data)->content;
    if (info == envelope_info && content.envelope)
        gtk_selection_data_set(selection, gdk_atom_intern_static_string(envelope_target), 8,
                               reinterpret_cast<const guchar*>(content.envelope->data()),
                               gint(content.envelope->size()));
    else if (info == text_info && content.text)
        gtk_selection_data_set_text(selection, content.text->c_str(), gint(content.text->size()));
}

void release(GtkClipboard*, gpointer data)
{
    if (current == data)
        current = nullptr;
    delete static_cast<offered*>(data);
}

} // namespace

void gtk_clipboard_backend::write(const kiv::pasteboard_content& content)
{
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GtkTargetList* list = gtk_target_list_new(nullptr, 0);
    if (content.envelope)
        gtk_target_list_add(list, gdk_atom_intern_static_string(envelope_target), 0, envelope_info);
    if (content.text)
        gtk_target_list_add_text_targets(list, text_info);
    gint count = 0;
    GtkTargetEntry* targets = gtk_target_table_new_from_list(list, &count);
    auto* data = new offered {content};
    if (gtk_clipboard_set_with_data(clipboard, targets, guint(count), provide, release, data))
        current = data;
    else
        delete data;
    gtk_target_table_free(targets, count);
    gtk_target_list_unref(list);
}

void gtk_clipboard_backend::clear_own()
{
    drag_ = {};
    // Content another program put there since stays.
    if (current != nullptr)
        gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
}

kiv::pasteboard_content gtk_clipboard_backend::read(kiv::clipboard_type which) const
{
    if (which == kiv::clipboard_type::drag)
        return drag_;
    kiv::pasteboard_content content;
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    GdkAtom* targets = nullptr;
    gint count = 0;
    if (!gtk_clipboard_wait_for_targets(clipboard, &targets, &count))
        return content;
    const std::unique_ptr<GdkAtom, decltype(&g_free)> owned(targets, &g_free);
    if (gtk_targets_include_uri(targets, count))
        if (gchar** uris = gtk_clipboard_wait_for_uris(clipboard))
        {
            for (gchar** u = uris; *u != nullptr; ++u)
                if (gchar* path = g_filename_from_uri(*u, nullptr, nullptr))
                {
                    content.file_names.emplace_back(path);
                    g_free(path);
                }
            g_strfreev(uris);
            if (!content.file_names.empty())
                return content;
        }
    if (gtk_targets_include_text(targets, count))
        if (gchar* text = gtk_clipboard_wait_for_text(clipboard))
        {
            content.text = text;
            g_free(text);
            return content;
        }
    const GdkAtom envelope = gdk_atom_intern_static_string(envelope_target);
    for (gint i = 0; i < count; ++i)
        if (targets[i] == envelope)
            if (GtkSelectionData* data = gtk_clipboard_wait_for_contents(clipboard, envelope))
            {
                gint length = 0;
                const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
                if (bytes != nullptr && length >= 0)
                    content.envelope = std::string(reinterpret_cast<const char*>(bytes), std::size_t(length));
                gtk_selection_data_free(data);
                break;
            }
    return content;
}

} // namespace platform
