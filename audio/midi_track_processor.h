#pragma once
// The track processor of instrument and MIDI tracks. This first slice passes
// MIDI on: what the graph routes to the track and what reaches it through
// cables this block. The looper and note repeat build on it.
#include "audio/track_processor.h"

namespace Audio {

class MidiTrackProcessor final : public TrackProcessor
{
public:
    using TrackProcessor::TrackProcessor;

    /// Audio thread.
    void processBlock_(double beginBeat, double endBeat, double outputLatencyBeats, juce::AudioBuffer<float>& audio,
                       juce::MidiBuffer& midi) override;
    std::unique_ptr<TrackProcessor> clone(Transport& transport, Track& track) const override;
    void panic(Score::Loop&) override {}
};

} // namespace Audio
