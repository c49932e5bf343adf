#pragma once
// Where the engine reads an audio take while it plays a loop, as take frames
// against beats from the loop's start: the same offset, pad, tempo rule and
// loop body as the track processor's player, so that a loop draws its
// waveform where it sounds. Pure values; any thread.
#include <cmath>
#include <cstdint>

namespace event_surface::waveform {

/// What the mapping depends on, read from the loop, its record loop, the take and the song.
struct playback_inputs
{
    double song_tempo = 120.0;
    /// The engine's sample rate (a play loop that keeps its own tempo counts its offset in its frames).
    double device_rate = 44100.0;
    /// The take's tempo (0 or less reads as the song's) and sample rate.
    double take_tempo = 120.0;
    double take_rate = 44100.0;
    /// Pad frames at each end of the take, and frames written so far.
    std::int64_t pad = 0;
    std::int64_t frames = 0;
    /// The record loop's tempo rule (the take follows the song tempo) and the loop's own.
    bool follow = false;
    bool adjusted = false;
    bool play_loop = false;
    /// A play loop with a take of its own.
    bool imported = false;
    bool looped = false;
    /// The loop's play offset in beats (milliseconds for a play loop that keeps its own tempo).
    double offset = 0.0;
    /// The record loop's length in beats.
    double record_length = 0.0;
};

/// Take frames against beats from the loop's start.
struct take_playback
{
    /// The take frame under the loop's first beat.
    double first_frame = 0.0;
    double frames_per_beat = 0.0;
    /// The end of the loop body [pad, body_end): a loop played once stops there.
    double body_end = 0.0;
    double pad = 0.0;
    /// A looped loop reads frames as they are until body_end + pad, then
    /// repeats [2 pad, body_end + pad) every body_end - pad frames.
    bool looped = false;
};

take_playback playback_of(const playback_inputs& in) noexcept;

/// One stretch of the loop in which the take plays straight on: beats from
/// the loop's start and the take frames under them.
struct segment
{
    double beat_begin, beat_end;
    double frame_begin, frame_end;
};

/// Calls f(segment) for each stretch of beats [from, to) of the loop that
/// plays frames of [0, valid_frames), in order, at most `limit` times.
template <class F>
void for_each_segment(const take_playback& p, double from, double to, double valid_frames, int limit, F&& f)
{
    if (!(p.frames_per_beat > 0.0) || !(to > from) || !(valid_frames > 0.0))
        return;
    // The stretch [f0, f1) of frames that starts at beat b0, cut to what was written.
    const auto emit = [&](double b0, double f0, double f1) {
        const double lo = f0 < 0.0 ? 0.0 : f0;
        const double hi = f1 > valid_frames ? valid_frames : f1;
        if (!(hi > lo))
            return;
        const double a = b0 + (lo - f0) / p.frames_per_beat;
        const double b = b0 + (hi - f0) / p.frames_per_beat;
        segment s { a < from ? from : a, b > to ? to : b, 0.0, 0.0 };
        if (!(s.beat_end > s.beat_begin))
            return;
        s.frame_begin = f0 + (s.beat_begin - b0) * p.frames_per_beat;
        s.frame_end = f0 + (s.beat_end - b0) * p.frames_per_beat;
        f(s);
    };
    if (!p.looped)
    {
        emit(0.0, p.first_frame, p.body_end);
        return;
    }
    const double wrap_start = 2.0 * p.pad;
    const double wrap_end = p.body_end + p.pad;
    const double period = p.body_end - p.pad;
    if (!(period > 0.0))
        return;
    const double pass_beats = period / p.frames_per_beat;
    double beat = 0.0;
    double frame = p.first_frame;
    // An offset beyond the body: the player starts inside a later pass.
    if (frame >= wrap_end)
        frame = wrap_start + std::fmod(frame - wrap_start, period);
    int done = 0;
    while (beat < to && done < limit)
    {
        const double end_beat = beat + (wrap_end - frame) / p.frames_per_beat;
        if (end_beat > from)
        {
            emit(beat, frame, wrap_end);
            ++done;
            beat = end_beat;
        }
        else // whole passes before `from` cost nothing, however long the loop
            beat = end_beat + std::floor((from - end_beat) / pass_beats) * pass_beats;
        frame = wrap_start;
    }
}

} // namespace event_surface::waveform
