#pragma once
// The play head (a line through the window at the transport's position while
// the song plays) and the caret (a one-point line across the caret's lane,
// coloured by the edit mode and blinking), drawn over the lanes every frame.
// Main thread.
#include "ui_toolkit/color.h"
#include "ui_toolkit/dyn_arena.h"
#include "ui_toolkit/render_pass.h"

#include <cstdint>

namespace event_surface {

class arrangement_view;

/// The caret's colour by edit mode, for a lane of a command or control track or another.
kiv::color caret_color(int editMode, bool automationLane);
/// The colour blinking: unchanged for the first 500 ms after the surface was
/// made, then fading out and in with the wall clock; `elapsed_ms` is taken
/// unsigned, so a clock set back keeps it blinking.
kiv::color blinking(kiv::color c, std::uint64_t elapsed_ms);
/// The play head's left edge: the position in beats mapped to x, 1 point left, rounded.
float play_head_x(double e, double a, double beats);

/// The overlay's passes: none without lanes, else the play head (while shown) and the caret.
kiv::render::pass_list gpu_render_play_head(arrangement_view& view, kiv::dyn_arena& arena);

/// The wall clock in milliseconds since 1970, from the time of day.
std::int64_t wall_clock_ms();

} // namespace event_surface
