#pragma once
// The desktop's message dialog and file chooser. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace platform {

/// Runs a modal message dialog (style 0 warning, 1 information, 2 error) in a
/// nested main loop; returns the index of the pressed button. Any other answer
/// (Escape, closing the dialog) is the last button's index.
int run_alert(const std::string& title, const std::string& text, int style, const std::vector<std::string>& buttons);

struct file_dialog_request
{
    bool save = false;
    bool multiple = false;
    bool directories = false;
    bool create_directories = false;
    std::string name_field_label;
    std::string name_field_value;
    std::string message;
    std::string title;
    std::string prompt;
    /// Extensions without the dot, matched in any letter case.
    std::vector<std::string> file_types;
    /// Folders with these extensions (any letter case) are items, not places:
    /// an open panel entering one, by a double click or a typed path, chooses it.
    std::vector<std::string> package_types;
    /// The folder the chooser starts in; the desktop's choice when empty or missing.
    std::string start_folder;
};

/// Whether `folder` names a package of one of `types`: its last component ends
/// in "." and the extension, in any letter case.
bool is_package_folder(const std::string& folder, const std::vector<std::string>& types);

/// Shows the chooser without blocking; `done` runs later with whether the user
/// accepted and the chosen paths. Anything but accepting is a cancel.
void show_file_dialog(const file_dialog_request& request,
                      std::function<void(bool accepted, const std::vector<std::string>& paths)> done);

/// For tests: called with the native dialog (a GtkDialog or GtkFileChooserNative)
/// once it is shown, so that the test can answer it. Empty for none.
void set_dialog_shown_hook(std::function<void(void* native_dialog)> hook);

} // namespace platform
