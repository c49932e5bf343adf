#pragma once
// The open MIDI port of a hardware MIDI terminal: for an input, the collector
// the device delivers into and the messages of the current block and of the
// recent past; for an output, the opened device.
#include "audio/midi_ports.h"
#include "model/midi_message.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Audio {

struct MidiPort
{
    /// A message as the port received it: the block's tag (the engine's sample count) and the message.
    struct Tagged
    {
        std::int64_t tag = 0;
        Midi::Message message;
    };
    static constexpr std::size_t historySize = 256;
    static constexpr std::size_t receivedReserve = 64;

    /// The device the terminal opened (inputs) and its identifier.
    std::string deviceName;
    juce::String deviceIdentifier;
    /// Fed on the MIDI device's thread, drained on the audio thread.
    juce::MidiMessageCollector collector;
    /// Counts every message ever received; the slot written is its low 8 bits.
    /// Written on the audio thread; readers on the main thread read the count first.
    std::atomic<std::uint64_t> historyCount { 0 };
    std::array<Tagged, historySize> history {};
    /// This block's messages (audio thread).
    std::vector<Tagged> received;
    /// The opened output device of an output port.
    std::unique_ptr<MidiOutputPort> output;

    MidiPort() { collector.reset(44100.0); }
};

} // namespace Audio
