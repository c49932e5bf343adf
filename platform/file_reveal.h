#pragma once
// Showing a written file to the user in the desktop's file manager.
#include <functional>
#include <string>

namespace platform {

/// How a reveal ended up being shown.
enum class reveal_route { file_manager, folder_opened, failed };

/// Asks the session's file manager to show the file selected
/// (org.freedesktop.FileManager1.ShowItems); when no file manager answers,
/// opens the file's folder with the default handler instead. Main thread;
/// returns at once, the call completes on the main loop.
void reveal_file(const std::string& path);

/// For tests: called on the main thread once a reveal has completed, with its
/// route. Empty for none.
void set_reveal_done_hook(std::function<void(const std::string& path, reveal_route route)> hook);

} // namespace platform
