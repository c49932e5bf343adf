#include "audio/rubberband_loop_player.h"

#include "model/stereo_buffer.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Audio {

namespace {

constexpr double unitSpeed = 1e-6;

} // namespace

RubberbandLoopPlayer::RubberbandLoopPlayer(int maxBlock)
    : ResampleLoopPlayer(maxBlock),
      stretchers_(StretcherReserve::take()),
      stretcher_(stretchers_.stereo.get())
{
}

RubberbandLoopPlayer::~RubberbandLoopPlayer() = default;

void RubberbandLoopPlayer::resize(int maxBlock)
{
    ResampleLoopPlayer::resize(maxBlock);
}

// audio thread
void RubberbandLoopPlayer::set(std::shared_ptr<StereoBuffer> buffer, double rate, qv::interval<int> samples,
                               int fadeLength, std::int64_t position, bool stretch, bool looped)
{
    const bool mono = buffer != nullptr && buffer->channelsIdentical();
    ResampleLoopPlayer::set(std::move(buffer), rate, samples, fadeLength, position, false, looped);
    stretch_ = stretch;
    use_(mono);
}

// audio thread
void RubberbandLoopPlayer::use_(bool mono)
{
    mono_ = mono;
    stretcher_ = mono ? stretchers_.mono.get() : stretchers_.stereo.get();
    stretcher_->reset();
    stretcher_->setTimeRatio(timeRatio_);
    stretcher_->setPitchScale(pitchScale_);
    primed_ = false;
    toDrop_ = 0;
}

// audio thread
void RubberbandLoopPlayer::processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones)
{
    stretched_ = stretch_ && speed > 0.0 && std::isfinite(speed) && (semitones != 0 || std::abs(speed - 1.0) > unitSpeed);
    if (stretched_)
        stretchBlock_(out, n, speed, semitones);
    else
        ResampleLoopPlayer::processBlock(start, out, n, speed, semitones);
}

// audio thread
void RubberbandLoopPlayer::feed_(double speed, int semitones)
{
    if (resampling_())
        resample_(0, chunk_, chunkFrames);
    else
        source_.processBlock(0, chunk_, chunkFrames, speed, semitones);
    // A take written since it was set may no longer be the same on both
    // channels: the stereo stretcher takes over rather than lose one.
    if (mono_ && std::memcmp(chunk_.getReadPointer(0), chunk_.getReadPointer(1), sizeof(float) * chunkFrames) != 0)
        use_(false);
    if (!primed_)
        prime_();
    const float* const channels[2] = { chunk_.getReadPointer(0), chunk_.getReadPointer(1) };
    stretcher_->process(channels, chunkFrames, false);
}

// audio thread
void RubberbandLoopPlayer::prime_()
{
    static constexpr float silence[chunkFrames] {};
    const float* const channels[2] = { silence, silence };
    for (auto pad = static_cast<std::int64_t>(stretcher_->getPreferredStartPad()); pad > 0; pad -= chunkFrames)
        stretcher_->process(channels, static_cast<std::size_t>(std::min<std::int64_t>(pad, chunkFrames)), false);
    toDrop_ = static_cast<std::int64_t>(stretcher_->getStartDelay());
    primed_ = true;
}

// audio thread
void RubberbandLoopPlayer::stretchBlock_(juce::AudioBuffer<float>& out, int n, double speed, int semitones)
{
    const double timeRatio = 1.0 / speed;
    const double pitchScale = std::pow(2.0, semitones / 12.0);
    if (timeRatio != timeRatio_)
        stretcher_->setTimeRatio(timeRatio_ = timeRatio);
    if (pitchScale != pitchScale_)
        stretcher_->setPitchScale(pitchScale_ = pitchScale);
    if (!primed_)
        prime_();

    int got = 0;
    while (got < n)
    {
        const int available = stretcher_->available();
        if (available < 0)
            break;
        if (available == 0)
        {
            feed_(speed, semitones);
            continue;
        }
        // The start delay is read into the block's own frames and overwritten by what follows.
        const auto wanted = toDrop_ > 0 ? std::min<std::int64_t>(toDrop_, n - got) : n - got;
        const int k = static_cast<int>(std::min<std::int64_t>(wanted, available));
        float* const channels[2] = { out.getWritePointer(0, got), out.getWritePointer(1, got) };
        stretcher_->retrieve(channels, static_cast<std::size_t>(k));
        if (toDrop_ > 0)
            toDrop_ -= k;
        else
        {
            if (mono_)
                juce::FloatVectorOperations::copy(channels[1], channels[0], k);
            got += k;
        }
    }
    if (got < n)
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear(out.getWritePointer(c, got), n - got);
}

} // namespace Audio
