#pragma once
// The shortcut text a menu row shows beside an item, printed from the same
// tree the recogniser matches, in the desktop's accelerator style:
// "Shift+Ctrl+S", "Ctrl+Down/Up", "T N A". Keys other than the named ones
// show what the user's keyboard layout prints on the key.
#include "ui_toolkit/gesture_expr.h"
#include "ui_toolkit/menu_item.h"

#include <optional>

#include <string>
#include <string_view>

namespace kiv::gesture {

/// The shortcut text of an expression. Hidden parts, strings, any-key and
/// negated parts print nothing; a chord's modifiers come in the fixed order
/// Shift, Ctrl, Alt, Super; the parts of a sequence are separated by a blank;
/// alternatives of single keys by "/", other alternatives by ", ".
/// Asks the keyboard layout on every call. Main thread.
std::string description(const expr& e);

/// The text of a menu row's shortcut column: the item's override when it has
/// one (its gesture is then not read), else the description of its gesture;
/// nothing when the gesture yields no expression. A gesture with a character
/// that names no key throws the key-name table's std::out_of_range, as
/// parsing does. Main thread.
std::optional<std::string> shortcut_text(const menu_item_t& item);

/// A copy of the text with every known key name replaced by its display
/// form ("<cmd>" by "Ctrl", "<left>" by "Left", "<del>" by "BackSpace").
std::string keys_string(std::string_view text);

} // namespace kiv::gesture
