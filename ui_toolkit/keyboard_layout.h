#pragma once
// Which character the user's keyboard layout prints on a key position, so
// that shortcut texts show the letter on the user's key rather than the
// letter of the ANSI position. The platform layer supplies the layout.
#include "ui_toolkit/key_code.h"

#include <memory>
#include <optional>
#include <string>

namespace kiv {

/// The current keyboard layout, as the platform reports it. Main thread.
class keyboard_layout
{
public:
    virtual ~keyboard_layout() = default;

    /// The UTF-8 text that a plain press (no modifiers) of the key position
    /// produces, control characters included; nothing when the layout gives
    /// no text for it (a dead key, a key it does not map).
    virtual std::optional<std::string> key_text(key_code code) const = 0;
};

/// Installs the layout that `local_char` asks; null removes it. Main thread.
void set_keyboard_layout(std::shared_ptr<const keyboard_layout> layout);

/// The installed layout, or null.
std::shared_ptr<const keyboard_layout> current_keyboard_layout();

/// The text that the current layout produces for a plain press of the key;
/// when it gives none (or no layout is installed), the key's name in the
/// key-name table, angle brackets included; the empty text when the key has
/// no name either. Asks the layout on every call. Main thread.
std::string local_char(key_code code);

} // namespace kiv
