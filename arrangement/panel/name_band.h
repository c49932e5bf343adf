#pragma once
// The drawing of a track panel's frame: the header and footer bands in the
// track's colour (the lane header's colours while the track is not audible),
// the separators under the header and above the footer, and while the user
// points at the track's lane, highlight lines around both bands. Main thread.
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/render_pass.h"

namespace event_surface {

struct name_band_look
{
    /// The body's rectangle in window coordinates and the panel's bottom edge.
    kiv::trect<double> body;
    double bottom = 0;
    double border_width = 2;
    /// The body's border colour this frame and the bands' colour.
    kiv::color border;
    kiv::color band;
    /// The highlight colour; drawn only when `highlighted`.
    kiv::color highlight;
    bool highlighted = false;
};

/// The lane header's border colour o gives the highlight v = hover shade of o;
/// the border is v when highlighted, else the track's colour when audible, else o;
/// the band is the track's colour at alpha 0xB3 when audible, else the header's fill.
name_band_look name_band_colors(kiv::color track, kiv::color header_fill, kiv::color header_border, bool audible,
                                bool highlighted);

/// Three passes: filled rectangles, filled circles, circle outlines.
kiv::render::pass_list name_band_passes(kiv::dyn_arena& arena, const name_band_look& look);

} // namespace event_surface
