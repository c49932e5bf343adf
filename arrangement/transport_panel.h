#pragma once
// The transport panel near the bottom of the song window: rewind, Play,
// Record, silence all notes, the visual metronome, the tempo knob and field,
// the song length, and the CPU and frame-rate readouts. The keyboard's
// transport commands flip the same toggles and run the same handlers.
// Main thread only.
#include "ui_toolkit/geometry.h"

#include <string>

namespace kiv { class node; }

namespace event_surface {

class surface_node;

/// Builds the panel as the last child of `parent` for the surface's song
/// and gives the surface its widgets; the third argument is not used.
void create_transport_panel(kiv::node& parent, surface_node& surface, kiv::node& unused);

/// The panel's place for a content view of `content` points.
kiv::trect<double> transport_panel_bounds(kiv::tsize<double> content);

namespace transport {

/// Play switched on (from the caret) or off (ending a recording too).
void play_changed(surface_node& surface, bool on);
/// Record switched on (256 samples before the caret when stopped) or off (playing on).
void record_changed(surface_node& surface, bool on);
/// Silences every track, stops and says so.
void kill(surface_node& surface);
/// The visual metronome switched.
void metronome_changed(surface_node& surface, bool on);
/// The tempo knob's value: sent truncated, shown in the field and flashed.
void tempo_from_control(surface_node& surface, double value);
/// The tempo field's text when editing ends: a whole number within 60-230,
/// else the current tempo; refused while recording.
void tempo_field_done(surface_node& surface);
/// Makes the widgets that must not change during a recording react again, or not.
void set_recording_locks(surface_node& surface, bool recording);

/// The tempo as typed: the whole number at the start of the text, held to
/// 60-230; `current` when the text does not start with a number.
int typed_tempo(const std::string& text, int current);

} // namespace transport

} // namespace event_surface
