#pragma once
// Reads a stereo stream at another speed, in input frames per output frame,
// through a band-limited interpolator: a take at another sample rate is
// read at the ratio of the rates, and a transposed one faster (higher) or
// slower (lower), the stretcher beside it giving the stream back its length.
// Transposing this way leaves the stretcher at its own pitch, where its
// buffers never change: a stretcher asked for another pitch rebuilds filters
// and windows wherever it is told, the audio thread included.
//
// The interpolator is a windowed sinc whose cutoff falls with the reading
// speed, so that reading faster does not fold the top of the spectrum back
// down. It reads its input a fixed span ahead, so its output starts with the
// input's first frame, with no delay to make up for. It never locks or
// allocates once made.
#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

namespace Audio {

class BandLimitedReader
{
public:
    /// Writes `frames` frames of input into channels 0 and 1 of `into` from `start`.
    using Source = std::function<void(juce::AudioBuffer<float>& into, int start, int frames)>;

    /// Room for `maxFrames` output frames per call at speeds up to `fastest`,
    /// reading from `source`. Any thread but the audio thread.
    BandLimitedReader(int maxFrames, double fastest, Source source);

    /// Main thread: room for `maxFrames` output frames per call; forgets the input.
    void resize(int maxFrames);
    /// Forgets the input: what comes next is read from the source's next
    /// frame, with silence before it, or with the last frames of `before`
    /// (frames [0, beforeFrames) of channels 0 and 1), what the source gave
    /// just before, to start in the middle of a stream without a seam.
    void reset(const juce::AudioBuffer<float>* before = nullptr, int beforeFrames = 0) noexcept;
    /// Writes n frames into channels 0 and 1 of `out` from frame `start`,
    /// reading `speed` input frames per output frame (at most the fastest).
    /// At speed 1 from a whole frame it copies its input unchanged.
    void process(juce::AudioBuffer<float>& out, int start, int n, double speed);
    /// Input frames the next process of n frames at this speed asks its source for.
    int framesWanted(int n, double speed) const noexcept;

private:
    /// The two channels' samples at input position `at`, band-limited to `cutoff` of the input's band.
    void frame_(double at, double cutoff, float& left, float& right) const noexcept;
    /// Moves the frames still needed to the front of the input.
    void compact_() noexcept;
    int capacity_(int maxFrames) const noexcept;

    double fastest_;
    /// Input frames kept on either side of the read position: the widest kernel's half width.
    int reach_;
    Source source_;
    juce::AudioBuffer<float> input_;
    /// Frames [0, filled_) of input_ are read; the next output frame lies at read_.
    int filled_ = 0;
    double read_ = 0.0;
};

} // namespace Audio
