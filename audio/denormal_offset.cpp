#include "audio/denormal_offset.h"

#include "audio/cpu_clones.h"

#include <cstdint>
#include <cstring>

namespace Audio {

namespace {

using floats = float __attribute__((vector_size(32)));
using lanes = std::int32_t __attribute__((vector_size(32)));

/// Even lanes take the sum, odd lanes keep the sample.
constexpr lanes evenLanes { -1, 0, -1, 0, -1, 0, -1, 0 };
constexpr floats offset { denormalOffset, 0.0f, denormalOffset, 0.0f, denormalOffset, 0.0f, denormalOffset, 0.0f };

/// Processors with AVX2 take eight samples in one register, others four at a
/// time: each sample's result is the same either way.
VYR_CPU_CLONES void addToEvenSamples(float* samples, int limit)
{
    int i = 0;
    for (; i + 8 <= limit; i += 8)
    {
        floats v;
        std::memcpy(&v, samples + i, sizeof v);
        const floats sum = v + offset;
        lanes bits, sumBits;
        std::memcpy(&bits, &v, sizeof bits);
        std::memcpy(&sumBits, &sum, sizeof sumBits);
        const lanes blended = (sumBits & evenLanes) | (bits & ~evenLanes);
        std::memcpy(samples + i, &blended, sizeof blended);
    }
    for (; i < limit; i += 2)
        samples[i] += denormalOffset;
}

} // namespace

// audio thread
void addDenormalOffset(juce::AudioBuffer<float>& buffer, int n)
{
    const int limit = 16 * (n / 32);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        addToEvenSamples(buffer.getWritePointer(c), limit);
}

} // namespace Audio
