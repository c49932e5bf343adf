// The process entry: the main loop with the audio library bound to it, the
// application object, and the one window until the user closes it.
#include "application/application.h"
#include "platform/gtk_session.h"
#include "platform/main_loop.h"

#include <cstdio>
#include <exception>

int main()
{
    platform::main_loop loop;
    if (!platform::open_display())
    {
        std::fprintf(stderr, "Brevant VYR2 needs a graphical display (DISPLAY is not set or cannot be opened).\n");
        return 1;
    }

    auto& application = Application::Application::get();
    try
    {
        application.pimpl().initialize();
    }
    catch (const std::exception& error)
    {
        platform::show_error("Brevant VYR2 cannot start", error.what());
        Application::Application::destroy();
        return 1;
    }

    {
        platform::main_window window("Brevant VYR2: New Song", [&loop] { loop.quit(); });
        platform::quit_on_termination_signals(loop);
        loop.run();
    }
    Application::Application::destroy();
    return 0;
}
