#include "audio/automation_track_processor.h"

namespace Audio {

// audio thread
void AutomationTrackProcessor::processBlock_(double, double, double, juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    midi.clear();
}

std::unique_ptr<TrackProcessor> AutomationTrackProcessor::clone(Transport& transport, Track& track) const
{
    return std::make_unique<AutomationTrackProcessor>(transport, track);
}

} // namespace Audio
