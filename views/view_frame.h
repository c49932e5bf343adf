#pragma once
// The frame of a full-window view: centred, at the given top, reaching to 60
// points above the window's bottom, as wide as `width` where the window allows.
namespace kiv { class constraint_layout_node; }

namespace views {

/// Constrains the layout's own rectangle: x >= 30, y = top, right edge at most
/// `right_margin` in from the window's, height H - 60, equal side margins, and
/// the width `width` at medium strength.
void frame_view(kiv::constraint_layout_node& root, double top, double right_margin, double width);

} // namespace views
