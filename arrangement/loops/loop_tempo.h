#pragma once
// Fitting an imported audio loop to the song's bars: the file's tempo is
// estimated, the loop's length at that tempo rounded to whole bars, and the
// clip's tempo chosen so that the loop lasts exactly that many bars, within
// the engine's 60-230 beats per minute. Any thread.
#include <optional>

namespace Audio {
class StereoBuffer;
}

namespace event_surface {

/// How an imported loop fits the song.
struct loop_fit
{
    /// Whole bars the loop spans; 0 for a file too short for one bar at 230.
    int bars = 0;
    /// The clip's tempo: the tempo at which the file lasts `beats` beats.
    double tempo = 120.0;
    /// The loop's length in beats.
    double beats = 0.0;
};

/// The fit of `seconds` of audio whose estimated tempo is `estimated_bpm`
/// (nothing or an unusable value reads as 120) in bars of `beats_per_bar`
/// beats. When the nearest whole bar count needs a tempo outside 60-230, the
/// nearest count that fits is taken; a file too short for one bar at 230
/// keeps 230 and its own length. `seconds` must be above 0.
loop_fit fit_loop_to_bars(double seconds, std::optional<double> estimated_bpm, double beats_per_bar);

/// The tempo of the first `frames` frames of the buffer, by beat tracking
/// (aubio) on a mono mix; nothing when no steady beat is found.
std::optional<double> estimate_tempo(const Audio::StereoBuffer& audio, int frames, double sample_rate);

} // namespace event_surface
