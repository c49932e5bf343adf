#pragma once
// The root node of the main window: it shows one screen at a time, owns the
// open song through its arrangement view and the menu bar, rebuilt from its
// own menus, the File menu and the screen's whenever the screen changes. The
// song commands live here: new, open, save, the save-changes question and
// quit. Main thread only.
#include "ui_toolkit/menu_item.h"
#include "ui_toolkit/node.h"

#include <boost/filesystem/path.hpp>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kiv { struct file_dialog_builder; }
namespace Score { class Region; }
namespace event_surface { class arrangement_view; }

namespace Application {

class Document;

class app_root final : public kiv::node
{
public:
    /// The title of the alert that says the open song could not be autosaved.
    static constexpr const char* autosaveFailedTitle = "The Song Was Not Autosaved";

    app_root(kiv::stage& stage, kiv::node* parent);
    /// Clears what this process put on the clipboards, then lets the song go.
    ~app_root() override;

    /// Makes `screen` the one child and rebuilds the menu bar.
    void content(std::shared_ptr<kiv::node>&& screen);
    /// The menu bar: the application menu, File, the screen's menus, Window and
    /// Help, as this node's items (so their shortcuts work anywhere) and as the
    /// native main menu.
    void update_system_menu();
    /// "File" with New, Open..., Open recent, Save, Save As..., Import... and
    /// Export Selected...; the last four only while a song is open.
    kiv::menu_item_t make_file_menu();

    /// Replaces the open song by a new one with its default tracks; the engine
    /// is off the device meanwhile. A failure keeps the song that was open and
    /// is shown in an alert.
    void new_song();
    /// Opens the song package in `folder` in place of the open song (nothing
    /// when it is that song already); a failure keeps the song that was open
    /// and is shown in an alert.
    void open_song(const boost::filesystem::path& folder);
    /// Opens what the command line names: a package folder, or a project file
    /// inside one. Asks first when the open song has changed. Main thread.
    void open_from_command_line(const boost::filesystem::path& path);

    /// Asks whether a changed song may go (saving it when the user says so) and
    /// then runs `continuation`, at once or after the save dialog. False only
    /// when the user cancelled the question. `save_button` names the save
    /// dialog's button after what saving leads to ("Save and Quit" for Quit).
    bool show_song_changed(std::function<void()> continuation, const std::string& save_button = "Save");
    /// True when the open song differs from its saved state; autosaves it to find out.
    bool song_changed();

    /// The main screen; the first call restores the window frame stored under
    /// "windowRect", starts the plug-in scan and makes the first song.
    void menu_screen(const std::string& unused);
    /// "Brevant VYR2: " and the screen's name as the window's title.
    void window_title(const std::string& name);
    /// Stores the window frame, asks about a changed song and ends the run
    /// unless the user cancels; returns what the question returned.
    bool quit();
    /// The window's close button: posts Quit and answers false, so that the
    /// window stays until Quit ends the run (and stays when the user cancels).
    bool close_button();
    /// Quit without a question, for a desktop that ends the session (SIGTERM):
    /// stores the window frame, autosaves a changed song and ends the run.
    void quit_without_asking();
    /// The stage's handler for an exception that escaped an event or a command:
    /// with a song open, alerts, autosaves the song and quits; else logs it.
    void critical_error(const std::exception& error);
    /// Shows the About screen until its back button is clicked.
    void about();
    /// Asks about a changed song, then tells the user that the system's
    /// package manager keeps the application up to date.
    void check_for_updates();

    /// The open song's view; null until the first song is made.
    const std::shared_ptr<event_surface::arrangement_view>& current_view() const noexcept { return view_; }

    /// Ends the application's run (its main loop); set by the application.
    std::function<void()> terminate;
    /// Shows the open and save dialogs; empty: the desktop's own. Tests answer them here.
    std::function<void(kiv::file_dialog_builder&)> file_dialogs;
    /// Take the plug-in editor windows off the desktop while a question or a
    /// file dialog is up, and bring them back; set by whoever keeps those windows.
    std::function<void()> hide_plugin_editors;
    std::function<void()> show_plugin_editors;

    /// Regions copied or cut on the arrangement, one row per lane; kept for
    /// the whole run, across songs, in memory only.
    std::vector<std::vector<std::shared_ptr<Score::Region>>> region_clipboard;

    const kiv::menu_item_t& application_menu() const noexcept { return applicationMenu_; }
    const kiv::menu_item_t& window_menu() const noexcept { return windowMenu_; }
    const kiv::menu_item_t& help_menu() const noexcept { return helpMenu_; }

private:
    void restore_frame_();
    /// Stores the window's frame under "windowRect" (zeros without a window).
    void store_frame_();

    /// Replaces the song by `make_view`'s, with the engine off the device.
    /// True when the switch happened; a failure is shown and leaves the old song.
    bool switch_song_(const std::function<std::shared_ptr<event_surface::arrangement_view>()>& make_view,
                      const std::string& failure);
    /// Switches the Play toggle off, which stops the transport.
    void stop_playback_();
    void hide_editors_();
    void show_editors_();
    /// Forgets the remembered modifier keys and any half-typed shortcut.
    void reset_keyboard_state_();

    /// The New, Open... and recent-song commands.
    void new_command_();
    void open_command_();
    void open_dialog_();
    void recent_command_(const boost::filesystem::path& folder);
    /// Save in place, or Save As for a song never saved; true when saved.
    bool save_command_();
    /// The save dialog: `prompt` is its button; `saved` runs after a successful save.
    void save_as_dialog_(const std::string& prompt, std::function<void()> saved);
    /// Saves the song into the folder chosen as `chosen`, ".vyr" appended
    /// where missing, asking before a song there is replaced. True when saved.
    bool save_as_(const std::string& chosen);
    /// Records the song as saved now: the undo position and its content as last written.
    void mark_saved_();
    /// Autosaves the song just made or opened and takes that for its saved state.
    void take_song_as_saved_();
    /// Shows an error in an alert.
    void alert_failure_(const std::string& what, const std::exception& error);
    /// Asks through the application's alert; the answer is 1000 + the button's index.
    int ask_(const std::string& title, const std::string& text, const std::vector<std::string>& buttons);
    void show_dialog_(kiv::file_dialog_builder& dialog);

    kiv::menu_item_t applicationMenu_;
    kiv::menu_item_t windowMenu_;
    kiv::menu_item_t helpMenu_;
    std::shared_ptr<event_surface::arrangement_view> view_;
    /// The main screen while there is no engine to play a song.
    std::shared_ptr<kiv::node> placeholder_;
    bool frameRestored_ = false;
    /// True while a save dialog of ours is open: the close button waits for it.
    bool saveDialogOpen_ = false;
};

/// The name a chosen save path gets: ".vyr" appended unless it ends so (letter case counts).
std::string song_package_path(const std::string& chosen);

} // namespace Application
