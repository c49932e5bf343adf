#include "audio/loop_player.h"

namespace Audio {

// audio thread
void apply_gain_ramp(juce::AudioBuffer<float>& buffer, int start, int count, float g0, float g1)
{
    if (count <= 0 || buffer.hasBeenCleared() || (g0 == 1.0f && g1 == 1.0f))
        return;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        if (g0 == 0.0f && g1 == 0.0f)
            juce::FloatVectorOperations::clear(buffer.getWritePointer(c, start), count);
        else if (g0 == g1)
            juce::FloatVectorOperations::multiply(buffer.getWritePointer(c, start), g0, count);
        else
        {
            float* samples = buffer.getWritePointer(c, start);
            const float step = (g1 - g0) / static_cast<float>(count);
            float gain = g0;
            for (int i = 0; i < count; ++i, gain += step)
                samples[i] *= gain;
        }
    }
}

// audio thread
void add_stereo(juce::AudioBuffer<float>& dest, int destStart, const juce::AudioBuffer<float>& source, int n)
{
    if (n <= 0 || source.hasBeenCleared())
        return;
    const bool copy = dest.hasBeenCleared();
    for (int c = 0; c < 2; ++c)
    {
        float* to = dest.getWritePointer(c, destStart);
        if (copy)
            juce::FloatVectorOperations::copy(to, source.getReadPointer(c), n);
        else
            juce::FloatVectorOperations::add(to, source.getReadPointer(c), n);
    }
}

} // namespace Audio
