#pragma once
// The look shared by the floating panels of the song window: the dark
// rounded panel, the derived frame, knob, selection and highlight colours,
// the text colour of their fields, and one-device-pixel borders.
#include "ui_toolkit/color.h"

namespace kiv {
class node;
class stage;
class image_toggle_button;
} // namespace kiv

namespace event_surface::panel_look {

inline constexpr kiv::color panel_fill { 0xb3000000u };
inline constexpr double panel_corner_radius = 10;
inline constexpr double panel_z = 12000;
/// The text colour of the panels' fields and readouts.
inline constexpr kiv::color text { 0xff657691u };

/// The colours derived from the panels' base colour 0xffb3d2fd.
kiv::color frame();
kiv::color knob();
kiv::color knob_hover();
kiv::color selection();
kiv::color highlight();

/// One device pixel, in points, on the window's screen.
double device_pixel(const kiv::stage& stage);

/// Makes `n` a floating panel: z-index, dark fill, rounded corners.
void make_panel(kiv::node& n);

/// Sets a toggle's value without running its change handler.
void set_quietly(kiv::image_toggle_button& toggle, bool on);

} // namespace event_surface::panel_look
