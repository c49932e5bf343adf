#pragma once
// The connection kind of a terminal, a chain element, a strip or a cable.
namespace Audio {

enum class CableType : int {
    mono = 0,
    stereo = 1,
    midi = 2,
    command = 3,
};

/// Audio channels of a kind: mono 1, stereo 2, MIDI and command none.
constexpr int audio_channels(CableType type) noexcept
{
    return type == CableType::mono ? 1 : (type == CableType::stereo ? 2 : 0);
}

/// The graph's MIDI channel index, used for every MIDI connection.
constexpr int midiPin = 4096;

} // namespace Audio
