#include "audio/resample_loop_player.h"

#include "audio/transport.h"
#include "model/stereo_buffer.h"

#include <cmath>

namespace Audio {

namespace {

constexpr double sameRate = 1e-5;
/// Clip frames per device frame the converter reads at most (a 192 kHz take
/// in a 44.1 kHz song, and some); a faster take plays as if this fast.
constexpr double maxRatio = 5.0;

} // namespace

ResampleLoopPlayer::ResampleLoopPlayer(int maxBlock)
    : source_(maxBlock),
      resampler_(maxBlock, maxRatio, [this](juce::AudioBuffer<float>& into, int start, int frames) {
          source_.processBlock(start, into, frames, 1.0, 0);
      })
{
}

ResampleLoopPlayer::~ResampleLoopPlayer() = default;

void ResampleLoopPlayer::resize(int maxBlock)
{
    source_.resize(maxBlock);
    resampler_.resize(maxBlock);
}

// audio thread
void ResampleLoopPlayer::set(std::shared_ptr<StereoBuffer> buffer, double rate, qv::interval<int> samples,
                             int fadeLength, std::int64_t position, bool stretch, bool looped)
{
    stretch_ = stretch;
    source_.set(std::move(buffer), rate, samples, fadeLength, position, stretch, looped);
    deviceRate_ = Transport::defSampleRate.load();
    clipRate_ = rate > 0.0 && std::isfinite(rate) ? rate : deviceRate_;
    ratio_ = clipRate_ / deviceRate_;
    resampler_.reset();
}

bool ResampleLoopPlayer::resampling_() const noexcept
{
    return std::abs(ratio_ - 1.0) >= sameRate;
}

// audio thread
void ResampleLoopPlayer::resample_(int start, juce::AudioBuffer<float>& out, int n)
{
    resampler_.process(out, start, n, ratio_);
}

// audio thread
void ResampleLoopPlayer::processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones)
{
    if (resampling_())
        resample_(start, out, n);
    else
        source_.processBlock(start, out, n, speed, semitones);
}

} // namespace Audio
