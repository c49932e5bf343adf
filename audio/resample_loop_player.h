#pragma once
// A loop player for takes whose sample rate differs from the device's: the
// plain player feeds a band-limited converter, pulled at the device rate.
#include "audio/band_limited_reader.h"
#include "audio/simple_loop_player.h"

namespace Audio {

class ResampleLoopPlayer : public LoopPlayer
{
public:
    explicit ResampleLoopPlayer(int maxBlock = defaultMaxBlock);
    ~ResampleLoopPlayer() override;

    /// Re-targets the plain player and converts from `rate` to the engine's
    /// current sample rate from now on, with fresh converter history. Audio thread.
    void set(std::shared_ptr<StereoBuffer> buffer, double rate, qv::interval<int> samples, int fadeLength,
             std::int64_t position, bool stretch, bool looped) override;
    /// Plays n frames at the device rate: converted when the rates differ, copied when not. Audio thread.
    void processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones) override;

    /// Main thread: room for blocks of `maxBlock` frames.
    virtual void resize(int maxBlock);

    /// Clip frames per device frame.
    double ratio() const noexcept { return ratio_; }
    /// The clip frame the plain player reads next.
    std::int64_t position() const noexcept { return source_.position(); }

protected:
    /// The rates differ enough to need conversion.
    bool resampling_() const noexcept;
    /// n device-rate frames into `out` from `start` through the converter. Audio thread.
    void resample_(int start, juce::AudioBuffer<float>& out, int n);

    SimpleLoopPlayer source_;
    bool stretch_ = true;

private:
    double clipRate_ = 44100.0;
    double deviceRate_ = 44100.0;
    double ratio_ = 1.0;
    BandLimitedReader resampler_;
};

} // namespace Audio
