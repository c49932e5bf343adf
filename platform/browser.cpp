#include "platform/browser.h"

#include "base/dispatch.h"

#include <gio/gio.h>

#include <cstdio>
#include <utility>

namespace qv {

namespace {
std::function<bool(const std::string&)>& replaced_launcher()
{
    static std::function<bool(const std::string&)> launcher;
    return launcher;
}
} // namespace

void replace_browser_launcher(std::function<bool(const std::string&)> launcher)
{
    replaced_launcher() = std::move(launcher);
}

void launch_browser(const std::string& url, browser_failure failed)
{
    if (replaced_launcher())
    {
        if (!replaced_launcher()(url) && failed)
            failed("no handler");
        return;
    }
    (void) ns::async_queue(ns::main_queue(), [url, failed = std::move(failed)] {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error))
        {
            const std::string reason = error != nullptr ? error->message : "no handler";
            g_clear_error(&error);
            if (failed)
                failed(reason);
            else
                std::fprintf(stderr, "Unable to open %s: %s\n", url.c_str(), reason.c_str());
        }
    });
}

} // namespace qv
