#pragma once
// The toolkit names keys by their position on an ANSI keyboard; the X server
// reports hardware key codes (evdev numbering, as every current X server and
// Xvfb use). One table maps between the two. Any thread.
#include "ui_toolkit/key_code.h"

#include <cstdint>

namespace platform {

/// The toolkit key code of an X hardware key code; key_code::unknown for a
/// code the table does not place.
kiv::key_code key_code_from_x(std::uint32_t hardware_keycode) noexcept;

/// The hardware key code the X display gives a key symbol; 0 without an X
/// display or for a symbol no key carries. Main thread.
std::uint32_t x_keycode_of_keysym(std::uint32_t keysym) noexcept;

/// The X hardware key code of a toolkit key code; 0 when it has none.
std::uint32_t x_keycode_from(kiv::key_code code) noexcept;

} // namespace platform
