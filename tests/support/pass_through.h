#pragma once
// A stereo node that leaves its block as it is: the unit of the bare graphs
// that benchmarks compare the engine with.
#include "audio/plain_processor.h"

namespace vyr::test {

class pass_through final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    pass_through()
        : PlainProcessor(BusesProperties()
                             .withInput("in", juce::AudioChannelSet::stereo())
                             .withOutput("out", juce::AudioChannelSet::stereo()))
    {
    }
    const juce::String getName() const override { return "pass"; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
};

} // namespace vyr::test
