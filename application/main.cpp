// The process entry: the main loop with the audio library bound to it, the
// application object with its stage, and the stage's window until the user
// closes it.
#include "application/app_root.h"
#include "application/application.h"
#include "platform/gtk_session.h"
#include "platform/main_loop.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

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
        application.pimpl().start_engine();
    }
    catch (const std::exception& error)
    {
        platform::show_error("Brevant VYR2 cannot start", error.what());
        Application::Application::destroy();
        return 1;
    }

    auto& stage = *application.stage();
    stage.impl->clear_color = kiv::color(0xff1e2023);
    auto* root = static_cast<Application::app_root*>(stage.impl->root(std::make_shared<Application::app_root>(stage, nullptr)));
    root->terminate = [&loop] { loop.quit(); };
    stage.impl->close_requested = [root] { return root->quit(); };
    stage.exception_handler([&stage](const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        stage.impl->flash_message(error.what(), kiv::colors::white);
    });
    stage.show([root] { root->menu_screen({}); });
    platform::quit_on_termination_signals(loop);
    loop.run();
    application.pimpl().shutdown();
    Application::Application::destroy();
    return 0;
}
