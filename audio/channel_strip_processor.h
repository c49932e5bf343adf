#pragma once
// The last stage of every mixer channel and the gain stage of every cable: it
// applies power and solo (with a one-block fade when audibility changes), a
// volume ramped across the block, a linear pan for stereo strips and level
// metering; a MIDI strip scales note velocities by the volume instead.
#include "audio/cable_type.h"
#include "audio/plain_processor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>

namespace Audio {

class Sequencer;
class Track;

class ChannelStripProcessor final : public PlainProcessor<juce::AudioProcessor>
{
public:
    enum Parameter : int { power = 0, volumeParameter = 1, panParameter = 2, solo = 3 };

    /// A strip of `cableType`; `sequencer` answers whether any track is soloed.
    ChannelStripProcessor(CableType cableType, const Sequencer& sequencer);

    /// Whether the strip passes sound this block: a strip without a track when
    /// its power is on; a track's strip when its song's view exists and the
    /// track is soloed, or no track is soloed and the power is on.
    bool audible() const noexcept;

    /// Main thread: ties the strip to its track, or (null) unties it before the
    /// track goes; the audio thread then no longer reads the track.
    void setTrack(Track* owner) noexcept { track.store(owner); }

    const juce::String getName() const override { return "ChannelStripProcessor"; }
    /// Audio thread. The strip has no state of its own: its owners save volume and pan.
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    /// The normalised value of a parameter (0 Power, 1 Volume, 2 Pan, 3 Solo); 0 for others.
    float parameter(int index) const;
    /// Sets a parameter from a normalised value, clamped to 0..1; a value
    /// that is not finite and other indices are ignored.
    void setParameterValue(int index, float value);

    /// Volume value v as a gain: 0 below 1/140, else 10^(3.5 v − 2.5).
    static float gainForVolume(float value) noexcept;
    /// A gain as a volume value: 0 for silence, decibels floored at −50.
    static float volumeForGain(float gain) noexcept;

    std::atomic<Track*> track { nullptr };
    const CableType cableType;
    /// The strip's node in the main graph; set by the owner.
    std::uint32_t nodeId = 0xffffffffu;
    /// Power switched off.
    std::atomic<bool> off { false };
    /// Linear gain, 1 is 0 dB.
    std::atomic<float> volume { 1.0f };
    /// 0 left, 0.5 centre, 1 right.
    std::atomic<float> pan { 0.5f };
    /// Smoothed levels of channels 0 and 1, read by the meters.
    std::atomic<float> levelLeft { 0.0f };
    std::atomic<float> levelRight { 0.0f };
    /// The graph that holds the node; set by the owner.
    juce::AudioProcessorGraph* graph = nullptr;

private:
    static BusesProperties busesFor_(CableType type);
    void processAudio_(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi, bool isAudible);
    void processMidi_(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi);

    const Sequencer& sequencer_;
    bool wasMuted_ = false;
    float lastVolume_ = 1.0f;
    float lastPan_ = 0.5f;
    juce::MidiBuffer midiScratch_;
};

} // namespace Audio
