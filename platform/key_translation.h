#pragma once
// Key events of the desktop turned into the toolkit's key events: key
// positions from the hardware code, modifier bits in the toolkit's meaning
// (Ctrl is Command, Alt is Option, Super is Control), automatic repeats
// recognised, and a modifier key's press or release reported as a change of
// the modifier flags. Plain values in and out, so no display is needed.
#include "ui_toolkit/event.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace platform {

/// The toolkit's modifier bits of a GDK modifier state (GdkModifierType).
std::uint32_t modifiers_from_gdk(std::uint32_t gdk_state) noexcept;

/// What the translation reads of a GDK key event.
struct gdk_key_input
{
    bool press = true;
    std::uint32_t hardware_keycode = 0;
    std::uint32_t keyval = 0;
    /// The modifier state as GDK reports it: the mask from before this event.
    std::uint32_t state = 0;
    /// Where the pointer is, in points of the content view.
    kiv::tpoint<double> pointer {};
    /// The keyboard layout group GDK reports the key in.
    std::uint32_t group = 0;
};

/// Turns one window's key events into toolkit events. It remembers which
/// keys are down: a press of a key that is already down is an automatic
/// repeat. Main thread.
class key_translator
{
public:
    key_translator() { held_.reserve(expected_held_keys); }

    /// The event for a GDK key event: key_down or key_up for ordinary keys,
    /// flags_changed with the modifier mask after the event for modifier keys.
    /// Nothing for a repeated press of a modifier key, which changes no flag.
    std::optional<kiv::event> translate(const gdk_key_input& input);

    /// Forgets every key that is down; call when the window loses the keyboard
    /// focus, since the releases will go elsewhere.
    void reset() noexcept;

private:
    struct held_key
    {
        std::uint32_t hardware_keycode;
        std::uint32_t modifier_bit;
        bool lock_was_on;
    };

    held_key* find_(std::uint32_t hardware_keycode) noexcept;
    bool other_key_holds_(std::uint32_t modifier_bit, std::uint32_t hardware_keycode) const noexcept;

    // More keys than this down at once is rare; the list grows if need be.
    static constexpr std::size_t expected_held_keys = 16;
    std::vector<held_key> held_;
};

} // namespace platform
