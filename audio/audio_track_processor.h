#pragma once
// The track processor of audio tracks. This first slice monitors: it passes
// the track's live input through while the track is auditioned or fed by
// other tracks, and is silent otherwise. Loop playback and recording build on it.
#include "audio/track_processor.h"

namespace Audio {

class AudioTrackProcessor final : public TrackProcessor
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
