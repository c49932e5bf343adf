#include "audio/midi_track_processor.h"

namespace Audio {

// audio thread
void MidiTrackProcessor::processBlock_(double, double, double, juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    if (!audio.hasBeenCleared())
        audio.clear();
    for (const auto& event : inputEvents)
    {
        const auto& message = event.message;
        if (message.is_heap())
        {
            // System exclusive: the one kind of message that comes in a block of its own.
            const auto bytes = message.bytes();
            midi.addEvent(bytes.data(), static_cast<int>(bytes.size()), 0);
            continue;
        }
        const std::uint8_t bytes[3] = { message.byte(0), message.byte(1), message.byte(2) };
        midi.addEvent(bytes, static_cast<int>(message.size()), 0);
    }
}

std::unique_ptr<TrackProcessor> MidiTrackProcessor::clone(Transport& transport, Track& track) const
{
    return std::make_unique<MidiTrackProcessor>(transport, track);
}

} // namespace Audio
