#include "audio/audio_track_processor.h"

namespace Audio {

// audio thread
void AudioTrackProcessor::processBlock_(double, double, double, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (!audition.load() && !derived.load() && !audio.hasBeenCleared())
        audio.clear();
    midi.clear();
}

std::unique_ptr<TrackProcessor> AudioTrackProcessor::clone(Transport& transport, Track& track) const
{
    return std::make_unique<AudioTrackProcessor>(transport, track);
}

} // namespace Audio
