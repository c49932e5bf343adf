#pragma once
// The numbers of a track header's look, apart from its node: where its
// children sit, how its colour and glow ease from frame to frame, and which
// fill, border and glow each state draws with. Pure functions, any thread.
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"

#include <array>

namespace event_surface {

/// Window rectangles of a header's children, for a header at (x0, y0) of width w.
struct track_leader_layout
{
    kiv::trect<double> icon;
    kiv::trect<double> label;
    /// Power, solo, audition, options: where the pictures are drawn.
    std::array<kiv::trect<double>, 4> button_images;
    /// The same buttons' hit areas, larger than their pictures.
    std::array<kiv::trect<double>, 4> button_hits;
};
track_leader_layout layout_track_leader(double x0, double y0, double w);

/// HSB converted to RGB as the audio library's colour class does (brightness
/// and saturation clamped to 0..1, hue wrapped), with an 8-bit alpha.
kiv::color hsb(double hue, double saturation, double brightness, int alpha);

/// The tint of a header's images: HSB(hue, 0.35, 1), opaque.
kiv::color header_tint(double hue);

/// The colour a header eases towards: the track's, with 0.8 of its
/// saturation and 0.6 of its value when the track is not powered.
struct hsb_value
{
    double hue = 0;
    double saturation = 0;
    double value = 0;
};
hsb_value leader_target_color(kiv::color track_color, bool powered);
/// One frame of easing: 7 % of the way to the target, the hue as a plain number.
hsb_value ease_leader_color(hsb_value shown, hsb_value target);

/// One frame of the glow: rising 5 % of the way to 20 while hovered and
/// powered, else falling to 4 % (to 0 below 0.05).
float next_glow_level(float glow, bool hovered_and_powered);

/// What a header draws with in one frame.
struct track_leader_paint
{
    kiv::color fill;
    kiv::color label_fill;
    double border_width = 0;
    kiv::color border;
    bool glow = false;
    double glow_thickness = 0;
    kiv::color glow_color;
};
track_leader_paint paint_track_leader(hsb_value shown, float glow, bool hovered, bool powered, bool glow_enabled);

} // namespace event_surface
