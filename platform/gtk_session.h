#pragma once
// The desktop session: opening the display, and the message box of a start-up
// that failed before the stage could open its window.
#include <functional>
#include <memory>
#include <string>

namespace platform {

/// Connects to the display (X11); false when there is none.
bool open_display();

/// Shows an error to the user in a modal message box and waits for it to close.
void show_error(const std::string& title, const std::string& text);

} // namespace platform
