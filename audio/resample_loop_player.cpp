#include "audio/resample_loop_player.h"

#include "audio/transport.h"
#include "model/stereo_buffer.h"

#include <cmath>

namespace Audio {

namespace {

constexpr double sameRate = 1e-5;
/// The converter's buffers are sized once for this many clip frames per
/// device frame (a 192 kHz take in a 44.1 kHz song), so converting never
/// allocates; higher ratios would grow them on the audio thread.
constexpr int maxRatio = 5;

} // namespace

ResampleLoopPlayer::ResampleLoopPlayer(int maxBlock)
    : source_(maxBlock), resampler_(this, false, 2)
{
    resize(maxBlock);
}

ResampleLoopPlayer::~ResampleLoopPlayer() = default;

void ResampleLoopPlayer::resize(int maxBlock)
{
    source_.resize(maxBlock);
    // Prepared at ratio 1 with room for the largest ratio: the size the
    // converter keeps is the block times the ratio it was prepared at.
    resampler_.setResamplingRatio(1.0);
    resampler_.prepareToPlay(maxBlock * maxRatio, Transport::defSampleRate.load());
    resampler_.setResamplingRatio(ratio_);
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
    resampler_.setResamplingRatio(ratio_);
    // Not prepareToPlay, which allocates: clearing the history is all a new clip needs.
    resampler_.flushBuffers();
}

bool ResampleLoopPlayer::resampling_() const noexcept
{
    return std::abs(ratio_ - 1.0) >= sameRate;
}

// audio thread
void ResampleLoopPlayer::resample_(int start, juce::AudioBuffer<float>& out, int n)
{
    resampler_.getNextAudioBlock(juce::AudioSourceChannelInfo(&out, start, n));
}

// audio thread
void ResampleLoopPlayer::processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones)
{
    if (resampling_())
        resample_(start, out, n);
    else
        source_.processBlock(start, out, n, speed, semitones);
}

// audio thread
void ResampleLoopPlayer::getNextAudioBlock(const juce::AudioSourceChannelInfo& info)
{
    source_.processBlock(info.startSample, *info.buffer, info.numSamples, 1.0, 0);
}

} // namespace Audio
