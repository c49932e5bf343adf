#include "audio/midi_track_processor.h"

namespace Audio {

// audio thread
void MidiTrackProcessor::processBlock_(double, double, double, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (!audio.hasBeenCleared())
        audio.clear();
    for (const auto& event : inputEvents)
        midi.addEvent(event.message.data(), event.message.size(), 0);
}

std::unique_ptr<TrackProcessor> MidiTrackProcessor::clone(Transport& transport, Track& track) const
{
    return std::make_unique<MidiTrackProcessor>(transport, track);
}

} // namespace Audio
