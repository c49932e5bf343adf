#pragma once
// The player of one take inside an audio track processor: it keeps a read
// position in the take's pooled buffer and renders it block by block, once or
// looped, at the device rate and, where asked, stretched to the song tempo.
#include "model/interval.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

namespace Audio {

class StereoBuffer;

class LoopPlayer
{
public:
    /// Frames a player renders per call when nobody says otherwise.
    static constexpr int defaultMaxBlock = 5120;

    virtual ~LoopPlayer() = default;

    /// Re-targets the player at a clip: `rate` is the clip's sample rate,
    /// `samples` the loop body [B, E) in clip frames, `fadeLength` the
    /// half-length of the loop crossfade (the clip's pad), `position` the clip
    /// frame under the next block's first sample, `stretch` whether the
    /// take follows the song tempo, `looped` whether the body repeats. Audio thread.
    virtual void set(std::shared_ptr<StereoBuffer> buffer, double rate, qv::interval<int> samples, int fadeLength,
                     std::int64_t position, bool stretch, bool looped) = 0;
    /// Writes n frames into `out` from frame `start`. `speed` is the song
    /// tempo over the take's tempo (-1 when the take keeps its own tempo),
    /// `semitones` the transposition. Audio thread.
    virtual void processBlock(int start, juce::AudioBuffer<float>& out, int n, double speed, int semitones) = 0;
};

/// Multiplies frames [start, start + count) of every channel by a gain that
/// steps linearly from g0 to g1; gains of 1 leave the samples, gains of 0
/// clear them, and a buffer marked clear is left alone.
void apply_gain_ramp(juce::AudioBuffer<float>& buffer, int start, int count, float g0, float g1);

/// Adds channels 0 and 1 of `source` [0, n) into `dest` at `destStart`, or
/// copies them when `dest` is marked clear; nothing when `source` is.
void add_stereo(juce::AudioBuffer<float>& dest, int destStart, const juce::AudioBuffer<float>& source, int n);

} // namespace Audio
