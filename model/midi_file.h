#pragma once
// Standard MIDI files through the audio library's reader and writer, with
// what the model needs on top: the file's division checked, times in beats,
// and only well-formed channel and system messages of at most three bytes.
#include "model/midi_message.h"
#include "model/midi_sequence.h"

#include <boost/filesystem/path.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Midi {

using TimedMessage = Score::Event<Message, double>;
using EventSequence = Score::Sequence<TimedMessage>;

/// The ticks of a beat in the files the model writes.
constexpr int ticksPerBeat = 480;

/// One track of a file, in file order, times in beats.
using FileTrack = std::vector<TimedMessage>;

/// The tracks of a MIDI file; nothing when the file is missing, is no MIDI
/// file or has a division of 0. Events the model cannot hold (System
/// Exclusive, meta events, messages with data bytes above 127 or missing
/// bytes) are left out. A division in SMPTE frames is taken at 120 beats per
/// minute, the tempo a file without tempo events has.
std::optional<std::vector<FileTrack>> read_midi_file(const std::string& path);
/// The same for a file's bytes held in memory.
std::optional<std::vector<FileTrack>> read_midi_data(const void* data, std::size_t size);

/// Writes the events as a format 1 file of one track at 480 ticks per beat,
/// with running status and an end-of-track event; ticks are rounded to the
/// nearest, halves to even; a file that holds those bytes already is left
/// alone. Returns the written_files content key of the bytes. Throws
/// std::runtime_error when it cannot.
std::uint64_t write_midi_file(const boost::filesystem::path& file, const EventSequence& events);

} // namespace Midi
