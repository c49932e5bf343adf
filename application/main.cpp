// The process entry: the main loop with the audio library bound to it, the
// application object with its stage, and the stage's window until the user
// quits. Each argument names a song to open once the first screen is up: a
// package folder, or the project file in one (as a file manager passes it).
#include "application/app_root.h"
#include "application/application.h"
#include "application/guarded_task.h"
#include "base/main_loop.h"
#include "base/resident_memory.h"
#include "platform/gtk_session.h"
#include "ui_toolkit/stage.h"

#include <boost/filesystem/path.hpp>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    // The code the audio thread runs stays in memory once touched.
    platform::keep_audio_code_resident();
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
    stage.clear_color(kiv::color(0xff1e2023));
    auto* root = static_cast<Application::app_root*>(stage.root(std::make_shared<Application::app_root>(stage, nullptr)));
    root->terminate = [&loop] { loop.quit(); };
    // The window never closes on its own: Quit ends the run, which closes it,
    // so a question or save dialog that Quit opens can still be cancelled.
    stage.close_requested([root] { return root->close_button(); });
    stage.exception_handler([root](const std::exception& error) { root->critical_error(error); });
    // A song named on the command line is the first screen's song; any others open after it.
    if (argc > 1)
        stage.show([root, first = boost::filesystem::path(argv[1])] { root->menu_screen_with(first); });
    else
        stage.show([root] { root->menu_screen({}); });
    for (int i = 2; i < argc; ++i)
        Application::post_guarded(*root, [root, song = boost::filesystem::path(argv[i])] {
            root->open_from_command_line(song);
        });
    // A desktop that logs out asks once and does not wait for answers.
    platform::on_termination_signals([root] { root->quit_without_asking(); });
    loop.run();
    application.pimpl().shutdown();
    Application::Application::destroy();
    return 0;
}
