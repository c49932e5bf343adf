#include "audio/simple_loop_player.h"

#include "model/stereo_buffer.h"

#include <algorithm>
#include <cstdlib>

namespace Audio {

namespace {

void silence(juce::AudioBuffer<float>& out, int start, int n)
{
    if (n > 0 && !out.hasBeenCleared())
        for (int c = 0; c < out.getNumChannels(); ++c)
            juce::FloatVectorOperations::clear(out.getWritePointer(c, start), n);
}

} // namespace

SimpleLoopPlayer::SimpleLoopPlayer(int maxBlock) : scratch_(2, maxBlock) {}

void SimpleLoopPlayer::resize(int maxBlock)
{
    scratch_.setSize(2, std::max(maxBlock, scratch_.getNumSamples()));
}

// audio thread
void SimpleLoopPlayer::set(std::shared_ptr<StereoBuffer> buffer, double, qv::interval<int> samples, int fadeLength,
                           std::int64_t position, bool, bool looped)
{
    buffer_ = std::move(buffer);
    fadeLength_ = std::abs(fadeLength);
    samples_ = samples;
    looped_ = looped;
    position_ = position;
}

// audio thread
void SimpleLoopPlayer::processFullVolumePart(int dst, juce::AudioBuffer<float>& out, const Part& part) const
{
    const std::int64_t written = buffer_ != nullptr ? buffer_->frames.load(std::memory_order_acquire) : 0;
    const std::int64_t from = std::max<std::int64_t>(part.begin, 0);
    const std::int64_t to = std::min(part.end, written);
    // Frames before the first and at or after the last written one are silent.
    silence(out, dst, static_cast<int>(std::min(from, part.end) - part.begin));
    if (from < to)
        buffer_->copyTo(static_cast<int>(from), out, dst + static_cast<int>(from - part.begin), static_cast<int>(to - from));
    const std::int64_t tail = std::max(from, to);
    silence(out, dst + static_cast<int>(tail - part.begin), static_cast<int>(part.end - tail));
}

// audio thread
void SimpleLoopPlayer::processBlock(int start, juce::AudioBuffer<float>& out, int n, double, int)
{
    if (n <= 0)
        return;
    std::int64_t p = position_;
    const std::int64_t end = p + n;
    if (p < 0)
    {
        const int lead = static_cast<int>(std::min<std::int64_t>(-p, n));
        silence(out, start, lead);
        start += lead;
        p = 0;
    }
    position_ = end;
    if (p >= end)
        return;
    if (buffer_ == nullptr)
        silence(out, start, static_cast<int>(end - p));
    else if (end <= samples_.end - fadeLength_)
        processFullVolumePart(start, out, { p, end });
    else if (!looped_)
        playOnce_(start, out, p, end);
    else
        playLooped_(start, out, p, end);
}

// audio thread
void SimpleLoopPlayer::playOnce_(int start, juce::AudioBuffer<float>& out, std::int64_t p, std::int64_t end)
{
    const std::int64_t written = buffer_->frames.load(std::memory_order_acquire);
    const std::int64_t fadeStart = samples_.end - fadeLength_;
    const std::int64_t bodyEnd = samples_.end;
    const std::int64_t lim = std::min(written, end);
    std::int64_t x = p;
    if (x < lim)
    {
        const std::int64_t full = std::min(lim, fadeStart);
        if (x < full)
        {
            processFullVolumePart(start, out, { x, full });
            x = full;
        }
        const std::int64_t fadeEnd = std::min(lim, bodyEnd);
        if (x < fadeEnd)
        {
            const int dst = start + static_cast<int>(x - p);
            processFullVolumePart(dst, out, { x, fadeEnd });
            const auto gain = [&](std::int64_t at) {
                return 1.0f - static_cast<float>(at - fadeStart) / static_cast<float>(std::max(fadeLength_, 1));
            };
            apply_gain_ramp(out, dst, static_cast<int>(fadeEnd - x), gain(x), gain(fadeEnd));
            x = fadeEnd;
        }
    }
    silence(out, start + static_cast<int>(x - p), static_cast<int>(end - x));
}

// audio thread
void SimpleLoopPlayer::playLooped_(int start, juce::AudioBuffer<float>& out, std::int64_t p, std::int64_t end)
{
    const std::int64_t fadeStart = samples_.end - fadeLength_;
    const std::int64_t loopStart = samples_.begin + fadeLength_;
    const std::int64_t length = std::abs(static_cast<std::int64_t>(samples_.end) - samples_.begin);
    if (length == 0)
    {
        silence(out, start, static_cast<int>(end - p));
        return;
    }
    // Remainders truncate toward zero: before loopStart on the first pass a
    // position plays as it is.
    const std::int64_t p0 = (p - loopStart) % length + loopStart;
    const std::int64_t r = (end - loopStart) % length;
    const std::int64_t p1 = r + loopStart;
    const std::int64_t crossfadeEnd = samples_.end + fadeLength_;

    std::array<Part, 4> parts;
    std::size_t count = 0;
    const auto split = [&](std::int64_t from, std::int64_t to) {
        if (from < fadeStart && fadeStart < to)
        {
            parts[count++] = { from, fadeStart };
            parts[count++] = { fadeStart, to };
        }
        else if (from < to)
            parts[count++] = { from, to };
    };
    if (p0 < p1)
        split(p0, p1);
    else
    {
        split(p0, crossfadeEnd);
        if (r > 0)
            split(loopStart, p1);
    }

    int dst = start;
    for (std::size_t i = 0; i < count; ++i)
    {
        const Part& part = parts[i];
        if (part.begin < fadeStart)
            processFullVolumePart(dst, out, part);
        else
            crossfadePart_(dst, out, part);
        dst += static_cast<int>(part.end - part.begin);
    }
}

// audio thread
void SimpleLoopPlayer::crossfadePart_(int dst, juce::AudioBuffer<float>& out, const Part& part)
{
    const std::int64_t fadeStart = samples_.end - fadeLength_;
    const std::int64_t length = std::abs(static_cast<std::int64_t>(samples_.end) - samples_.begin);
    const float width = static_cast<float>(std::max(2 * fadeLength_, 1));
    const auto a = [&](std::int64_t x) { return static_cast<float>(x - fadeStart) / width; };
    const int n = static_cast<int>(part.end - part.begin);
    processFullVolumePart(dst, out, part);
    apply_gain_ramp(out, dst, n, 1.0f - a(part.begin), 1.0f - a(part.end));
    // The head goes through the scratch buffer a piece at a time: a part may be longer than it.
    const int room = scratch_.getNumSamples();
    for (std::int64_t from = part.begin; from < part.end; from += room)
    {
        const std::int64_t to = std::min<std::int64_t>(from + room, part.end);
        const int k = static_cast<int>(to - from);
        processFullVolumePart(0, scratch_, { from - length, to - length });
        apply_gain_ramp(scratch_, 0, k, a(from), a(to));
        add_stereo(out, dst + static_cast<int>(from - part.begin), scratch_, k);
    }
}

} // namespace Audio
