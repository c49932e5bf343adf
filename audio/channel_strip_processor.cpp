#include "audio/channel_strip_processor.h"

#include "application/document.h"
#include "audio/sequencer.h"
#include "audio/track.h"

#include <algorithm>
#include <cmath>

#include <immintrin.h>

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

/// The sum of the absolute values, eight lanes at a time.
double absoluteSum(const float* samples, int n)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 low = _mm_setzero_ps();
    __m128 high = _mm_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        low = _mm_add_ps(low, _mm_and_ps(_mm_loadu_ps(samples + i), magnitude));
        high = _mm_add_ps(high, _mm_and_ps(_mm_loadu_ps(samples + i + 4), magnitude));
    }
    float partial[4];
    _mm_storeu_ps(partial, _mm_add_ps(low, high));
    double sum = static_cast<double>(partial[0]) + partial[1] + partial[2] + partial[3];
    for (; i < n; ++i)
        sum += std::abs(samples[i]);
    return sum;
}

/// Scales a block; a factor of exactly 1 (0 dB, centred) leaves it as it is.
void scale(float* samples, float factor, int n)
{
    if (factor != 1.0f)
        juce::FloatVectorOperations::multiply(samples, factor, n);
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
        if (steady)
            scale(samples, static_cast<float>(gain), n);
        else
            for (int i = 0; i < n; ++i)
                samples[i] = static_cast<float>(samples[i] * (lastVolume_ + i * gainStep));
        sumLeft = absoluteSum(samples, n);
    }
    else if (cableType == CableType::stereo && channels >= 2)
    {
        audio.setNotClear();
        float* left = audio.getWritePointer(0);
        float* right = audio.getWritePointer(1);
        if (steady)
        {
            scale(left, static_cast<float>(2.0 * gain * (1.0 - panning)), n);
            scale(right, static_cast<float>(2.0 * gain * panning), n);
        }
        else
            for (int i = 0; i < n; ++i)
            {
                const double g = lastVolume_ + i * gainStep;
                const double p = lastPan_ + i * panStep;
                left[i] = static_cast<float>(left[i] * 2.0 * g * (1.0 - p));
                right[i] = static_cast<float>(right[i] * 2.0 * g * p);
            }
        sumLeft = absoluteSum(left, n);
        sumRight = absoluteSum(right, n);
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
