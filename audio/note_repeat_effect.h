#pragma once
// The second MIDI effect of every MIDI and instrument track: while a key is
// held it repeats the note at a chosen note value, with a gate of three
// quarters of each interval, optional swing of every pair of intervals, and
// later repeats pulled onto the track's quantise grid at an adjustable
// speed; odd repeats play at 80 % of the key's velocity. It only adds
// messages to the block. While the transport is stopped it runs on a clock
// of its own.
#include "audio/midi_effect.h"
#include "audio/transport.h"
#include "model/metric_value.h"

#include <atomic>
#include <vector>

namespace Audio { class Track; }

namespace Midi {

class NoteRepeat final : public Effect
{
public:
    /// The gate: a repeat's note-off comes this far into its interval.
    static constexpr double gate = 0.75;
    /// Velocity of odd repeats, relative to the key's.
    static constexpr float oddVelocity = 0.8f;

    NoteRepeat(Audio::Track& track, Audio::Transport& transport);

    void processBlock(bool audition, const qv::interval<double>& beats, juce::MidiBuffer& midi) override;
    std::string name() const override { return "Note Repeat"; }
    /// "Note Repeat/Metric Value", "Note Repeat/Swing", "Note Repeat/Speed".
    const std::vector<std::string>& paramNames() const override;
    float parameter(int index) const override;
    std::string paramString(int index) const override;
    void setParameter(int index, float value) override;

private:
    struct RepeatingNote
    {
        int channel;
        int note;
        float velocity;
        int count;
        double nextOn;
        double nextOff;
        double gridBase;
        double offset;
    };

    void allOff_(juce::MidiBuffer& midi);

    Audio::Track& track_;
    Audio::Transport& transport_;
    Audio::TransportState lastState_ = Audio::TransportState::Playing;
    qv::interval<double> clock_ { 0.0, 0.00001 };
    qv::interval<double> lastBeats_ {};
    std::vector<RepeatingNote> repeating_;
    std::atomic<Score::MetricValue> noteValue_ { Score::MetricValue::off() };
    std::atomic<Score::MetricValue> swingNoteValue_ { Score::MetricValue::off() };
    std::atomic<float> speed_ { 0.75f };
    std::atomic<float> swing_ { 0.0f };
    struct ReleasedNote
    {
        int channel;
        int note;
    };
    std::vector<ReleasedNote> released_;
};

} // namespace Midi
