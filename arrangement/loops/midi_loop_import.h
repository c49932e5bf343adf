#pragma once
// Importing one standard MIDI file as loops: every complete track of the
// file becomes an instrument track with the built-in "Test Note" and one
// locked record loop holding that track's events. The tracks are made at
// once; their events are read on the progress bar's workers. Main thread.
#include <memory>
#include <string>

namespace kiv {
class progress_bar;
}

namespace event_surface {

class surface_node;
class loop_import_session;

/// The tracks "<file>: 1", "<file>: 2"... of the file's tracks, and one
/// operation group on the bar that fills them; what cannot be read is
/// reported to the session. Call before the bar starts.
void import_midi_loop(surface_node& surface, const std::string& path, kiv::progress_bar& bar,
                      const std::shared_ptr<loop_import_session>& session);

/// "groove: 2" for track index 1 of groove.mid.
std::string midi_import_track_name(const std::string& path, int track);

} // namespace event_surface
