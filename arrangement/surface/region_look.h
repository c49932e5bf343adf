#pragma once
// How a region node looks: the fill tinted after its track's colour, the
// outline in the colour of its kind, the corner radius by its width, and the
// zone at its edges where the pointer resizes it. Pure values; any thread.
#include "audio/track.h"
#include "model/region.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"

namespace event_surface::region_look {

/// Outlines of record loops, play loops, automation captures and the other
/// automation regions; the ghost of a pen drag takes the same colours.
inline constexpr kiv::color red { 0xffff1313u };
inline constexpr kiv::color green { 0xff00b300u };
inline constexpr kiv::color yellow { 0xffe5d32eu };
inline constexpr kiv::color blue { 0xff74dde8u };

/// 70 % of `c` and 30 % grey, per channel including alpha.
kiv::color darkened(kiv::color c) noexcept;

/// The track's colour with its brightness × 0.22, alpha 179: white gives 0xb3383838.
kiv::color fill(kiv::color track_color) noexcept;

/// What a loop shows of its take (waveform, notes): the track's hue, pale
/// and translucent, so that it reads on the fill and the labels on it.
kiv::color content(kiv::color track_color) noexcept;

/// On command and control lanes yellow for captures and blue otherwise; on
/// the other lanes red for record loops and green otherwise.
kiv::color outline(Audio::Track::Type track_type, Score::Region::Type region_type) noexcept;

/// min(round(0.2 × width), 10) for a node `width` points wide.
double corner_radius(double width) noexcept;

/// Nodes narrower than this never show the resize cursor.
inline constexpr double min_resizable_width = 6;

/// True when the window point lies in the resize zone of a node whose window
/// rectangle is `node`: inside it, within min(w / 3, 20) points of its left
/// or right edge, on a node at least 6 points wide.
bool in_resize_zone(const kiv::trect<double>& node, kiv::tpoint<double> point) noexcept;

} // namespace event_surface::region_look
