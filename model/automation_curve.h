#pragma once
// Automation curves: a sequence of cubic Bézier segments over a region's time,
// each from (timeBegin, startValue) to (timeEnd, endValue) with a curvature
// and an inflection. The engine and the curve editor evaluate them with the
// same helpers, so what is drawn is what plays.
#include "ui_toolkit/geometry.h"

#include <array>
#include <optional>
#include <stdexcept>
#include <vector>

namespace Score::Automation {

/// One piece of a curve; times in beats from the region's begin.
struct CurveSegment
{
    double timeBegin = 0.0;
    double timeEnd = 0.0;
    float startValue = 0.0f;
    /// 0 to 1; 0.5 is a straight line, 0 reaches the end value early, 1 late.
    float curvature = 0.5f;
    /// Moves both inner control points towards the middle: an S shape.
    float inflection = 0.0f;
    float endValue = 0.0f;

    friend bool operator==(const CurveSegment&, const CurveSegment&) = default;
};

/// The curve of a region: every segment ends after it begins, each begins
/// where the previous one ends, the first at 0 and the last at the region's length.
class Curve : public std::vector<CurveSegment>
{
public:
    using std::vector<CurveSegment>::vector;

    /// The four Bézier control points of segment i; throws std::out_of_range for a bad index.
    std::array<kiv::tpoint<double>, 4> segmentControlPoints(unsigned long i) const;

    /// The curve's value at `x` beats from the region's begin: the segment with
    /// timeBegin ≤ x < timeEnd, evaluated by the shared Bézier helper; nothing
    /// when no segment holds x or the value is not a finite number. Never
    /// allocates: safe on the audio thread.
    std::optional<float> value_at(double x) const noexcept;
};

/// The one segment of a new region: flat at 1.0 over its whole length.
CurveSegment default_segment(double length) noexcept;

class InvalidCurve : public std::runtime_error
{
public:
    InvalidCurve() : std::runtime_error("Invalid curve") {}
};

/// Returns when every segment ends after it begins and begins where the
/// previous one ended (an empty curve is valid); else throws InvalidCurve.
void check_valid(const Curve& curve);

/// Fits the curve to a region of the given length: the first segment begins
/// at 0, segments from the length on are dropped, the last ends at the length.
/// A length of 0 or less empties the curve; an empty curve stays empty.
void refit(Curve& curve, double length);

/// The curve a song's segments give: segments that do not end after they
/// begin are dropped, each is joined to the previous one's end, and the
/// result is fitted to the length. When nothing usable remains, a region of
/// positive length gets the default segment, so that it always has a value.
Curve validated(Curve segments, double length);

} // namespace Score::Automation
