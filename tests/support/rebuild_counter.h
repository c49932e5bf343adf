#pragma once
// A node that counts the rebuilds of the graph it is put into: a rebuild
// makes a render sequence for single and one for double precision, and each
// asks every node without MIDI sources once whether it accepts MIDI; nothing
// else asks a node that is connected to nothing.
#include "audio/plain_processor.h"

#include <atomic>

namespace vyr::test {

class rebuild_counter final : public Audio::PlainProcessor<juce::AudioProcessor>
{
public:
    /// Adds a counter to the graph (which rebuilds it once) and returns it; main thread.
    static rebuild_counter& add_to(juce::AudioProcessorGraph& graph)
    {
        auto counter = std::make_unique<rebuild_counter>();
        auto& added = *counter;
        graph.addNode(std::move(counter));
        added.reset();
        return added;
    }

    const juce::String getName() const override { return "rebuild counter"; }
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    bool acceptsMidi() const override
    {
        asked.fetch_add(1);
        return true;
    }
    bool producesMidi() const override { return false; }

    /// The rebuilds since the counter was added.
    int rebuilds() const noexcept { return asked.load() / sequencesPerRebuild; }
    void reset() noexcept { asked.store(0); }

private:
    static constexpr int sequencesPerRebuild = 2;
    mutable std::atomic<int> asked { 0 };
};

} // namespace vyr::test
