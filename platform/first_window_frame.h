#pragma once
// Where the first window of a run goes when no stored frame applies: centred
// in the monitor's work area at its wanted size, scaled down with its
// proportions kept when the work area is smaller (a high-resolution screen
// at twice the scale has half the points), and never placed off it.
#include "ui_toolkit/geometry.h"

namespace platform {

/// The window's frame in desktop coordinates (y downwards), in whole points.
/// Never smaller than `minimum`; a work area smaller than that gets the
/// window at its top-left corner.
kiv::trect<int> first_window_frame(const kiv::trect<int>& work_area, kiv::tsize<int> wanted, kiv::tsize<int> minimum);

} // namespace platform
