#pragma once
// The settings file as the settings store finds it at start-up: the store's
// XML reader takes the file as it stands, so a file it could not take is
// moved out of its way first.
#include <string>

namespace juce { class File; }

namespace Application::settings {

/// Moves the settings file aside (beside it, as "<name>.unreadable") when
/// the store's reader could not take it as it stands: nested too deeply for
/// its recursion, holding what it loops on or text it fails to write back,
/// or no valid UTF-8. Returns what
/// it told the user on the standard error; empty when the file was left
/// (readable, or absent). The store then starts afresh. Main thread.
std::string set_aside_unreadable(const juce::File& file);

} // namespace Application::settings
