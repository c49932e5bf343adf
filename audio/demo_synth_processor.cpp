#include "audio/demo_synth_processor.h"

#include <cmath>

namespace Audio {

namespace {

constexpr std::uint8_t allSoundOff = 120;
constexpr std::uint8_t allNotesOff = 123;

} // namespace

DemoSynthProcessor::DemoSynthProcessor() : BuiltinProcessor(description, 4) {}

void DemoSynthProcessor::prepareToPlay(double sampleRate, int)
{
    if (sampleRate > 0.0)
        sampleRate_ = sampleRate;
}

DemoSynthProcessor::VoiceState DemoSynthProcessor::voiceState(int voice) const noexcept
{
    const auto& v = voices_[static_cast<std::size_t>(voice)];
    return { v.note, v.sound.stage };
}

void DemoSynthProcessor::Voice::release() noexcept
{
    sound.stage = details::adsr_stage::release;
    sound.env = sound.out;
}

// audio thread
void DemoSynthProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    queueMidi_(midi);
    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;

    for (int start = 0; start < n; start += subBlockSize)
    {
        const int length = std::min(subBlockSize, n - start);
        // Stops at the first record beyond the sub-block, even if later ones lie inside it.
        while (queued_ > 0 && front_().position <= start + length - 1)
            apply_(pop_());
        render_(buffer, start, length);
    }

    sampleClock_ += static_cast<std::uint64_t>(n);
    for (int i = 0; i < queued_; ++i)
        queue_[static_cast<std::size_t>((head_ + i) % queueCapacity)].position -= n;
}

void DemoSynthProcessor::queueMidi_(const juce::MidiBuffer& midi)
{
    for (const auto metadata : midi)
    {
        const std::uint8_t* data = metadata.data;
        if (metadata.numBytes < 1 || data[0] < 0x80 || data[0] >= 0xF0)
            continue; // system messages are not for the voices
        const std::uint8_t status = data[0];
        const std::uint8_t channel = status & 0x0F;
        const std::uint8_t first = metadata.numBytes > 1 ? data[1] : 0;
        const std::uint8_t second = metadata.numBytes > 2 ? data[2] : 0;

        EventRecord record { metadata.samplePosition, channel, first, second, EventKind::noteOn };
        switch (status >> 4)
        {
        case 0x8: record.kind = EventKind::noteOff; break;
        case 0x9: record.kind = EventKind::noteOn; break;
        case 0xA: record.kind = EventKind::polyPressure; break;
        case 0xB: record.kind = EventKind::controller; break;
        case 0xC: record.kind = EventKind::programChange; break;
        case 0xD: record.kind = EventKind::channelPressure; break;
        default:
        {
            const int value = first + 128 * second;
            record = { metadata.samplePosition, static_cast<std::uint8_t>(value % 256),
                       static_cast<std::uint8_t>(value / 256), channel, EventKind::pitchBend };
            break;
        }
        }
        push_(record);
    }
}

void DemoSynthProcessor::push_(const EventRecord& record) noexcept
{
    if (queued_ == queueCapacity)
    {
        head_ = (head_ + 1) % queueCapacity;
        --queued_;
    }
    queue_[static_cast<std::size_t>((head_ + queued_) % queueCapacity)] = record;
    ++queued_;
}

DemoSynthProcessor::EventRecord DemoSynthProcessor::pop_() noexcept
{
    const EventRecord record = front_();
    head_ = (head_ + 1) % queueCapacity;
    --queued_;
    return record;
}

void DemoSynthProcessor::apply_(const EventRecord& record) noexcept
{
    switch (record.kind)
    {
    case EventKind::noteOn:
        if (record.data2 > 0)
            noteOn_(record);
        else
            noteOff_(record.data1);
        break;
    case EventKind::noteOff:
        noteOff_(record.data1);
        break;
    case EventKind::controller:
        if ((record.data1 == allNotesOff || record.data1 == allSoundOff) && record.data2 == 0)
            for (auto& voice : voices_)
                voice.release();
        break;
    default:
        break;
    }
}

void DemoSynthProcessor::noteOn_(const EventRecord& record) noexcept
{
    const std::uint8_t note = record.data1;
    for (auto& voice : voices_)
    {
        if (!voice.idle() && voice.note == note)
        {
            // Pressed again: the attack restarts from the level it has now.
            voice.sound.env = 1.0f - voice.sound.out;
            voice.sound.stage = details::adsr_stage::attack;
            voice.start = sampleClock_;
            return;
        }
    }

    for (auto& voice : voices_)
    {
        if (!voice.idle())
            continue;
        const float increment = static_cast<float>(440.0 * std::pow(2.0, (note - 69) / 12.0) / sampleRate_);
        voice.note = note;
        voice.sound = Sound {};
        voice.sound.generator.counter.increment = increment;
        voice.sound.generator.oscillator.dt = increment;
        voice.sound.env = 1.0f;
        voice.sound.out = 0.0f;
        voice.sound.stage = details::adsr_stage::attack;
        voice.gain = static_cast<float>(record.data2) / 127.0f * fullVelocityGain;
        voice.start = sampleClock_;
        return;
    }

    // Every voice is busy: the oldest fades out quickly and the note comes back a sub-block later.
    Voice* oldest = &voices_[0];
    for (auto& voice : voices_)
        if (static_cast<float>(voice.start) < static_cast<float>(oldest->start))
            oldest = &voice;
    oldest->sound.stage = details::adsr_stage::quick_release;
    oldest->sound.env = oldest->sound.out;
    EventRecord later = record;
    later.position += subBlockSize;
    push_(later);
}

void DemoSynthProcessor::noteOff_(std::uint8_t note) noexcept
{
    for (auto& voice : voices_)
    {
        if (!voice.idle() && voice.note == note)
        {
            voice.release();
            return;
        }
    }
}

void DemoSynthProcessor::render_(juce::AudioBuffer<float>& buffer, int start, int length) noexcept
{
    const int channels = buffer.getNumChannels();
    float* left = channels > 0 ? buffer.getWritePointer(0) : nullptr;
    float* right = channels > 1 ? buffer.getWritePointer(1) : nullptr;
    for (int i = start; i < start + length; ++i)
    {
        float mix = 0.0f;
        for (auto& voice : voices_)
            mix += voice.sound() * voice.gain;
        if (left != nullptr)
            left[i] = mix;
        if (right != nullptr)
            right[i] = mix;
    }
}

} // namespace Audio
