#pragma once
// The track processor of command and control tracks. This first slice only
// keeps the block quiet; driving the destinations of the track's automation
// regions builds on it.
#include "audio/track_processor.h"

namespace Audio {

class AutomationTrackProcessor final : public TrackProcessor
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
