#include "audio/rubberband_loop_player.h"

#include "model/stereo_buffer.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Audio {

namespace {

constexpr double unitSpeed = 1e-6;

} // namespace

RubberbandLoopPlayer::RubberbandLoopPlayer(int maxBlock, bool stretchAhead)
    : ResampleLoopPlayer(maxBlock),
      stretchers_(StretcherReserve::take()),
      stretcher_(stretchers_.stereo.get()),
      stretchesAhead_(stretchAhead)
{
}

RubberbandLoopPlayer::~RubberbandLoopPlayer() = default;

void RubberbandLoopPlayer::resize(int maxBlock)
{
    ahead_.join();
    ResampleLoopPlayer::resize(maxBlock);
}

bool RubberbandLoopPlayer::ready() const noexcept
{
    ahead_.join();
    return primed_ && toDrop_ == 0;
}

bool RubberbandLoopPlayer::stretchesOneChannel() const noexcept
{
    ahead_.join();
    return mono_;
}

// audio thread
void RubberbandLoopPlayer::set(std::shared_ptr<StereoBuffer> buffer, double rate, qv::interval<int> samples,
                               int fadeLength, std::int64_t position, bool stretch, bool looped)
{
    ahead_.join();
    const bool mono = buffer != nullptr && buffer->channelsIdentical();
    ResampleLoopPlayer::set(std::move(buffer), rate, samples, fadeLength, position, false, looped);
    stretch_ = stretch;
    use_(mono);
    fresh_ = true;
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
    padLeft_ = -1;
    toDrop_ = 0;
}

// audio thread
void RubberbandLoopPlayer::processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones)
{
    ahead_.join();
    fresh_ = false;
    stretched_ = stretches_(speed, semitones);
    if (stretched_)
        stretchBlock_(out, n, speed, semitones);
    else
        ResampleLoopPlayer::processBlock(start, out, n, speed, semitones);
}

bool RubberbandLoopPlayer::stretches_(double speed, int semitones) const noexcept
{
    return stretch_ && speed > 0.0 && std::isfinite(speed) && (semitones != 0 || std::abs(speed - 1.0) > unitSpeed);
}

// audio thread
void RubberbandLoopPlayer::useRatios_(double speed, int semitones)
{
    const double timeRatio = 1.0 / speed;
    const double pitchScale = std::pow(2.0, semitones / 12.0);
    if (timeRatio != timeRatio_)
        stretcher_->setTimeRatio(timeRatio_ = timeRatio);
    if (pitchScale != pitchScale_)
        stretcher_->setPitchScale(pitchScale_ = pitchScale);
}

// audio thread
void RubberbandLoopPlayer::preroll(double speed, int semitones, int budget, int blockFrames)
{
    ahead_.join();
    if (!stretches_(speed, semitones) || budget <= 0)
        return;
    useRatios_(speed, semitones);
    // Started up, with the first block's frames there: nothing left to hand on.
    if (primed_ && toDrop_ == 0 && stretcher_->available() >= blockFrames)
        return;
    aheadFrames_ = blockFrames;
    aheadSpeed_ = speed;
    aheadSemitones_ = semitones;
    aheadBudget_ = budget;
    if (!stretchesAhead_ || !ahead_.post())
        prerollNow_();
}

// a worker thread, or the audio thread
void RubberbandLoopPlayer::prerollNow_()
{
    const double speed = aheadSpeed_;
    const int semitones = aheadSemitones_;
    const int blockFrames = aheadFrames_;
    int budget = aheadBudget_;
    aheadBudget_ = 0;
    if (!primed_)
        budget -= primeSome_(budget);
    while (budget > 0 && toDrop_ > 0)
    {
        const int available = stretcher_->available();
        if (available < 0)
            return;
        if (available == 0)
        {
            feed_(speed, semitones);
            budget -= chunkFrames;
            continue;
        }
        const int k = static_cast<int>(std::min<std::int64_t>({ toDrop_, available, chunkFrames }));
        float* const channels[2] = { dropped_.getWritePointer(0), dropped_.getWritePointer(1) };
        stretcher_->retrieve(channels, static_cast<std::size_t>(k));
        toDrop_ -= k;
    }
    // Then the first block's frames, so that it only reads them out.
    fillBlock_(blockFrames, speed, semitones, budget);
}

// a worker thread, or the audio thread
void RubberbandLoopPlayer::fillBlock_(int blockFrames, double speed, int semitones, int budget)
{
    while (budget > 0 && primed_ && toDrop_ == 0)
    {
        const int available = stretcher_->available();
        if (available < 0 || available >= blockFrames)
            return;
        feed_(speed, semitones);
        budget -= chunkFrames;
    }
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
    primeSome_(std::numeric_limits<int>::max());
}

// audio thread
int RubberbandLoopPlayer::primeSome_(int budget)
{
    static constexpr float silence[chunkFrames] {};
    const float* const channels[2] = { silence, silence };
    if (padLeft_ < 0)
        padLeft_ = static_cast<std::int64_t>(stretcher_->getPreferredStartPad());
    int fed = 0;
    while (padLeft_ > 0 && fed < budget)
    {
        const int k = static_cast<int>(std::min<std::int64_t>(padLeft_, chunkFrames));
        stretcher_->process(channels, static_cast<std::size_t>(k), false);
        padLeft_ -= k;
        fed += k;
    }
    if (padLeft_ == 0)
    {
        toDrop_ = static_cast<std::int64_t>(stretcher_->getStartDelay());
        primed_ = true;
    }
    return fed;
}

// audio thread
void RubberbandLoopPlayer::stretchBlock_(juce::AudioBuffer<float>& out, int n, double speed, int semitones)
{
    useRatios_(speed, semitones);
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
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear(out.getWritePointer(c, got), n - got);
        return;
    }
    if (stretchesAhead_)
    {
        aheadFrames_ = n;
        aheadSpeed_ = speed;
        aheadSemitones_ = semitones;
        ahead_.post();
    }
}

// a worker thread, or the audio thread where the job is joined
void RubberbandLoopPlayer::stretchAhead_()
{
    if (aheadBudget_ > 0)
    {
        prerollNow_();
        return;
    }
    fillBlock_(aheadFrames_, aheadSpeed_, aheadSemitones_, std::numeric_limits<int>::max());
}

} // namespace Audio
