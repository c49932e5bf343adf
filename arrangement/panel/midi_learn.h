#pragma once
// MIDI learn for command and control tracks: the prompt waits for the next
// channel message on any hardware MIDI input that arrived after it opened and
// adds it to the track's learned sources, unless a source of the same kind
// and number exists; it gives up after ten seconds. The inputs' histories are
// written on the audio thread (entry first, then the count with release
// ordering); the learn step reads them on the main thread (count with acquire).
#include "model/midi_message.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Audio {
class AutomationTrackProcessor;
class Terminal;
struct MidiPort;
} // namespace Audio

namespace event_surface {

/// How long the prompt waits for a message.
inline constexpr std::chrono::microseconds learn_timeout { 10'000'000 };

/// The prompt's two lines for a command track (true) or a control track.
std::string learn_prompt_text(bool command_track);
std::string learn_prompt_hint(bool command_track);

/// One hardware MIDI input as the learn step reads it.
struct learn_input
{
    Audio::Terminal* terminal = nullptr;
    const Audio::MidiPort* port = nullptr;
};

struct learned_message
{
    Audio::Terminal* terminal = nullptr;
    Midi::Message message;
};

/// Walks every input's kept history, oldest first, and logs every accepted
/// message: a channel message (no system or SysEx message) stamped after
/// `since`. The result is the newest accepted message of the last input that
/// had one. Main thread.
std::optional<learned_message> scan_learn_histories(const std::vector<learn_input>& inputs, std::int64_t since,
                                                    std::ostream& log);

/// The log record of one accepted message: the stamp, a new line, then
/// "CC: n; value: v", "PgmChg: n", "Note: n; Chan: c; on; velocity:v" or
/// "Unimplemented message: status=..; data1=..; data2=.." (hexadecimal), and a new line.
std::string learn_log_record(std::int64_t stamp, const Midi::Message& message);

/// Whether a learned source `known` already stands for `learned`: both notes
/// (note on, note off, or a polyphonic pressure as the new one) of one note
/// number, both controllers of one number or both program changes of one
/// number. Channels and inputs are not compared.
bool same_source(const Midi::Message& known, const Midi::Message& learned);

/// What a source row says of its message: "CC 7", "PgmChg 3", "Note C5"; empty for other kinds.
std::string source_message_text(const Midi::Message& message);

/// The open prompt's state: what it waits for and since when.
class learn_session
{
public:
    using clock = std::function<std::chrono::system_clock::time_point()>;
    enum class outcome
    {
        waiting,
        /// A source was appended.
        learned,
        /// A message came that the track already listens to.
        known,
        timed_out
    };

    /// Opens at the engine's sample counter `opened_at`; the clock is read now and on every step.
    learn_session(std::int64_t opened_at, clock now = [] { return std::chrono::system_clock::now(); });

    /// One frame of the prompt: learns the candidate into the processor's filter
    /// (under its lock) or times out. Main thread.
    outcome step(const std::vector<learn_input>& inputs, Audio::AutomationTrackProcessor& processor,
                 std::ostream& log);

private:
    std::int64_t opened_at_;
    clock now_;
    std::chrono::system_clock::time_point opened_time_;
};

} // namespace event_surface
