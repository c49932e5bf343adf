#include "model/thumbnail_processor.h"

#include "model/stereo_buffer.h"

#include <algorithm>

namespace Audio {

namespace {

constexpr float largest = 3.4028235e38f;

/// A level of 0 to 255 for a magnitude of 0.0 to 1.0; anything else, NaN included, is held inside.
unsigned char level(float magnitude) noexcept
{
    const float held = magnitude > 0.0f ? (magnitude < 1.0f ? magnitude : 1.0f) : 0.0f;
    return static_cast<unsigned char>(static_cast<int>(held * 255.0f));
}

} // namespace

ThumbnailProcessor::ThumbnailProcessor(MinMaxThumbnail* minMax, RmsThumbnail* rms)
    : ring_(ringSize, 0.0f), minMax_(minMax), rms_(rms)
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
    int done = 0;
    while (done < n)
    {
        // Pieces never overwrite unread samples, so that no sample is lost
        // and entries stay aligned with the audio.
        const int room = ringSize - static_cast<int>(available_);
        const int piece = std::min(n - done, room);
        for (int i = 0; i < piece; ++i)
        {
            ring_[static_cast<std::size_t>(writePosition_)] = (left[done + i] + right[done + i]) * 0.5f;
            writePosition_ = (writePosition_ + 1) % ringSize;
        }
        available_ += piece;
        added += piece;
        done += piece;
        drain_();
    }
}

void ThumbnailProcessor::drain_() noexcept
{
    const std::size_t levelCount = minMax_ != nullptr ? minMax_->levels.size() : 0;
    int consumed = 0;
    while (available_ >= MinMaxThumbnail::samplesPerEntry)
    {
        float lo = largest;
        float hi = -largest;
        for (int i = 0; i < MinMaxThumbnail::samplesPerEntry; ++i)
        {
            const float x = ring_[static_cast<std::size_t>((readPosition_ + i) % ringSize)];
            if (x < lo)
                lo = x;
            if (x > hi)
                hi = x;
        }
        if (levelCount > 0)
        {
            auto& levels = minMax_->levels;
            if (levels[0].push_back(MinMax { level(-lo), level(hi) }))
                for (std::size_t k = 1; k < levelCount; ++k)
                {
                    const auto& below = levels[k - 1];
                    const std::size_t n = below.size();
                    if (n % 2 != 0)
                        break;
                    const MinMax& a = below[n - 2];
                    const MinMax& b = below[n - 1];
                    if (!levels[k].push_back(MinMax { std::max(a.first, b.first), std::max(a.second, b.second) }))
                        break;
                }
        }
        readPosition_ = (readPosition_ + MinMaxThumbnail::samplesPerEntry) % ringSize;
        available_ -= MinMaxThumbnail::samplesPerEntry;
        consumed += MinMaxThumbnail::samplesPerEntry;
    }
    if (minMax_ != nullptr && consumed > 0)
        minMax_->samples.fetch_add(consumed);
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
