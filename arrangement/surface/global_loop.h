#pragma once
// The song's global loop as the surface shows it: the transport's cycle range,
// which the audio thread reads each block, and the marker in the ruler that
// shows it. Main thread.
#include "model/interval.h"

namespace event_surface {

class surface_node;

/// True while the surface's loop marker shows the loop.
bool global_loop_shown(const surface_node& surface);
/// Loops `span`: the transport's cycle range takes it and the marker is
/// placed over it in the ruler and shown.
void show_global_loop(surface_node& surface, const qv::interval<double>& span);
/// Turns the loop off and hides the marker; the range stays.
void hide_global_loop(surface_node& surface);

} // namespace event_surface
