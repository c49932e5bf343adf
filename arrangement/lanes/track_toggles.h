#pragma once
// What the lane's three track toggles read, write and call their undo steps,
// apart from the lane: the labels, and the lock state of a track's record
// loops. Main thread; the audio thread reads the flags meanwhile.
#include <string>

namespace Audio {
class Track;
}

namespace event_surface {

/// "Solo Track \"n\"", or "Unsolo Track \"n\"" for a soloed track.
std::string solo_toggle_label(bool soloed, const std::string& track_name);
/// "Power off Track: \"n\"" when the power reads on, else "Power on track: \"n\"".
std::string power_toggle_label(bool on, const std::string& track_name);
/// "Unlock/Unseal Track \"n\"" when every record loop is locked, else "Lock/Seal Track \"n\"".
std::string lock_toggle_label(bool all_locked, const std::string& track_name);

/// True for an audio, instrument or MIDI track whose record loops are all
/// locked (one without record loops counts); never for a command or control
/// track. Takes the track's region lock.
bool all_record_loops_locked(Audio::Track& track);
/// Stores `locked` into every record loop of an audio, instrument or MIDI
/// track, each by one atomic exchange, under the region lock; play loops
/// are left alone.
void set_record_loops_locked(Audio::Track& track, bool locked);

} // namespace event_surface
