#include "application/app_root.h"

#include "application/application.h"
#include "application/arrangement_access.h"
#include "application/document.h"
#include "application/guarded_task.h"
#include "application/settings.h"
#include "application/window_frame.h"
#include "arrangement/arrangement_view.h"
#include "platform/browser.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/progress_bar.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_window.h"
#include "views/about_view.h"
#include "views/preferences_view.h"

#include <iostream>

namespace Application {

namespace {

constexpr const char* manual_url = "https://www.brevant.com/manual/index";
constexpr const char* tutorials_url = "https://www.youtube.com/@brevant/playlists";

kiv::menu_item_t item(std::string text, std::string gesture, kiv::plain_action action)
{
    return kiv::menu_item_t(std::move(text), std::move(gesture), {}, std::move(action));
}

kiv::stage_window* window_of(kiv::stage& stage)
{
    return stage.window();
}

/// The About screen's background: the application's colour, three times at two thirds of its lightness.
kiv::color about_color()
{
    kiv::color c(0xff1d232au);
    for (int i = 0; i < 3; ++i)
        c = c.with_luminosity(c.luminosity() * 2.0 / 3.0);
    return c;
}

} // namespace

app_root::app_root(kiv::stage& stage, kiv::node* parent)
    : kiv::node(stage, parent),
      applicationMenu_("Brevant VYR2",
                       { item("About...", "", [this] { about(); }), kiv::menu_separator,
                         item("Check for updates...", "", [this] { post_guarded(*this, [this] { check_for_updates(); }); }),
                         item("Preferences...", "<cmd>+<comma>",
                              [this] {
                                  content(views::make_preferences_view(*stage_ptr, this));
                                  // Every bounds function runs once for the new screen.
                                  stage_ptr->resize_signal();
                              }),
                         kiv::menu_separator,
                         // Deferred, so that the menu or key event that chose it is over first.
                         item("Quit Brevant VYR2", "<cmd>+q", [this] { post_guarded(*this, [this] { quit(); }); }) }),
      windowMenu_("Window",
                  { item("Enter Full Screen", "<cmd>+<alt>+f|<f11>",
                         [this] {
                             if (auto* window = window_of(*stage_ptr))
                                 window->toggle_full_screen();
                         }),
                    item("Minimize", "<cmd>+m",
                         [this] {
                             if (auto* window = window_of(*stage_ptr))
                                 window->set_minimized(!window->minimized());
                         }),
                    item("Zoom", "",
                         [this] {
                             if (auto* window = window_of(*stage_ptr))
                             {
                                 if (window->minimized())
                                     window->set_minimized(false);
                                 window->zoom();
                             }
                         }) }),
      helpMenu_("Help", { item("Documentation", "", [] { qv::launch_browser(manual_url); }),
                          item("Tutorial Videos", "", [] { qv::launch_browser(tutorials_url); }) })
{
}

app_root::~app_root()
{
    // The children go after this body, the song's view first: the work on
    // workers that reads the song (an import) ends before it.
    kiv::stop_background_work(*this);
    // Pasted after the run, our content would name clips and inserts that are gone.
    if (stage_ptr != nullptr)
        stage_ptr->clear_own_clipboard();
}

void app_root::content(std::shared_ptr<kiv::node>&& screen)
{
    // A long operation's overlay goes with the screen: the operation stops first.
    kiv::stop_background_work(*this);
    while (!children.empty())
        remove_child(children.front().get());
    add_child_node(std::move(screen));
    update_system_menu();
}

void app_root::update_system_menu()
{
    kiv::menu_item_t bar("", std::vector<kiv::menu_item_t> {});
    bar.children.push_back(applicationMenu_);
    bar.children.push_back(make_file_menu());
    if (!children.empty())
        for (auto& screenMenu : children.front()->menu())
            bar.children.push_back(std::move(screenMenu));
    bar.children.push_back(windowMenu_);
    bar.children.push_back(helpMenu_);
    menu_items = bar.children;
    stage_ptr->system_menu(std::move(bar));
}

void app_root::restore_frame_()
{
    if (frameRestored_)
        return;
    frameRestored_ = true;
    const auto text = settings::load_string("windowRect");
    auto* window = window_of(*stage_ptr);
    if (text.empty() || window == nullptr)
        return;
    if (const auto frame = restorable_window_rect(text, window->screen_size()))
        window->set_frame(*frame);
}

void app_root::menu_screen(const std::string&)
{
    restore_frame_();
    if (view_ == nullptr)
    {
        // Plug-in files new since the last run are scanned while the user works.
        Application::get().pimpl().scanPlugins();
        if (Application::get().pimpl().engine() != nullptr)
        {
            new_song();
            return;
        }
        // No engine, no song (a test of the screens): an empty screen stands in.
        if (placeholder_ == nullptr)
            placeholder_ = std::make_shared<kiv::node>(*stage_ptr, this);
        content(std::shared_ptr<kiv::node>(placeholder_));
        window_title(Document::newSongName);
        return;
    }
    content(std::shared_ptr<kiv::node>(view_));
    const auto& song = document_of(*view_);
    window_title(song.is_new() ? std::string(Document::newSongName) : song.real_name());
}

void app_root::window_title(const std::string& name)
{
    if (auto* window = window_of(*stage_ptr))
        window->set_title("Brevant VYR2: " + name);
}

void app_root::store_frame_()
{
    auto* window = window_of(*stage_ptr);
    const kiv::trect<double> frame = window != nullptr ? window->frame() : kiv::trect<double> {};
    settings::save_string("windowRect", window_rect_text(frame));
}

bool app_root::quit()
{
    store_frame_();
    return show_song_changed(
        [this] {
            if (terminate)
                terminate();
        },
        "Save and Quit");
}

bool app_root::close_button()
{
    post_guarded(*this, [this] { quit(); });
    return false;
}

void app_root::quit_without_asking()
{
    store_frame_();
    // The changes are kept in the autosave, which closing rolls into the backups.
    if (view_ != nullptr)
        document_of(*view_).autosave();
    if (terminate)
        terminate();
}

void app_root::critical_error(const std::exception& error)
{
    std::cerr << "Unexpected error: " << error.what() << '\n';
    if (view_ == nullptr)
        return;
    kiv::show_alert(*stage_ptr, "Error",
                    std::string("A critical error has occurred. Your work is being autosaved. Brevant VYR2 will be shut "
                                "down after you click the button. Apologies for the inconvenience. ")
                        + error.what(),
                    kiv::alert_style::critical, { "Close Brevant VYR2" }, [this](kiv::alert_button) {
                        if (view_ != nullptr)
                            document_of(*view_).autosave();
                        quit();
                    });
}

void app_root::reset_keyboard_state_()
{
    stage_ptr->reset_keyboard_state();
}

void app_root::about()
{
    reset_keyboard_state_();
    stage_ptr->clear_color(about_color());
    content(views::make_about_view(*stage_ptr, this, [this] { menu_screen({}); }));
    window_title("About...");
}

void app_root::check_for_updates()
{
    show_song_changed([this] {
        ask_("Check for Updates",
             "Brevant VYR2 is updated by your system's package manager, together with the rest of your software.",
             { "OK" });
    });
}

int app_root::ask_(const std::string& title, const std::string& text,
                                 const std::vector<std::string>& buttons)
{
    const auto& ask = Application::get().pimpl().ask;
    // Without a way to ask, the answer is the last button: never the one that acts.
    return ask ? ask(title, text, buttons) : kiv::first_alert_button + static_cast<int>(buttons.size()) - 1;
}

void app_root::show_dialog_(kiv::file_dialog_builder& dialog)
{
    if (file_dialogs)
        file_dialogs(dialog);
    else
        dialog.show();
}

void app_root::hide_editors_()
{
    if (hide_plugin_editors)
        hide_plugin_editors();
}

void app_root::show_editors_()
{
    if (show_plugin_editors)
        show_plugin_editors();
}

void app_root::alert_failure_(const std::string& what, const std::exception& error)
{
    std::cerr << what << ": " << error.what() << '\n';
    ask_(what, error.what(), { "OK" });
}

} // namespace Application
