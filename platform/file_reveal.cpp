#include "platform/file_reveal.h"

#include <gio/gio.h>

#include <cstdio>
#include <memory>

namespace platform {

namespace {

std::function<void(const std::string&, reveal_route)>& done_hook()
{
    static std::function<void(const std::string&, reveal_route)> hook;
    return hook;
}

void finished(const std::string& path, reveal_route route)
{
    if (done_hook())
        done_hook()(path, route);
}

std::string uri_of(const std::string& path)
{
    GError* error = nullptr;
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, &error);
    if (uri == nullptr)
    {
        g_clear_error(&error);
        return {};
    }
    std::string text(uri);
    g_free(uri);
    return text;
}

void open_folder_of(const std::string& path)
{
    gchar* folder = g_path_get_dirname(path.c_str());
    const std::string uri = uri_of(folder);
    g_free(folder);
    GError* error = nullptr;
    if (uri.empty() || !g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error))
    {
        std::printf("Unable to show %s: %s\n", path.c_str(), error != nullptr ? error->message : "no file manager");
        g_clear_error(&error);
        finished(path, reveal_route::failed);
        return;
    }
    finished(path, reveal_route::folder_opened);
}

void show_items_done(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<std::string> path(static_cast<std::string*>(data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply == nullptr)
    {
        g_clear_error(&error);
        open_folder_of(*path);
        return;
    }
    g_variant_unref(reply);
    finished(*path, reveal_route::file_manager);
}

} // namespace

void reveal_file(const std::string& path)
{
    const std::string uri = uri_of(path);
    GError* error = nullptr;
    GDBusConnection* bus = uri.empty() ? nullptr : g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr)
    {
        g_clear_error(&error);
        open_folder_of(path);
        return;
    }
    const gchar* uris[] = { uri.c_str(), nullptr };
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, show_items_done, new std::string(path));
    g_object_unref(bus);
}

void set_reveal_done_hook(std::function<void(const std::string&, reveal_route)> hook)
{
    done_hook() = std::move(hook);
}

} // namespace platform
