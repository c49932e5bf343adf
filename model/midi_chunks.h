#pragma once
// Reading what can be read of a damaged standard MIDI file: a walk over its
// chunks of our own, because the audio library's reader refuses a file whole
// when its last chunk is cut short (a truncated download). Every track chunk
// that arrives complete and whose events end inside it is kept; the rest is
// left out. Any thread.
#include "model/midi_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Midi {

/// The complete, well-formed track chunks of the file, in file order, each
/// converted as read_midi_file converts tracks. Nothing when the file is
/// missing, not a regular file, does not begin with a "MThd" header or has
/// a division of 0. A chunk whose stated length runs past the end of the
/// file ends the walk; a track chunk whose events run past its own end is
/// dropped on its own and the walk goes on.
std::optional<std::vector<FileTrack>> read_midi_file_whole_tracks(const std::string& path);
/// The same for a file's bytes held in memory.
std::optional<std::vector<FileTrack>> read_midi_data_whole_tracks(const void* data, std::size_t size);

/// True when the bytes of one track chunk (without its 8-byte chunk header)
/// are a sequence of events that ends exactly at the chunk's end.
bool track_events_are_whole(const unsigned char* data, std::size_t size);

} // namespace Midi
