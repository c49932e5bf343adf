#pragma once
// Shifts the pitch of a stereo stream by reading it faster (higher) or
// slower (lower) through a band-limited interpolator; the stretcher after it
// gives the stream back its length. Transposing this way leaves the
// stretcher at its own pitch, where its buffers never change: a stretcher
// asked for another pitch rebuilds filters and windows wherever it is told,
// the audio thread included.
//
// The interpolator is a windowed sinc whose cutoff falls with the reading
// speed, so that reading faster does not fold the top of the spectrum back
// down. It reads its input a fixed span ahead, so its output starts with the
// input's first frame, with no delay to make up for.
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <functional>

namespace Audio {

class Transposer
{
public:
    /// The fastest reading, in input frames per output frame: two octaves up.
    static constexpr double fastest = 4.0;

    /// Writes `frames` frames of input into channels 0 and 1 of `into` from `start`.
    using Source = std::function<void(juce::AudioBuffer<float>& into, int start, int frames)>;

    /// Room for `maxFrames` output frames per call, reading from `source`. Any thread but the audio thread.
    Transposer(int maxFrames, Source source);

    /// Main thread: room for `maxFrames` output frames per call; forgets the input.
    void resize(int maxFrames);
    /// Forgets the input: what comes next is read from the source's next
    /// frame, with silence before it, or with the last frames of `before`
    /// (frames [0, beforeFrames) of channels 0 and 1), what the source gave
    /// just before, to start in the middle of a stream without a seam.
    void reset(const juce::AudioBuffer<float>* before = nullptr, int beforeFrames = 0) noexcept;
    /// Writes n frames into channels 0 and 1 of `out` from frame 0, reading
    /// `speed` input frames per output frame (clamped to (0, fastest]). At
    /// speed 1 from a whole frame it copies its input unchanged. Never allocates.
    void process(juce::AudioBuffer<float>& out, int n, double speed);

private:
    /// Input frames kept on either side of the read position: the widest kernel's half width.
    static constexpr int reach = 32;

    float sample_(int channel, double at, double cutoff) const noexcept;
    /// Moves the frames still needed to the front of the input.
    void compact_() noexcept;

    Source source_;
    juce::AudioBuffer<float> input_;
    /// Frames [0, filled_) of input_ are read; the next output frame lies at read_.
    int filled_ = 0;
    double read_ = 0.0;
};

} // namespace Audio
