#pragma once
// Note values: the rhythmic units of quantisation and note repeat, which
// travel through plug-in style parameters as a number in [0, 1] with a fixed
// place in a table of 14 steps; and the beat grid spacing of the views.
#include <cstdint>
#include <string>

namespace Score {

/// numerator/denominator of a whole note (1/4 is a quarter note); {-1, -1} is Off.
struct MetricValue
{
    std::int32_t numerator = -1;
    std::int32_t denominator = -1;

    static constexpr std::int32_t steps = 14;

    static constexpr MetricValue off() noexcept { return { -1, -1 }; }
    bool is_off() const noexcept { return (numerator & denominator) == -1; }

    /// The parameter value of the note value: its step of the table × 1/13.
    float toAutomationValue() const noexcept;
    /// The note value of a parameter value: v clamped to [0, 1], step = trunc(v × 13).
    static MetricValue fromAutomationValue(float value) noexcept;
    /// The note value of step k (0 to 13) of the table.
    static MetricValue fromStep(int step) noexcept;

    /// "Off", or the numerator, "/" and the denominator in decimal.
    std::string text() const;

    friend bool operator==(const MetricValue&, const MetricValue&) = default;
};

/// Beats per bar and the note value of one beat.
struct TimeSignature
{
    std::int32_t numerator = 4;
    std::int32_t denominator = 4;
    friend bool operator==(const TimeSignature&, const TimeSignature&) = default;
};

/// The distance in beats between major grid lines at a zoom scale.
double major_dt_at_scale(const TimeSignature& signature, const MetricValue& value, int scale) noexcept;

} // namespace Score
