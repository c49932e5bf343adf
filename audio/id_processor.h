#pragma once
// The pass-through processor: stands in, as "None", for a plug-in that cannot
// be created, so that a song keeps its chain and its cables.
#include "audio/builtin_processor.h"

namespace Audio {

class IdProcessor final : public BuiltinProcessor
{
public:
    static constexpr Description description { "None", "Any", 2, 2 };

    IdProcessor();

    const juce::String getName() const override { return "IdProcessor"; }
    bool producesMidi() const override { return true; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    /// Leaves the block's audio and MIDI exactly as they came. Audio thread.
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

} // namespace Audio
