#include "model/stereo_mixdown.h"

#include <sndfile.h>

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Audio {

namespace {

constexpr float minus3dB = 0.70710678f;

struct Weights
{
    float left;
    float right;
};

Weights weightsOf(int position)
{
    switch (position)
    {
    case SF_CHANNEL_MAP_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT:
    case SF_CHANNEL_MAP_FRONT_LEFT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_LEFT:
        return { 1.0f, 0.0f };
    case SF_CHANNEL_MAP_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT:
    case SF_CHANNEL_MAP_FRONT_RIGHT_OF_CENTER:
    case SF_CHANNEL_MAP_TOP_FRONT_RIGHT:
        return { 0.0f, 1.0f };
    case SF_CHANNEL_MAP_REAR_LEFT:
    case SF_CHANNEL_MAP_SIDE_LEFT:
    case SF_CHANNEL_MAP_TOP_REAR_LEFT:
        return { minus3dB, 0.0f };
    case SF_CHANNEL_MAP_REAR_RIGHT:
    case SF_CHANNEL_MAP_SIDE_RIGHT:
    case SF_CHANNEL_MAP_TOP_REAR_RIGHT:
        return { 0.0f, minus3dB };
    case SF_CHANNEL_MAP_LFE:
        return { 0.0f, 0.0f };
    default: // centres, mono and positions without a side
        return { minus3dB, minus3dB };
    }
}

/// The channel order WAV and FLAC files use when they name none.
std::vector<int> usualOrder(int channels)
{
    constexpr int FL = SF_CHANNEL_MAP_FRONT_LEFT, FR = SF_CHANNEL_MAP_FRONT_RIGHT, FC = SF_CHANNEL_MAP_FRONT_CENTER,
                  LFE = SF_CHANNEL_MAP_LFE, RL = SF_CHANNEL_MAP_REAR_LEFT, RR = SF_CHANNEL_MAP_REAR_RIGHT,
                  RC = SF_CHANNEL_MAP_REAR_CENTER, SL = SF_CHANNEL_MAP_SIDE_LEFT, SR = SF_CHANNEL_MAP_SIDE_RIGHT;
    switch (channels)
    {
    case 3: return { FL, FR, FC };
    case 4: return { FL, FR, RL, RR };
    case 5: return { FL, FR, FC, RL, RR };
    case 6: return { FL, FR, FC, LFE, RL, RR };
    case 7: return { FL, FR, FC, LFE, RC, SL, SR };
    case 8: return { FL, FR, FC, LFE, RL, RR, SL, SR };
    default:
    {
        std::vector<int> order(static_cast<std::size_t>(std::max(channels, 0)));
        for (std::size_t c = 0; c < order.size(); ++c)
            order[c] = c % 2 == 0 ? FL : FR;
        return order;
    }
    }
}

} // namespace

StereoMixdown::StereoMixdown(int channels, const std::vector<int>& positions)
{
    const int n = std::max(channels, 0);
    toLeft_.assign(static_cast<std::size_t>(n), 0.0f);
    toRight_.assign(static_cast<std::size_t>(n), 0.0f);
    if (n == 1)
    {
        toLeft_[0] = toRight_[0] = 1.0f;
        return;
    }
    if (n == 2)
    {
        toLeft_[0] = toRight_[1] = 1.0f;
        return;
    }
    const auto order = static_cast<int>(positions.size()) == n ? positions : usualOrder(n);
    float leftSum = 0.0f;
    float rightSum = 0.0f;
    for (int c = 0; c < n; ++c)
    {
        const auto w = weightsOf(order[static_cast<std::size_t>(c)]);
        toLeft_[static_cast<std::size_t>(c)] = w.left;
        toRight_[static_cast<std::size_t>(c)] = w.right;
        leftSum += w.left;
        rightSum += w.right;
    }
    for (int c = 0; c < n; ++c)
    {
        if (leftSum > 0.0f)
            toLeft_[static_cast<std::size_t>(c)] /= leftSum;
        if (rightSum > 0.0f)
            toRight_[static_cast<std::size_t>(c)] /= rightSum;
    }
}

void StereoMixdown::fold(const float* interleaved, int frames, float* left, float* right) const noexcept
{
    const std::size_t n = toLeft_.size();
    if (n == 2)
    {
        int f = 0;
#if defined(__SSE2__)
        for (; f + 4 <= frames; f += 4)
        {
            const __m128 a = _mm_loadu_ps(interleaved + 2 * f);
            const __m128 b = _mm_loadu_ps(interleaved + 2 * f + 4);
            _mm_storeu_ps(left + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            _mm_storeu_ps(right + f, _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
        }
#endif
        for (; f < frames; ++f)
        {
            left[f] = interleaved[2 * f];
            right[f] = interleaved[2 * f + 1];
        }
        return;
    }
    if (n == 1)
    {
        std::copy(interleaved, interleaved + frames, left);
        std::copy(interleaved, interleaved + frames, right);
        return;
    }
    for (int f = 0; f < frames; ++f)
    {
        const float* frame = interleaved + static_cast<std::size_t>(f) * n;
        float l = 0.0f;
        float r = 0.0f;
        for (std::size_t c = 0; c < n; ++c)
        {
            l += toLeft_[c] * frame[c];
            r += toRight_[c] * frame[c];
        }
        left[f] = l;
        right[f] = r;
    }
}

void StereoMixdown::fold(const float* const* planar, int frames, float* left, float* right) const noexcept
{
    const std::size_t n = toLeft_.size();
    for (int f = 0; f < frames; ++f)
    {
        float l = 0.0f;
        float r = 0.0f;
        for (std::size_t c = 0; c < n; ++c)
        {
            l += toLeft_[c] * planar[c][f];
            r += toRight_[c] * planar[c][f];
        }
        left[f] = l;
        right[f] = r;
    }
}

} // namespace Audio
