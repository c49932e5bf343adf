#include "audio/channel_strip_processor.h"

#include "application/document.h"
#include "audio/cpu_clones.h"
#include "audio/sequencer.h"
#include "audio/track.h"

#include <algorithm>
#include <cmath>

#include <cstdint>
#include <cstring>

namespace Audio {

namespace {

/// The meters' time constant in samples.
constexpr double meterWindow = 10240.0;
/// Levels below this (3 × 2^-126) that are not zero are stored as zero.
constexpr float levelFloor = 3.5264830524668625e-38f;
/// 1/127 as a float.
constexpr float velocityScale = 0.007874016f;
/// Added before truncating a scaled velocity: the float product lands just
/// below whole numbers (at unity 9 would become 8), never this far below.
constexpr float velocityRoundOff = 1e-4f;

/// The velocity of a note message at the strip's gain: truncated, so that a
/// velocity only rises above the product by float error; a note-on never
/// becomes a note-off (velocity 0) through scaling.
std::uint8_t scaledVelocity(std::uint8_t velocity, float gain, bool noteOn) noexcept
{
    const float product = static_cast<float>(velocity) * velocityScale * gain * 127.0f;
    const float limited = std::isfinite(product) ? std::clamp(product + velocityRoundOff, 0.0f, 127.0f) : 0.0f;
    const auto scaled = static_cast<std::uint8_t>(limited);
    return (noteOn && velocity > 0 && scaled == 0) ? 1 : scaled;
}

float smoothed(float old, double sum, int n)
{
    const double w = n / meterWindow;
    const auto level = static_cast<float>(old * (1.0 - w) + sum / meterWindow);
    return (level != 0.0f && std::abs(level) < levelFloor) ? 0.0f : level;
}

/// Eight floats; on a target without such registers the compiler splits them.
using lanes8 = float __attribute__((vector_size(32)));
using bits8 = std::int32_t __attribute__((vector_size(32)));

/// Adds the absolute values of `v` to `sum`, lane by lane. (Vectors pass by
/// reference: by value their calling convention would depend on the target.)
[[gnu::always_inline]] inline void addMagnitudes(lanes8& sum, const lanes8& v)
{
    bits8 b;
    std::memcpy(&b, &v, sizeof b);
    b &= 0x7fffffff;
    lanes8 m;
    std::memcpy(&m, &b, sizeof m);
    sum += m;
}

/// Lane i of the accumulator holds the samples i, i + 8, i + 16, ... summed in
/// that order; the lanes are folded as (i + i+4), then into a double in lane
/// order, and the tail is added in double precision.
[[gnu::always_inline]] inline double folded(const lanes8& sum)
{
    const float l0 = sum[0] + sum[4], l1 = sum[1] + sum[5], l2 = sum[2] + sum[6], l3 = sum[3] + sum[7];
    return static_cast<double>(l0) + l1 + l2 + l3;
}

/// Eight samples: scaled in place when the side scales, their magnitudes added to `sum`.
template <bool scale>
[[gnu::always_inline]] inline void addLanes(float* samples, float factor, lanes8& sum)
{
    lanes8 v;
    std::memcpy(&v, samples, sizeof v);
    if constexpr (scale)
    {
        v *= factor;
        std::memcpy(samples, &v, sizeof v);
    }
    addMagnitudes(sum, v);
}

/// The whole lanes of one or two channels, both sides in the same pass.
template <bool stereo, bool scaleLeft, bool scaleRight>
[[gnu::always_inline]] inline void lanePass(float* left, float leftFactor, lanes8& accLeft, float* right,
                                            float rightFactor, lanes8& accRight, int whole)
{
    for (int i = 0; i < whole; i += 8)
    {
        addLanes<scaleLeft>(left + i, leftFactor, accLeft);
        if constexpr (stereo)
            addLanes<scaleRight>(right + i, rightFactor, accRight);
    }
}

/// Scales up to two channels by their factors (a factor of exactly 1, 0 dB
/// centred, leaves a channel as it is) and sums each one's absolute values,
/// eight lanes at a time. Both channels share one pass, so that the two sums'
/// chains of additions run side by side. Processors with AVX2 take the eight
/// lanes in one register, others in two: the sums are the same to the bit.
/// Audio thread.
VYR_CPU_CLONES void scaleAndSum(float* left, float leftFactor, double& leftSum,
                    float* right, float rightFactor, double& rightSum,
                    int n)
{
    const bool scaleLeft = leftFactor != 1.0f;
    const bool scaleRight = right != nullptr && rightFactor != 1.0f;
    const int whole = n - n % 8;
    lanes8 accLeft {}, accRight {};
    if (right == nullptr)
    {
        if (scaleLeft)
            lanePass<false, true, false>(left, leftFactor, accLeft, right, rightFactor, accRight, whole);
        else
            lanePass<false, false, false>(left, leftFactor, accLeft, right, rightFactor, accRight, whole);
    }
    else if (scaleLeft && scaleRight)
        lanePass<true, true, true>(left, leftFactor, accLeft, right, rightFactor, accRight, whole);
    else if (scaleLeft)
        lanePass<true, true, false>(left, leftFactor, accLeft, right, rightFactor, accRight, whole);
    else if (scaleRight)
        lanePass<true, false, true>(left, leftFactor, accLeft, right, rightFactor, accRight, whole);
    else
        lanePass<true, false, false>(left, leftFactor, accLeft, right, rightFactor, accRight, whole);
    leftSum = folded(accLeft);
    rightSum = folded(accRight);
    for (int i = whole; i < n; ++i)
    {
        if (scaleLeft)
            left[i] *= leftFactor;
        leftSum += std::abs(left[i]);
        if (right != nullptr)
        {
            if (scaleRight)
                right[i] *= rightFactor;
            rightSum += std::abs(right[i]);
        }
    }
}

void zero(juce::AudioBuffer<float>& audio)
{
    if (!audio.hasBeenCleared())
        audio.clear();
}

/// One of the strip's four parameters, as the parameter list offers it.
class StripParameter final : public juce::AudioProcessorParameter
{
public:
    StripParameter(ChannelStripProcessor& strip, int index) : strip_(strip), index_(index) {}

    float getValue() const override { return strip_.parameter(index_); }
    void setValue(float value) override { strip_.setParameterValue(index_, value); }
    float getDefaultValue() const override
    {
        switch (index_)
        {
        case ChannelStripProcessor::power: return 1.0f;
        case ChannelStripProcessor::volumeParameter: return 50.0f / 70.0f;
        case ChannelStripProcessor::panParameter: return 0.5f;
        default: return 0.0f;
        }
    }
    juce::String getName(int) const override
    {
        static const char* const names[] = { "Power", "Volume", "Pan", "Solo" };
        return names[index_];
    }
    juce::String getLabel() const override { return {}; }
    juce::String getText(float value, int) const override
    {
        switch (index_)
        {
        case ChannelStripProcessor::power: return strip_.off.load() ? "Off" : "On";
        case ChannelStripProcessor::volumeParameter:
            if (value <= 0.0f)
                return "-infdB";
            return juce::String::formatted("%3.1fdB", 70.0 * value - 50.0);
        case ChannelStripProcessor::panParameter: return juce::String::formatted("%2.2f", strip_.pan.load());
        default: return strip_.parameter(ChannelStripProcessor::solo) != 0.0f ? "On" : "Off";
        }
    }
    float getValueForText(const juce::String& text) const override { return text.getFloatValue(); }

private:
    ChannelStripProcessor& strip_;
    int index_;
};

} // namespace

juce::AudioProcessor::BusesProperties ChannelStripProcessor::busesFor_(CableType type)
{
    BusesProperties buses;
    const int channels = audio_channels(type);
    if (channels > 0)
    {
        const auto set = juce::AudioChannelSet::canonicalChannelSet(channels);
        buses = buses.withInput("Input", set, true).withOutput("Output", set, true);
    }
    return buses;
}

ChannelStripProcessor::ChannelStripProcessor(CableType cableType, const Sequencer& sequencer)
    : PlainProcessor(busesFor_(cableType)), cableType(cableType), sequencer_(sequencer)
{
    for (int i = power; i <= solo; ++i)
        addParameter(new StripParameter(*this, i));
}

float ChannelStripProcessor::gainForVolume(float value) noexcept
{
    if (70.0f * value < 0.5f)
        return 0.0f;
    return static_cast<float>(std::pow(10.0, 3.5 * value - 2.5));
}

float ChannelStripProcessor::volumeForGain(float gain) noexcept
{
    if (gain == 0.0f)
        return 0.0f;
    return static_cast<float>((std::max(20.0 * std::log10(gain), -50.0) + 50.0) / 70.0);
}

bool ChannelStripProcessor::audible() const noexcept
{
    const Track* owner = track.load();
    if (owner == nullptr)
        return !off.load();
    const Application::Document* song = owner->document();
    const bool viewed = song != nullptr && song->attached.load();
    return viewed && (owner->solo.load() || (!sequencer_.anySolo.load() && !off.load()));
}

float ChannelStripProcessor::parameter(int index) const
{
    switch (index)
    {
    case power: return audible() ? 1.0f : 0.0f;
    case volumeParameter: return volumeForGain(volume.load());
    case panParameter: return pan.load();
    case solo:
    {
        const Track* owner = track.load();
        return owner != nullptr && owner->solo.load() ? 1.0f : 0.0f;
    }
    default: return 0.0f;
    }
}

void ChannelStripProcessor::setParameterValue(int index, float value)
{
    // Automation curves evaluate to NaN outside their segments; such a value
    // would silence the strip and be saved into the song as "nan".
    if (std::isnan(value))
        return;
    value = std::clamp(value, 0.0f, 1.0f);
    switch (index)
    {
    case power:
    {
        if (const Track* owner = track.load())
        {
            const Application::Document* song = owner->document();
            // While soloing decides what is heard, power is not switched.
            if (song == nullptr || !song->attached.load() || owner->solo.load() || sequencer_.anySolo.load())
                return;
        }
        off.exchange(value == 0.0f);
        return;
    }
    case volumeParameter: volume.exchange(gainForVolume(value)); return;
    case panParameter: pan.exchange(value); return;
    case solo:
        if (Track* owner = track.load())
            owner->solo.store(value != 0.0f);
        return;
    default: return;
    }
}

// audio thread
void ChannelStripProcessor::processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    const bool isAudible = audible();
    if (cableType == CableType::midi)
        processMidi_(audio, midi);
    else
        processAudio_(audio, midi, isAudible);
    const float v = volume.load();
    const float p = pan.load();
    lastVolume_ = std::isfinite(v) ? v : 0.0f;
    lastPan_ = std::isfinite(p) ? p : 0.0f;
    wasMuted_ = !isAudible;
}

// audio thread
void ChannelStripProcessor::processAudio_(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi, bool isAudible)
{
    const int n = audio.getNumSamples();
    const int channels = audio.getNumChannels();
    if (channels > 0 && n > 0 && !audio.hasBeenCleared())
    {
        if (isAudible && wasMuted_)
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    audio.getWritePointer(c)[i] *= static_cast<float>(i) / static_cast<float>(n);
        else if (!isAudible && !wasMuted_)
            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < n; ++i)
                    audio.getWritePointer(c)[i] *= 1.0f - static_cast<float>(i) / static_cast<float>(n);
        else if (!isAudible)
            audio.clear();
    }
    else if (!isAudible && wasMuted_)
        zero(audio);

    if (cableType == CableType::command)
        return;

    const double gain = volume.load();
    const double panning = pan.load();
    const double gainStep = (gain - lastVolume_) / std::max(n, 1);
    const double panStep = (panning - lastPan_) / std::max(n, 1);
    double sumLeft = 0.0;
    double sumRight = 0.0;
    // A steady volume and pan, the common case, is one multiplication per
    // channel; a changing one is ramped sample by sample.
    const bool steady = gainStep == 0.0 && panStep == 0.0;
    if (cableType == CableType::mono && channels >= 1)
    {
        audio.setNotClear();
        float* samples = audio.getWritePointer(0);
        if (!steady)
            for (int i = 0; i < n; ++i)
                samples[i] = static_cast<float>(samples[i] * (lastVolume_ + i * gainStep));
        scaleAndSum(samples, steady ? static_cast<float>(gain) : 1.0f, sumLeft, nullptr, 1.0f, sumRight, n);
    }
    else if (cableType == CableType::stereo && channels >= 2)
    {
        audio.setNotClear();
        float* left = audio.getWritePointer(0);
        float* right = audio.getWritePointer(1);
        if (!steady)
            for (int i = 0; i < n; ++i)
            {
                const double g = lastVolume_ + i * gainStep;
                const double p = lastPan_ + i * panStep;
                left[i] = static_cast<float>(left[i] * 2.0 * g * (1.0 - p));
                right[i] = static_cast<float>(right[i] * 2.0 * g * p);
            }
        scaleAndSum(left, steady ? static_cast<float>(2.0 * gain * (1.0 - panning)) : 1.0f, sumLeft, right,
                    steady ? static_cast<float>(2.0 * gain * panning) : 1.0f, sumRight, n);
    }

    if (std::isfinite(sumLeft + sumRight))
    {
        if (cableType == CableType::mono)
        {
            const float level = smoothed(levelLeft.load(), sumLeft, n);
            levelLeft.exchange(level);
            levelRight.exchange(level);
        }
        else
        {
            levelLeft.exchange(smoothed(levelLeft.load(), sumLeft, n));
            levelRight.exchange(smoothed(levelRight.load(), sumRight, n));
        }
    }
    else
        zero(audio); // a NaN or an infinity would poison everything downstream
    midi.clear();
}

// audio thread
void ChannelStripProcessor::processMidi_(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi)
{
    zero(audio);
    midiScratch_.clear();
    const float gain = volume.load();
    for (const auto metadata : midi)
    {
        const std::uint8_t* data = metadata.data;
        const int size = metadata.numBytes;
        const int status = size > 0 ? (data[0] & 0xF0) : 0;
        const bool isNote = size >= 3 && (status == 0x90 || status == 0x80);
        if (!isNote)
        {
            midiScratch_.addEvent(data, size, metadata.samplePosition);
            continue;
        }
        const std::uint8_t scaled[3] = { data[0], data[1], scaledVelocity(data[2], gain, status == 0x90) };
        levelLeft.exchange(0.0f);
        levelRight.exchange(0.0f);
        midiScratch_.addEvent(scaled, 3, metadata.samplePosition);
    }
    midi.clear();
    for (const auto metadata : midiScratch_)
        if (metadata.samplePosition >= 0)
            midi.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
}

} // namespace Audio
