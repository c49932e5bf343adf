#pragma once
// The small round delete button at the right end of a track panel's rows
// (inserts, cables, learned sources).
#include "ui_toolkit/color.h"

namespace kiv {
class node;
class text_button;
} // namespace kiv

namespace event_surface {

/// Adds the cross-glyph delete button to `row`: grey, red while hovered,
/// `pressed_colour`'s hover shade while pressed. The caller places it and
/// sets its click handler. Main thread.
kiv::text_button& add_delete_button(kiv::node& row, kiv::color pressed_colour);

} // namespace event_surface
