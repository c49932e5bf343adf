#include "audio/denormal_offset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

float fromBits(std::uint32_t b)
{
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

// The offset as a plain loop adds it: what the vector form must equal bit for bit.
void reference(juce::AudioBuffer<float>& buffer, int n)
{
    const int limit = 16 * (n / 32);
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < limit; i += 2)
            buffer.getWritePointer(c)[i] += Audio::denormalOffset;
}

TEST(DenormalOffset, MatchesThePlainLoopBitForBitAndLeavesOddSamplesUntouched)
{
    // The audio thread runs with denormals flushed; so does this check.
    juce::ScopedNoDenormals noDenormals;
    const float specials[] = { -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(), -1.0e-39f,
                               std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(),
                               fromBits(0x7fa00000u) /* signalling NaN */, 1.0f, -0.5f };
    std::mt19937 random(7);
    std::uniform_int_distribution<std::uint32_t> anyBits;
    for (const int n : { 0, 31, 32, 33, 64, 100, 256, 1023 })
    {
        juce::AudioBuffer<float> vectorised(2, std::max(n, 1)), plain(2, std::max(n, 1));
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                const float v = (i % 3 == 0) ? specials[(i / 3 + c) % std::size(specials)] : fromBits(anyBits(random));
                vectorised.setSample(c, i, v);
                plain.setSample(c, i, v);
            }
        const juce::AudioBuffer<float> before(vectorised);
        Audio::addDenormalOffset(vectorised, n);
        reference(plain, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
            {
                ASSERT_EQ(bits(vectorised.getSample(c, i)), bits(plain.getSample(c, i))) << "n " << n << " at " << i;
                if (i % 2 == 1 || i >= 16 * (n / 32))
                    ASSERT_EQ(bits(vectorised.getSample(c, i)), bits(before.getSample(c, i))) << "n " << n << " at " << i;
            }
    }
}

} // namespace
