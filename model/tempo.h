#pragma once
// The one rule for tempo values read from songs, clips and commands: a
// missing or unusable tempo is 120 beats per minute, any other is held to the
// range the engine supports, so that no conversion divides by zero.
#include <cmath>

namespace Score {

constexpr double defaultTempo = 120.0;
constexpr double minTempo = 60.0;
constexpr double maxTempo = 230.0;

/// The tempo to use for `bpm`: 120 when it is not a finite number, else clamped to 60-230.
constexpr double sanitize_tempo(double bpm) noexcept
{
    if (!(bpm == bpm) || bpm == HUGE_VAL || bpm == -HUGE_VAL)
        return defaultTempo;
    return bpm < minTempo ? minTempo : (bpm > maxTempo ? maxTempo : bpm);
}

} // namespace Score
