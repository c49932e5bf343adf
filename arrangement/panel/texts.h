#pragma once
// The texts the track panel flashes while a control is dragged, and the
// scales its meters and knobs share: a fader or knob value v in 0..1 stands
// for 70·v − 50 dB, so 50/70 is 0 dB and 1 is +20 dB.
#include "model/metric_value.h"

#include <array>
#include <string>

namespace event_surface {

/// The value of 0 dB on the panel's gain scale.
inline constexpr double unity_gain_value = 50.0 / 70.0;

/// The MIDI effects section's title: fifteen blanks keep the two words over their groups.
inline constexpr const char* midi_fx_section_title = "Quantize               Note Repeat";

/// "Volume: 0.0 dB"; "Volume: -∞ dB" at exactly 0.
std::string volume_text(double value);
/// "Gain: -15.0 dB"; "Gain: -∞ dB" at exactly 0.
std::string gain_text(double value);
/// "Pan: L 50 %", "Pan: R100 %", "Pan:   0 %" at the centre.
std::string pan_text(double value);
/// "Quantize amount:  50 %".
std::string quantize_amount_text(double value);
/// "Swing: 100 %".
std::string swing_text(double value);

/// Two channel levels on the gain scale: (max(20·log10(L + R), −50) + 50) / 70, 0 for silence.
double level_on_gain_scale(double left, double right);
/// Where the balance indicator stands: 0.5 + (dB(R) − dB(L)) / 140, each dB floored at −50.
double balance_indicator(double left, double right);

/// The note value a parameter reads as (clamped, 13 steps, truncated).
Score::MetricValue note_value_of_parameter(float value);

/// The note values of the popup grid below its "Off" row, by row and column.
extern const std::array<std::array<Score::MetricValue, 3>, 4> note_value_grid;

} // namespace event_surface
