#pragma once
// The edit-mode panel at the right edge of the song window, with its four
// tool buttons (select, record-loop pen, play-loop pen, zoom), and the
// Snap and Link buttons and time-signature fields of the transport panel.
// Main thread only.
#include "ui_toolkit/geometry.h"

#include <optional>
#include <string>

namespace kiv { class node; }

namespace event_surface {

class surface_node;

/// Builds the panel as the view's last child and gives the surface its tool strip.
void create_edit_mode_panel(kiv::node& view, surface_node& surface);

/// The panel and its tool strip for a content view of `content` points.
kiv::trect<double> edit_mode_panel_bounds(kiv::tsize<double> content);
kiv::trect<double> tool_strip_bounds(kiv::tsize<double> content);

/// The edit mode of the tool button at `position` (0 select, 1 red pen, 2 green pen, 3 zoom).
int edit_mode_of_tool(int position);
/// A tool button was clicked: its mode pins the surface, the others go off.
void tool_clicked(surface_node& surface, int position);

/// The time signature a typed numerator gives (1 to 16 over `denominator`);
/// nothing when the text is refused or names the current numerator.
std::optional<int> typed_numerator(const std::string& text, int numerator);
/// The denominator a typed text gives (4 or 8, not the current one), or nothing.
std::optional<int> typed_denominator(const std::string& text, int denominator);

/// The Snap button's change: the surface's snap flag and the labels' colours.
void snap_changed(surface_node& surface, bool on);

} // namespace event_surface
