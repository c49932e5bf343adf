#pragma once
// Finding a track and its lane again by the track's id: the panel's handlers
// outlive the rows that made them (every change rebuilds the panel) and may
// outlive the lane too, so they hold ids. Main thread only.
#include "model/object.h"

namespace Audio { class Track; }
namespace kiv { class stage; }

namespace event_surface {

class arrangement_view;
class track_node;

/// The lane of the song's track with that id, or null.
track_node* lane_of_track(arrangement_view* view, const Application::uuid& track_id);
/// The song's track with that id, or null.
Audio::Track* track_of(arrangement_view& view, const Application::uuid& track_id);

/// The row Paste: replaces slot 0 of the track's chain with the clipboard's
/// plug-in when it fits there (checked before slot 0 is removed); "Wrong
/// plugin type" otherwise; nothing for other clipboard content.
void replace_slot_zero_from_clipboard(kiv::stage& stage, arrangement_view& view, Audio::Track& track);

} // namespace event_surface
