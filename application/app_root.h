#pragma once
// The root node of the main window: it shows one screen at a time and owns
// the menu bar, rebuilt from its own menus and the screen's whenever the
// screen changes. Main thread only.
#include "ui_toolkit/menu_item.h"
#include "ui_toolkit/node.h"

#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Application {

class app_root final : public kiv::node
{
public:
    app_root(kiv::stage& stage, kiv::node* parent);
    ~app_root() override;

    /// Makes `screen` the one child and rebuilds the menu bar.
    void content(std::shared_ptr<kiv::node>&& screen);
    /// The menu bar: the application menu, the screen's menus, Window and Help,
    /// as this node's items (so their shortcuts work anywhere) and as the native main menu.
    void update_system_menu();

    /// The main screen; the first call restores the window frame stored under "windowRect".
    void menu_screen(const std::string& unused);
    /// "Brevant VYR2: " and the screen's name as the window's title.
    void window_title(const std::string& name);
    /// Stores the window frame, then ends the run; true when it ends.
    bool quit();
    /// Quit without a question, for a desktop that ends the session (SIGTERM):
    /// stores the window frame and ends the run.
    void quit_without_asking();
    /// The stage's handler for an exception that escaped an event or a command:
    /// with a song open, alerts, autosaves the song and quits; else logs it.
    void critical_error(const std::exception& error);
    /// Shows the About screen until its back button is clicked.
    void about();

    /// Ends the application's run (its main loop); set by the application.
    std::function<void()> terminate;

    const kiv::menu_item_t& application_menu() const noexcept { return applicationMenu_; }
    const kiv::menu_item_t& window_menu() const noexcept { return windowMenu_; }
    const kiv::menu_item_t& help_menu() const noexcept { return helpMenu_; }

private:
    void restore_frame_();
    /// Stores the window's frame under "windowRect" (zeros without a window).
    void store_frame_();

    kiv::menu_item_t applicationMenu_;
    kiv::menu_item_t windowMenu_;
    kiv::menu_item_t helpMenu_;
    /// The screen the window shows outside About, made by the first menu_screen.
    std::shared_ptr<kiv::node> mainScreen_;
    bool frameRestored_ = false;
};

} // namespace Application
