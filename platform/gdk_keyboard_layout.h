#pragma once
// The desktop's current keyboard layout, as the toolkit's shortcut texts ask
// for it.
#include "ui_toolkit/keyboard_layout.h"

namespace platform {

/// Asks GDK's keymap of the default display what a plain press of a key
/// position gives, in the first layout group. Gives nothing without a
/// display, for dead keys and for keys that print no character. Main thread.
class gdk_keyboard_layout final : public kiv::keyboard_layout
{
public:
    std::optional<std::string> key_text(kiv::key_code code) const override;
};

/// Makes the toolkit ask the desktop's layout; call once the display is open.
void use_desktop_keyboard_layout();

} // namespace platform
