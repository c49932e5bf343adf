#include "audio/denormal_offset.h"

#include <cstdint>
#include <cstring>

namespace Audio {

namespace {

using floats = float __attribute__((vector_size(32)));
using lanes = std::int32_t __attribute__((vector_size(32)));

/// Even lanes take the sum, odd lanes keep the sample.
constexpr lanes evenLanes { -1, 0, -1, 0, -1, 0, -1, 0 };
constexpr floats offset { denormalOffset, 0.0f, denormalOffset, 0.0f, denormalOffset, 0.0f, denormalOffset, 0.0f };

/// Eight samples at a time: the sum taken in the even lanes and the odd
/// lanes' bits kept, never an addition of zero to them, which would turn -0
/// into +0 and flush denormals.
void addToEvenSamplesByMasks(float* samples, int limit)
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

#if defined(__x86_64__)
/// The same with AVX2, where the blend is one instruction. (The compiler
/// turns a constant blend into shuffles through the stack for plain SSE2,
/// hence the masks there.)
[[gnu::target("avx2")]] void addToEvenSamplesByBlend(float* samples, int limit)
{
    int i = 0;
    for (; i + 8 <= limit; i += 8)
    {
        floats v;
        std::memcpy(&v, samples + i, sizeof v);
        const floats sum = v + offset;
        const floats blended = __builtin_shufflevector(sum, v, 0, 9, 2, 11, 4, 13, 6, 15);
        std::memcpy(samples + i, &blended, sizeof blended);
    }
    for (; i < limit; i += 2)
        samples[i] += denormalOffset;
}

const bool hasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();

void addToEvenSamples(float* samples, int limit)
{
    if (hasAvx2)
        addToEvenSamplesByBlend(samples, limit);
    else
        addToEvenSamplesByMasks(samples, limit);
}
#else
void addToEvenSamples(float* samples, int limit)
{
    addToEvenSamplesByMasks(samples, limit);
}
#endif

} // namespace

// audio thread
void addDenormalOffset(juce::AudioBuffer<float>& buffer, int n)
{
    const int limit = 16 * (n / 32);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        addToEvenSamples(buffer.getWritePointer(c), limit);
}

} // namespace Audio
