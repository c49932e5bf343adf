#include "application/app_root.h"

#include "application/application.h"
#include "application/guarded_task.h"
#include "application/settings.h"
#include "application/window_frame.h"
#include "arrangement/arrangement_view.h"
#include "platform/browser.h"
#include "platform/dispatch.h"
#include "ui_toolkit/constraint_layout_node.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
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
    return stage.impl->window.get();
}

/// The About screen's background: the application's colour, three times at two thirds of its lightness.
kiv::color about_color()
{
    kiv::color c(0xff1d232au);
    for (int i = 0; i < 3; ++i)
        c = c.with_luminosity(c.luminosity() * 2.0 / 3.0);
    return c;
}

/// The song screen's background: the application's colour at 0.85 of its lightness.
kiv::color song_background_color()
{
    const kiv::color c(0xff1d232au);
    return c.with_luminosity(c.luminosity() * 0.85);
}

} // namespace

app_root::app_root(kiv::stage& stage, kiv::node* parent)
    : kiv::node(stage, parent),
      applicationMenu_("Brevant VYR2",
                       { item("About...", "", [this] { about(); }), kiv::menu_separator,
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
    // Pasted after the run, our content would name clips and inserts that are gone.
    if (stage_ptr != nullptr && stage_ptr->impl != nullptr && stage_ptr->impl->clipboard != nullptr)
        stage_ptr->impl->clipboard->clear_own();
}

void app_root::content(std::shared_ptr<kiv::node>&& screen)
{
    while (!children.empty())
        remove_child(children.front().get());
    add_child_node(std::move(screen));
    update_system_menu();
}

void app_root::update_system_menu()
{
    kiv::menu_item_t bar("", std::vector<kiv::menu_item_t> {});
    bar.children.push_back(applicationMenu_);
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
    const auto text = settings::load_string("windowRect");
    auto* window = window_of(*stage_ptr);
    if (text.empty() || window == nullptr)
        return;
    if (const auto frame = restorable_window_rect(text, window->screen_size()))
        window->set_frame(*frame);
}

void app_root::menu_screen(const std::string&)
{
    if (!frameRestored_)
    {
        restore_frame_();
        frameRestored_ = true;
    }
    bool shown = false;
    if (mainScreen_ == nullptr)
    {
        // Plug-in files new since the last run are scanned while the user works.
        Application::get().pimpl().scanPlugins();
        if (Application::get().pimpl().engine() != nullptr)
        {
            auto song = std::make_shared<event_surface::arrangement_view>(*stage_ptr, this);
            mainScreen_ = song;
            stage_ptr->impl->clear_color = song_background_color();
            content(std::shared_ptr<kiv::node>(mainScreen_));
            song->init_ui();
            // The song's menus exist once its view is composed.
            update_system_menu();
            shown = true;
        }
        else
            mainScreen_ = std::make_shared<kiv::node>(*stage_ptr, this);
    }
    if (!shown)
        content(std::shared_ptr<kiv::node>(mainScreen_));
    window_title("New Song");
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
    if (terminate)
        terminate();
    return true;
}

void app_root::quit_without_asking()
{
    store_frame_();
    if (terminate)
        terminate();
}

void app_root::critical_error(const std::exception& error)
{
    std::cerr << "Unexpected error: " << error.what() << '\n';
    stage_ptr->impl->flash_message(error.what(), kiv::colors::white);
}

void app_root::about()
{
    auto& impl = *stage_ptr->impl;
    impl.last_modifier_flags = 0;
    impl.recognizer.clear_state();
    impl.clear_color = about_color();
    content(views::make_about_view(*stage_ptr, this, [this] { menu_screen({}); }));
    window_title("About...");
}

} // namespace Application
