#include "model/thumbnail_processor.h"

#include "model/stereo_buffer.h"

#include <algorithm>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace Audio {

namespace {

constexpr float largest = 3.4028235e38f;

inline float mono(float left, float right) noexcept
{
    return (left + right) * 0.5f;
}

/// A level of 0 to 255 for a magnitude of 0.0 to 1.0; anything else, NaN included, is held inside.
unsigned char level(float magnitude) noexcept
{
    const float held = magnitude > 0.0f ? (magnitude < 1.0f ? magnitude : 1.0f) : 0.0f;
    return static_cast<unsigned char>(static_cast<int>(held * 255.0f));
}

/// The entry of a group of 8 frames: how far its mono samples went below
/// and above zero, NaN left out.
inline MinMax groupEntry(const float* left, const float* right) noexcept
{
#if defined(__SSE2__)
    // min(x, m) and max(x, m) keep m when x is not a number, as the scalar rule does.
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 a = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(left), _mm_loadu_ps(right)), half);
    const __m128 b = _mm_mul_ps(_mm_add_ps(_mm_loadu_ps(left + 4), _mm_loadu_ps(right + 4)), half);
    const __m128 lo = _mm_min_ps(b, _mm_min_ps(a, _mm_set1_ps(largest)));
    const __m128 hi = _mm_max_ps(b, _mm_max_ps(a, _mm_set1_ps(-largest)));
    const __m128 below = _mm_sub_ps(_mm_setzero_ps(), lo);
    // Lane 0 gathers the largest "below", lane 1 the largest "above".
    const __m128 pairs = _mm_max_ps(_mm_unpacklo_ps(below, hi), _mm_unpackhi_ps(below, hi));
    const __m128 both = _mm_max_ps(pairs, _mm_movehl_ps(pairs, pairs));
    const __m128 held = _mm_min_ps(_mm_max_ps(both, _mm_setzero_ps()), _mm_set1_ps(1.0f));
    const __m128i levels = _mm_cvttps_epi32(_mm_mul_ps(held, _mm_set1_ps(255.0f)));
    return { static_cast<unsigned char>(_mm_cvtsi128_si32(levels)),
             static_cast<unsigned char>(_mm_cvtsi128_si32(_mm_srli_si128(levels, 4))) };
#else
    float lo = largest;
    float hi = -largest;
    for (int k = 0; k < MinMaxThumbnail::samplesPerEntry; ++k)
    {
        const float x = mono(left[k], right[k]);
        lo = x < lo ? x : lo;
        hi = x > hi ? x : hi;
    }
    return { level(-lo), level(hi) };
#endif
}

} // namespace

ThumbnailProcessor::ThumbnailProcessor(MinMaxThumbnail* minMax, RmsThumbnail* rms)
    : ring_(ringSize, 0.0f), scratch_(pieceFrames / MinMaxThumbnail::samplesPerEntry + 1),
      above_(scratch_.size()), minMax_(minMax), rms_(rms)
{
}

void ThumbnailProcessor::addBlock(const juce::AudioBuffer<float>& block, int n) noexcept
{
    if (n <= 0 || block.getNumChannels() == 0)
        return;
    n = std::min(n, block.getNumSamples());
    const float* left = block.getReadPointer(0);
    const float* right = block.getNumChannels() > 1 ? block.getReadPointer(1) : left;
    addBlock(left, right, n);
}

void ThumbnailProcessor::addBlock(const float* left, const float* right, int n) noexcept
{
    constexpr int group = MinMaxThumbnail::samplesPerEntry;
    int i = 0;
    // A group begun by the previous block is completed through the ring.
    if (available_ > 0)
    {
        while (i < n && available_ < group)
            write_(mono(left[i], right[i])), ++i;
        drain_();
    }
    while (i + group <= n)
    {
        // Whole groups straight from the block, a piece at a time.
        const int end = i + std::min(n - i, pieceFrames) / group * group;
        std::size_t entries = 0;
        for (; i < end; i += group)
            scratch_[entries++] = groupEntry(left + i, right + i);
        emit_(entries);
    }
    // What is left of a group waits in the ring for the next block.
    for (; i < n; ++i)
        write_(mono(left[i], right[i]));
    added += n;
}

void ThumbnailProcessor::write_(float sample) noexcept
{
    // Full, the ring overwrites its oldest unread sample; with the blocks
    // handled above it never holds more than a group.
    ring_[static_cast<std::size_t>(writePosition_)] = sample;
    writePosition_ = (writePosition_ + 1) % ringSize;
    if (available_ == ringSize)
        readPosition_ = (readPosition_ + 1) % ringSize;
    else
        ++available_;
}

void ThumbnailProcessor::emit_(std::size_t entries) noexcept
{
    if (minMax_ == nullptr || entries == 0)
        return;
    minMax_->samples.fetch_add(static_cast<int>(entries) * MinMaxThumbnail::samplesPerEntry);
    auto& levels = minMax_->levels;
    MinMax* current = scratch_.data();
    MinMax* next = above_.data();
    for (std::size_t k = 0; k < levels.size() && entries > 0; ++k)
    {
        auto& level = levels[k];
        const bool odd = level.written() % 2 != 0;
        const MinMax previous = level.lastWritten();
        const std::size_t appended = level.append(current, entries);
        // Every time this level's count becomes even, the level above gets
        // the maxima of its last two entries.
        const auto merged = [](const MinMax& a, const MinMax& b) {
            return MinMax { std::max(a.first, b.first), std::max(a.second, b.second) };
        };
        std::size_t parents = 0;
        std::size_t j = 0;
        if (odd && appended > 0)
            next[parents++] = merged(previous, current[j++]);
        for (; j + 1 < appended; j += 2)
            next[parents++] = merged(current[j], current[j + 1]);
        std::swap(current, next);
        entries = parents;
    }
}

void ThumbnailProcessor::drain_() noexcept
{
    constexpr int group = MinMaxThumbnail::samplesPerEntry;
    while (available_ >= group)
    {
    std::size_t entries = 0;
    while (available_ >= group && entries < scratch_.size())
    {
        float lo = largest;
        float hi = -largest;
        for (int k = 0; k < group; ++k)
        {
            const float x = ring_[static_cast<std::size_t>((readPosition_ + k) % ringSize)];
            lo = x < lo ? x : lo;
            hi = x > hi ? x : hi;
        }
        scratch_[entries++] = MinMax { level(-lo), level(hi) };
        readPosition_ = (readPosition_ + group) % ringSize;
        available_ -= group;
    }
    emit_(entries);
    }
}

void ThumbnailProcessor::retarget(MinMaxThumbnail* minMax, RmsThumbnail* rms) noexcept
{
    drain_();
    minMax_ = minMax;
    rms_ = rms;
    added = 0;
}

void ThumbnailProcessor::finish() noexcept
{
    drain_();
    added = 0;
}

void build_thumbnails(const StereoBuffer& buffer, MinMaxThumbnail& minMax, RmsThumbnail& rms)
{
    ThumbnailProcessor processor(&minMax, &rms);
    const int frames = buffer.frames.load();
    for (int start = 0, slot = 0; start < frames && slot < StereoBuffer::slotCount; start += StereoBuffer::chunkFrames, ++slot)
    {
        const Chunk* chunk = buffer.chunks[static_cast<std::size_t>(slot)];
        if (chunk == nullptr)
            break;
        processor.addBlock((*chunk)[0].data(), (*chunk)[1].data(), std::min(StereoBuffer::chunkFrames, frames - start));
    }
}

} // namespace Audio
