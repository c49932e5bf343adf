#pragma once
// Asking the user outside the node tree: a modal alert with a row of buttons,
// and the open and save panels, which run without blocking and answer
// through callbacks later. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace kiv {

class stage;

enum class alert_style : int { warning = 0, informational = 1, critical = 2 };

/// The pressed button: 1000 for the first of the list, 1001 for the second...
/// Closing the alert any other way (Escape, the window's close button) answers
/// as its last button, so that it can never mean the first ("Yes").
using alert_button = int;
inline constexpr alert_button first_alert_button = 1000;

/// What must step aside while a modal alert or file dialog is up: windows that
/// float above everything (plug-in editors) would hide the dialog. `before`
/// runs before the dialog shows, `after` once it has closed. Main thread.
struct modal_dialog_hooks
{
    std::function<void()> before;
    std::function<void()> after;
};
void set_modal_dialog_hooks(modal_dialog_hooks hooks);

/// Runs the alert modally (a nested main loop) and calls `callback` with the
/// button; an empty callback throws std::bad_function_call after the alert closed.
void show_alert(const std::string& title, const std::string& text, alert_style style,
                const std::vector<std::string>& buttons, const std::function<void(alert_button)>& callback);
void show_alert(stage& s, const std::string& title, const std::string& text, alert_style style,
                const std::vector<std::string>& buttons, const std::function<void(alert_button)>& callback);

/// An open (kind != 0) or save (kind 0) panel, filled in and then shown.
struct file_dialog_builder
{
    file_dialog_builder(kiv::stage& s, int dialog_kind) : stage(&s), kind(dialog_kind) {}

    /// Shows the panel and returns at once; one of the callbacks runs later on the
    /// main thread. Anything but the confirm button cancels.
    void show();

    kiv::stage* stage;
    int kind;
    std::function<void(std::string)> on_file;
    std::function<void(std::vector<std::string>)> on_files;
    std::function<void()> on_cancel;
    std::string name_field_label;
    std::string name_field_value;
    std::string message;
    std::string title;
    std::string prompt;
    bool allows_multiple_selection = false;
    bool can_choose_directories = false;
    bool can_create_directories = false;
    /// Extensions without the dot; open panels only.
    std::vector<std::string> allowed_file_types;
    /// Extensions of folders that are documents: an open panel chooses such a
    /// folder when the user enters it, as a file, rather than showing its inside.
    std::vector<std::string> package_types;
    /// Where the panel starts; the desktop's choice when empty.
    std::string start_folder;
};

} // namespace kiv
