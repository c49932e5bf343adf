#pragma once
// The plain loop player: copies a take's frames at its own rate, plays the
// body once with a fade-out at its end, or loops it with a crossfade over the
// pad frames around the wrap point.
#include "audio/loop_player.h"

#include <array>

namespace Audio {

class SimpleLoopPlayer final : public LoopPlayer
{
public:
    explicit SimpleLoopPlayer(int maxBlock = defaultMaxBlock);

    /// Stores buffer, body, fade length, loop flag and position; the rate and
    /// stretch flag mean nothing here. Audio thread.
    void set(std::shared_ptr<StereoBuffer> buffer, double rate, qv::interval<int> samples, int fadeLength,
             std::int64_t position, bool stretch, bool looped) override;
    /// Plays n frames at the take's own rate; speed and semitones are ignored. Audio thread.
    void processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones) override;
    /// Copies clip frames [part.begin, part.end) to `out` at `dst`; frames
    /// outside the written ones are silence. Audio thread.
    void processFullVolumePart(int dst, juce::AudioBuffer<float>& out, qv::interval<std::int64_t> const& part) const;

    /// Main thread: room for blocks of `maxBlock` frames.
    void resize(int maxBlock);

    /// The clip frame the next block starts at; grows without wrapping.
    std::int64_t position() const noexcept { return position_; }

private:
    using Part = qv::interval<std::int64_t>;

    void playOnce_(int start, juce::AudioBuffer<float>& out, std::int64_t p, std::int64_t end);
    void playLooped_(int start, juce::AudioBuffer<float>& out, std::int64_t p, std::int64_t end);
    /// A part of the loop at or after the fade start: the tail fading out and
    /// the head one loop length earlier fading in.
    void crossfadePart_(int dst, juce::AudioBuffer<float>& out, const Part& part);

    std::shared_ptr<StereoBuffer> buffer_;
    std::int64_t position_ = 0;
    int fadeLength_ = 0;
    qv::interval<int> samples_;
    bool looped_ = false;
    juce::AudioBuffer<float> scratch_;
};

} // namespace Audio
