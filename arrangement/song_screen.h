#pragma once
// The geometry of the song screen, in window points, y downwards, from the
// size of the window's content view.
#include "ui_toolkit/geometry.h"

namespace event_surface {

/// The logo at half its pixel size, 12 points from the right and 10 from the bottom edge.
kiv::trect<double> logo_bounds(kiv::tsize<double> content, kiv::tsize<double> imagePixels);

struct scroller_bounds_t
{
    kiv::trect<double> horizontal;
    kiv::trect<double> vertical;
};

/// The horizontal bar under the lane area and the vertical bar right of it;
/// a window too small for the lane area gives them no negative size.
scroller_bounds_t scroller_bounds(kiv::tsize<double> content);

} // namespace event_surface
