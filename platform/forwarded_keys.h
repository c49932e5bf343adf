#pragma once
// Keys typed into a window of the audio library (a plug-in's editor) that the
// editor did not use, handed to the stage as if typed into the main window:
// the library's key press becomes the desktop's key symbol and hardware code,
// and goes through the same translation as the stage view's own keys. Main thread.
#include "platform/key_translation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

/// The desktop's key symbol for the library's key code; 0 for none.
std::uint32_t keysym_from_juce(int juce_key_code) noexcept;

/// The toolkit's modifier bits for the library's modifier keys (Ctrl is Command, Alt Option).
std::uint32_t modifiers_from_juce(const juce::ModifierKeys& modifiers) noexcept;

class forwarded_keys
{
public:
    /// `route` receives each translated event.
    explicit forwarded_keys(std::function<void(const kiv::event&)> route);

    /// A key went down in the other window; `pointer` is where the stage last saw the pointer.
    void key_pressed(const juce::KeyPress& key, kiv::tpoint<double> pointer);
    /// Some key changed state: every forwarded key no longer down is released.
    void key_state_changed(kiv::tpoint<double> pointer);
    /// The modifiers changed: one flags-changed event with the new bits.
    void modifiers_changed(const juce::ModifierKeys& modifiers, kiv::tpoint<double> pointer);

    /// Whether a forwarded key is down; the library's answer by default. Tests replace it.
    std::function<bool(int juce_key_code)> is_down = [](int code) { return juce::KeyPress::isKeyCurrentlyDown(code); };

private:
    struct held
    {
        int juce_key_code;
        gdk_key_input input;
    };

    std::function<void(const kiv::event&)> route_;
    key_translator translator_;
    std::vector<held> held_;
    std::uint32_t modifier_bits_ = 0;
};

} // namespace platform
