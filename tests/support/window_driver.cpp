#include "tests/support/window_driver.h"

#include "platform/gtk_session.h"
#include "platform/stage_window.h"
#include "tests/support/environment.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <memory>

namespace vyr::test {

std::string why_no_window_driving()
{
    if (std::getenv("DISPLAY") == nullptr || !platform::open_display())
        return "no X display";
    gchar* xdotool = g_find_program_in_path("xdotool");
    if (xdotool == nullptr)
        return "no xdotool";
    g_free(xdotool);
    return {};
}

window_driver::window_driver(kiv::stage& stage)
{
    auto* area = static_cast<GtkWidget*>(platform::content_view(stage));
    GtkWidget* top = gtk_widget_get_toplevel(area);
    gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
    int dx = 0, dy = 0;
    gtk_widget_translate_coordinates(area, top, 0, 0, &dx, &dy);
    origin_x += dx;
    origin_y += dy;
}

bool window_driver::run(const std::string& commands, std::chrono::seconds limit) const
{
    const std::string script = "xdotool " + commands;
    const char* argv[] = { "sh", "-c", script.c_str(), nullptr };
    GPid pid = 0;
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                       GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid, nullptr))
        return false;
    // The watch may outlive this call when xdotool hangs: it holds its own share of the flag.
    auto done = std::make_shared<bool>(false);
    g_child_watch_add(pid, [](GPid p, gint, gpointer flag) {
        auto* held = static_cast<std::shared_ptr<bool>*>(flag);
        **held = true;
        delete held;
        g_spawn_close_pid(p);
    }, new std::shared_ptr<bool>(done));
    return run_main_loop_until([&] { return *done; }, limit);
}

std::string window_driver::over(double x, double y) const
{
    return "mousemove " + std::to_string(origin_x + int(x)) + " " + std::to_string(origin_y + int(y));
}

} // namespace vyr::test
