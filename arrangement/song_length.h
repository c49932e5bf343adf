#pragma once
// The song's length as the user reads and types it: minutes and seconds at
// the current tempo. Main thread.
#include <optional>
#include <string>

namespace event_surface {

class surface_node;

/// "mm:ss" for `beats` at `bpm`: whole minutes (at least two digits), whole
/// seconds rounded up.
std::string song_length_text(double beats, double bpm, double sampleRate);
/// The surface's song length at the transport's tempo.
std::string calc_displayed_song_length(const surface_node& surface);

/// The beats a typed "m:ss" length lasts at `bpm`, rounded up to a whole
/// beat; nothing for a text that is not m:ss with m at most 299 and ss at
/// most 59, or that is shorter than 30 seconds.
std::optional<double> typed_song_beats(const std::string& text, double bpm, double sampleRate);

/// The song-length field's edit-done handler: a good length moves the song's
/// end; any other text is replaced by the current length.
void song_length_done(surface_node& surface);

} // namespace event_surface
