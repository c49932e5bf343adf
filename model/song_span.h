#pragma once
// The span a song may have: from beat 0 or later to an end at most 17999
// seconds after its start at the song's tempo. What a song file says is held
// to it when it is read, so that no view or engine sees a span the program
// could not have made.
#include "model/tempo.h"

namespace Score {

constexpr double maxSongSeconds = 17999;
/// The span of a new song: 48 bars of 4/4.
constexpr double defaultSongBeats = 192;
/// The most beats any song can last, at the fastest tempo the engine supports.
constexpr double maxSongBeats = maxSongSeconds * maxTempo / 60.0;

struct SongSpan
{
    double start;
    double end;
};

/// The span read as `start` to `end` beats at `bpm`, made usable: a start
/// that is negative, beyond any song or not before the end becomes 0; an end
/// not after the start makes the span the default one; an end too far from
/// the start is brought back to the longest song. Finite numbers in.
constexpr SongSpan sanitize_song_span(double start, double end, double bpm) noexcept
{
    if (!(start >= 0.0) || start > maxSongBeats || (start >= end && end > 0.0))
        start = 0.0;
    if (!(end > start))
        end = start + defaultSongBeats;
    const double longest = maxSongSeconds * sanitize_tempo(bpm) / 60.0;
    if (end - start > longest)
        end = start + longest;
    return { start, end };
}

} // namespace Score
