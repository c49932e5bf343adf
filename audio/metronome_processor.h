#pragma once
// The built-in metronome instrument: clicks on every beat of the song while
// the transport plays or records, a different click on the first beat of each
// bar, read from the two bundled samples "MetronomeUp.wav" and "Metronome.wav".
#include "audio/builtin_processor.h"

namespace Audio {

class MetronomeProcessor final : public BuiltinProcessor
{
public:
    static constexpr Description description { "Metronome", "Instrument", 0, 2 };

    /// Click on any tick but the first of a bar, its end, and the same pair for the first tick.
    static const juce::MidiMessage noteOnMsg;
    static const juce::MidiMessage noteOffMsg;
    static const juce::MidiMessage noteOnLowMsg;
    static const juce::MidiMessage noteOffLowMsg;

    /// Reads both samples; a missing or unreadable sample gives a silent click,
    /// never a failure. Main thread.
    MetronomeProcessor();

    const juce::String getName() const override { return "MetronomeProcessor"; }
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    /// Replaces the block with the clicks that fall into it at the play head's
    /// position; the MIDI buffer comes back holding those clicks and nothing
    /// else. Silent while the transport neither plays nor records. Audio thread.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    juce::Synthesiser synth_;
};

} // namespace Audio
