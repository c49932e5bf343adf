#include "platform/browser.h"

#include "platform/dispatch.h"

#include <gio/gio.h>

#include <cstdio>

namespace qv {

namespace {
std::function<void(const std::string&)>& replaced_launcher()
{
    static std::function<void(const std::string&)> launcher;
    return launcher;
}
} // namespace

void replace_browser_launcher(std::function<void(const std::string&)> launcher)
{
    replaced_launcher() = std::move(launcher);
}

void launch_browser(const std::string& url)
{
    if (replaced_launcher())
    {
        replaced_launcher()(url);
        return;
    }
    (void) ns::async_queue(ns::main_queue(), [url] {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error))
        {
            std::printf("Unable to open %s: %s\n", url.c_str(), error != nullptr ? error->message : "no handler");
            g_clear_error(&error);
        }
    });
}

} // namespace qv
