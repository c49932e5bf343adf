#pragma once
// The desktop's current keyboard layout, for what the toolkit's text editing
// types and what its shortcut texts show.
#include "ui_toolkit/keyboard_layout.h"

namespace platform {

/// Asks GDK's keymap of the default display what a key types. A key event
/// from the desktop is translated with its own hardware key, modifier state
/// and layout group, so AltGr symbols and a second layout type what the
/// desktop types; a bare key position (shortcut texts) with Shift and Caps
/// Lock in the first group. Dead keys leave their key symbol as the dead-key
/// state and compose with the next key. Types nothing without a display.
/// Main thread.
class gdk_keyboard_layout final : public kiv::keyboard_layout
{
public:
    std::string translate(kiv::key_code code, std::uint32_t modifiers, std::uint32_t& dead_key_state) const override;
    std::string translate_event(const kiv::event& e, std::uint32_t& dead_key_state) const override;
    std::string spacing_mark(std::uint32_t dead_key_state) const override;
};

/// Makes the toolkit ask the desktop's layout; call once the display is open.
void use_desktop_keyboard_layout();

} // namespace platform
