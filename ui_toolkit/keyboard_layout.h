#pragma once
// What a key types under the current keyboard layout, dead keys included.
// Text editing asks it for the characters of a key press; the platform may
// install the system's own layout in place of the built-in one. Main thread.
#include "ui_toolkit/event.h"
#include "ui_toolkit/key_code.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kiv {

class keyboard_layout
{
public:
    virtual ~keyboard_layout() = default;

    /// The UTF-8 text that a key press types with these modifier flags (the event's
    /// bits). A dead key types nothing and leaves its mark in `dead_key_state`; the
    /// next key is composed with it and clears the state.
    virtual std::string translate(key_code code, std::uint32_t modifiers, std::uint32_t& dead_key_state) const = 0;

    /// What a key-down event types: by default `translate` of its key code and
    /// modifier flags; the desktop's layout reads what the desktop reported of it.
    virtual std::string translate_event(const event& e, std::uint32_t& dead_key_state) const
    {
        return translate(e.key_code, e.modifiers & 0x00ff0000u, dead_key_state);
    }

    /// The mark a pending dead key shows on its own.
    virtual std::string spacing_mark(std::uint32_t dead_key_state) const = 0;
};

/// The US layout on the keys' ANSI positions, with Caps Lock on the letters and
/// Option dead keys for acute (E), grave (`), circumflex (I), diaeresis (U) and tilde (N).
class us_keyboard_layout final : public keyboard_layout
{
public:
    std::string translate(key_code code, std::uint32_t modifiers, std::uint32_t& dead_key_state) const override;
    std::string spacing_mark(std::uint32_t dead_key_state) const override;
};

/// The layout text editing uses; the built-in US layout until another is installed.
const keyboard_layout& current_keyboard_layout();
void install_keyboard_layout(std::shared_ptr<const keyboard_layout> layout);

} // namespace kiv
