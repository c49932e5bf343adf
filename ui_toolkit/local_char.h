#pragma once
// What the user's keyboard layout prints on a key position, so that shortcut
// texts show the letter on the user's key rather than the letter of the ANSI
// position.
#include "ui_toolkit/key_code.h"

#include <string>

namespace kiv {

/// The text that the current keyboard layout types for a plain press of the
/// key (no modifiers), control characters included; when it types nothing (a
/// dead key, a key without a character), the key's name in the key-name
/// table, angle brackets included; the empty text when the key has no name
/// either. Asks the layout on every call. Main thread.
std::string local_char(key_code code);

} // namespace kiv
