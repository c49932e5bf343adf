#pragma once
// "Test Note": the built-in instrument that lets a user hear MIDI on an
// instrument track without any scanned plug-in. Eight voices of band-limited
// sawtooth with an exponential envelope, the same mix on both outputs.
#include "audio/builtin_processor.h"
#include "audio/demo_synth_voice.h"

#include <array>
#include <cstdint>

namespace Audio {

class DemoSynthProcessor final : public BuiltinProcessor
{
public:
    static constexpr Description description { "Test Note", "Instrument", 0, 2 };
    static constexpr int voiceCount = 8;
    static constexpr int queueCapacity = 256;
    /// Queued MIDI takes effect at the start of the sub-block that contains it.
    static constexpr int subBlockSize = 128;
    /// The level of a note at full velocity.
    static constexpr float fullVelocityGain = 0.2f;

    DemoSynthProcessor();

    const juce::String getName() const override { return "Test Note"; }
    /// Keeps the rate that note pitches are computed for. Main thread.
    void prepareToPlay(double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    /// Queues the block's MIDI, applies it and writes the voices' mix to
    /// channels 0 and 1 (only channel 0 of a mono buffer). The MIDI buffer is
    /// left as it came. Audio thread; allocates nothing.
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /// What one voice is doing, for meters and tests.
    struct VoiceState
    {
        std::uint8_t note;
        details::adsr_stage stage;
    };
    VoiceState voiceState(int voice) const noexcept;
    /// MIDI records waiting for a later block.
    int queuedEvents() const noexcept { return queued_; }

private:
    enum class EventKind : std::uint8_t { noteOn, noteOff, polyPressure, controller, programChange, channelPressure, pitchBend };

    struct EventRecord
    {
        /// Sample offset from the start of the current block.
        std::int32_t position;
        std::uint8_t low;
        std::uint8_t data1;
        std::uint8_t data2;
        EventKind kind;
    };

    using Sound = details::adsr_t<details::map_t<details::mod_counter_t, details::osc::band_limited::bandlimited_sawtooth_t>>;

    struct Voice
    {
        std::uint8_t note = 0;
        Sound sound;
        float gain = fullVelocityGain;
        /// The sample clock when the note started; the oldest voice is stolen first.
        std::uint64_t start = 0;

        bool idle() const noexcept { return sound.stage == details::adsr_stage::idle; }
        void release() noexcept;
    };

    void queueMidi_(const juce::MidiBuffer& midi);
    /// Adds a record at the end, replacing the oldest when the queue is full.
    void push_(const EventRecord& record) noexcept;
    EventRecord pop_() noexcept;
    const EventRecord& front_() const noexcept { return queue_[static_cast<std::size_t>(head_)]; }
    void apply_(const EventRecord& record) noexcept;
    void noteOn_(const EventRecord& record) noexcept;
    void noteOff_(std::uint8_t note) noexcept;
    void render_(juce::AudioBuffer<float>& buffer, int start, int length) noexcept;

    std::uint64_t sampleClock_ = 0;
    std::array<Voice, voiceCount> voices_ {};
    std::array<EventRecord, queueCapacity> queue_ {};
    int head_ = 0;
    int queued_ = 0;
    double sampleRate_ = 44100.0;
};

} // namespace Audio
