#pragma once
// The popup grid of note values that the MIDI effects' buttons open: "Off"
// across the top, then four rows of straight, triplet and dotted values.
#include "model/metric_value.h"
#include "ui_toolkit/color.h"
#include "ui_toolkit/geometry.h"

#include <functional>

namespace kiv { class stage; }

namespace event_surface {

inline constexpr double note_panel_width = 130;
inline constexpr double note_panel_height = 280;

/// Opens the grid with its top-left corner at `at` (window coordinates) in the
/// colour; a click on a cell calls `chosen` with its value and closes the
/// popup; any click, scroll or key outside closes it and changes nothing.
void make_note_value_panel(kiv::stage& stage, kiv::tpoint<double> at, kiv::color color,
                           std::function<void(const Score::MetricValue&)> chosen);

} // namespace event_surface
