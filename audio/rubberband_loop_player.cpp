#include "audio/rubberband_loop_player.h"

#include "model/stereo_buffer.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Audio {

namespace {

constexpr double unitSpeed = 1e-6;
/// Song tempo over take tempo at most, and at least its inverse: the song's tempos run from 60 to 230 bpm.
constexpr double maxTempoRatio = 230.0 / 60.0;

} // namespace

RubberbandLoopPlayer::RubberbandLoopPlayer(int maxBlock, bool stretchAhead)
    : ResampleLoopPlayer(maxBlock),
      lower_(maxBlock, 1.0,
             [this](juce::AudioBuffer<float>& into, int start, int frames) { lowerSource_(into, start, frames); }),
      stretchesAhead_(stretchAhead)
{
}

RubberbandLoopPlayer::~RubberbandLoopPlayer() = default;

void RubberbandLoopPlayer::provideStretchers()
{
    if (stretchers_ != nullptr)
        return;
    stretchers_ = std::make_unique<LoopStretchers>(StretcherReserve::take());
    supplied_.store(stretchers_.get(), std::memory_order_release);
}

void RubberbandLoopPlayer::resize(int maxBlock)
{
    ahead_.join();
    ResampleLoopPlayer::resize(maxBlock);
    lower_.resize(maxBlock);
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
    // A take still being recorded may turn stereo at any frame: its stereo
    // stretcher plays it from the start, where mono and stereo sound the same.
    const bool mono = buffer != nullptr && buffer->channelsIdentical() && !buffer->recording.load(std::memory_order_acquire);
    ResampleLoopPlayer::set(std::move(buffer), rate, samples, fadeLength, position, false, looped);
    stretch_ = stretch;
    use_(mono);
    raise_.reset();
    lower_.reset();
    raising_ = lowering_ = false;
    recentFrames_ = 0;
    aheadLowerSpeed_ = -1.0;
    fresh_ = true;
}

// audio thread
void RubberbandLoopPlayer::use_(bool mono)
{
    mono_ = mono;
    primed_ = false;
    padLeft_ = -1;
    toDrop_ = 0;
    const LoopStretchers* stretchers = supplied_.load(std::memory_order_acquire);
    stretcher_ = stretchers == nullptr ? nullptr : mono ? stretchers->mono.get() : stretchers->stereo.get();
    if (stretcher_ == nullptr)
        return;
    stretcher_->reset();
    stretcher_->setTimeRatio(timeRatio_);
}

// audio thread
void RubberbandLoopPlayer::processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones)
{
    ahead_.join();
    // Stretchers built since the player was set take over from here.
    if (stretcher_ == nullptr && stretch_ && hasStretchers())
        use_(mono_);
    fresh_ = false;
    stretched_ = stretches_(speed, semitones);
    if (stretched_)
        stretchBlock_(out, n, speed, semitones);
    else
        ResampleLoopPlayer::processBlock(start, out, n, speed, semitones);
    lastBlock_ = false;
}

bool RubberbandLoopPlayer::stretchesAt(double speed, int semitones) noexcept
{
    return speed > 0.0 && std::isfinite(speed) && (semitones != 0 || std::abs(speed - 1.0) > unitSpeed);
}

bool RubberbandLoopPlayer::stretches_(double speed, int semitones) const noexcept
{
    return stretch_ && stretcher_ != nullptr && stretchesAt(speed, semitones);
}

// audio thread
void RubberbandLoopPlayer::useRatios_(double speed, int semitones)
{
    constexpr double longest = StretcherReserve::longestTimeRatio;
    constexpr double shortest = StretcherReserve::shortestTimeRatio;
    // A take read p times faster must be stretched p times longer to keep its tempo.
    const double tempoRatio = std::clamp(1.0 / speed, 1.0 / maxTempoRatio, maxTempoRatio);
    const int transposition = std::clamp(semitones, -widestTransposition, widestTransposition);
    const double timeRatio = std::clamp(tempoRatio * std::pow(2.0, transposition / 12.0), shortest, longest);
    if (timeRatio != timeRatio_)
        stretcher_->setTimeRatio(timeRatio_ = timeRatio);
    // Up, the take is read faster before the stretcher, which then has fewer
    // frames to stretch; down, the stretcher's output is read slower, which
    // keeps the pitch truer than stretching a take already lowered.
    const double pitch = transposition == 0 ? 1.0 : timeRatio / tempoRatio;
    raiseSpeed_ = std::max(pitch, 1.0);
    lowerSpeed_ = std::min(pitch, 1.0);
    // Joining in mid-stream, a transposer starts from what went through there last.
    if (raiseSpeed_ != 1.0 && !raising_)
    {
        raise_.reset(primed_ ? &chunk_ : nullptr, chunkFrames);
        raising_ = true;
    }
    if (lowerSpeed_ != 1.0 && !lowering_)
    {
        lower_.reset(&recent_, recentFrames_);
        lowering_ = true;
    }
}

// a worker thread, or the audio thread
void RubberbandLoopPlayer::read_(juce::AudioBuffer<float>& into, int start, int frames)
{
    if (resampling_())
        resample_(start, into, frames);
    else
        source_.processBlock(start, into, frames, 1.0, 0);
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
    aheadBudget_ = budget;
    if (!stretchesAhead_ || !ahead_.post())
        prerollNow_();
}

// a worker thread, or the audio thread
void RubberbandLoopPlayer::prerollNow_()
{
    const int blockFrames = aheadFrames_;
    // Budgets count frames fed; a stretcher shortening its input needs more
    // of them for its start delay, which counts frames it gives.
    int budget = static_cast<int>(aheadBudget_ / std::min(timeRatio_, 1.0));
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
            feed_();
            budget -= chunkFrames;
            continue;
        }
        const int k = static_cast<int>(std::min<std::int64_t>({ toDrop_, available, chunkFrames }));
        float* const channels[2] = { dropped_.getWritePointer(0), dropped_.getWritePointer(1) };
        stretcher_->retrieve(channels, static_cast<std::size_t>(k));
        toDrop_ -= k;
    }
    // Then the first block's frames, so that it only reads them out.
    fillBlock_(blockFrames, budget);
}

// a worker thread, or the audio thread
void RubberbandLoopPlayer::fillBlock_(int blockFrames, int budget)
{
    // Transposed down, a block reads fewer stretched frames than it plays.
    const int wanted = lowering_ ? lower_.framesWanted(blockFrames, lowerSpeed_) : blockFrames;
    while (budget > 0 && primed_ && toDrop_ == 0)
    {
        const int available = stretcher_->available();
        if (available < 0 || available >= wanted)
            return;
        feed_();
        budget -= chunkFrames;
    }
}

// audio thread
void RubberbandLoopPlayer::feed_()
{
    if (raising_)
        raise_.process(chunk_, 0, chunkFrames, raiseSpeed_);
    else
        read_(chunk_, 0, chunkFrames);
    // A take written since it was set by a writer that did not mark it may no
    // longer be the same on both channels: the stereo stretcher takes over
    // (afresh) rather than lose one.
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

    stretcherFailed_ = false;
    // Frames stretched ahead are read at the ratios they were stretched for.
    if (lowering_)
        lower_.process(out, 0, n, stretchesAhead_ && aheadLowerSpeed_ > 0.0 ? aheadLowerSpeed_ : lowerSpeed_);
    else if (const int got = retrieve_(out, 0, n); got < n)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear(out.getWritePointer(c, got), n - got);
        stretcherFailed_ = true;
    }
    aheadLowerSpeed_ = lowerSpeed_;
    if (stretcherFailed_)
        return;
    if (!lowering_)
    {
        // What the lowering transposer starts from, should the take be transposed down next.
        recentFrames_ = std::min(n, chunkFrames);
        for (int c = 0; c < 2; ++c)
            recent_.copyFrom(c, 0, out, c, n - recentFrames_, recentFrames_);
    }
    if (stretchesAhead_ && !std::exchange(lastBlock_, false))
    {
        aheadFrames_ = n;
        ahead_.post();
    }
}

// audio thread
int RubberbandLoopPlayer::retrieve_(juce::AudioBuffer<float>& into, int start, int frames)
{
    int got = 0;
    while (got < frames)
    {
        const int available = stretcher_->available();
        if (available < 0)
            break;
        if (available == 0)
        {
            feed_();
            continue;
        }
        // The start delay is read into the block's own frames and overwritten by what follows.
        const auto wanted = toDrop_ > 0 ? std::min<std::int64_t>(toDrop_, frames - got) : frames - got;
        const int k = static_cast<int>(std::min<std::int64_t>(wanted, available));
        float* const channels[2] = { into.getWritePointer(0, start + got), into.getWritePointer(1, start + got) };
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
    return got;
}

// audio thread
void RubberbandLoopPlayer::lowerSource_(juce::AudioBuffer<float>& into, int start, int frames)
{
    const int got = retrieve_(into, start, frames);
    if (got < frames)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::clear(into.getWritePointer(c, start + got), frames - got);
        stretcherFailed_ = true;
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
    fillBlock_(aheadFrames_, std::numeric_limits<int>::max());
}

} // namespace Audio
