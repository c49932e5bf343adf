#include "model/automation_curve.h"

#include "ui_toolkit/curve_helpers.h"

#include <cmath>

namespace Score::Automation {

std::array<kiv::tpoint<double>, 4> Curve::segmentControlPoints(unsigned long i) const
{
    const CurveSegment& segment = at(i);
    const double t0 = segment.timeBegin;
    const double t1 = segment.timeEnd;
    const double s = segment.startValue;
    const double e = segment.endValue;
    const double c = segment.curvature;
    const double k = segment.inflection;
    const double d = t1 - t0;

    kiv::tpoint<double> p1;
    kiv::tpoint<double> p2;
    if (c <= 0.5)
    {
        const double h = 2.0 * c;
        p1 = { t0 + k * d, h * s + (1.0 - h) * e };
        p2 = { (1.0 - h) * t0 + h * t1 - k * d, e };
    }
    else // also a curvature that is not a number
    {
        const double h = 2.0 * (c - 0.5);
        p1 = { (1.0 - h) * t0 + h * t1 + k * d, s };
        p2 = { t1 - k * d, h * s + (1.0 - h) * e };
    }
    const auto clampX = [&](kiv::tpoint<double>& p) {
        if (p.x > t1)
            p.x = t1;
        else if (!(p.x >= t0))
            p.x = t0;
    };
    clampX(p1);
    clampX(p2);
    return { kiv::tpoint<double> { t0, s }, p1, p2, kiv::tpoint<double> { t1, e } };
}

std::optional<float> Curve::value_at(double x) const noexcept
{
    for (std::size_t i = 0; i < size(); ++i)
    {
        const CurveSegment& segment = (*this)[i];
        if (segment.timeBegin <= x && x < segment.timeEnd)
        {
            const auto p = segmentControlPoints(i);
            const double y = kiv::bezier_curve_y_at_x(p[0], p[1], p[2], p[3], x);
            if (!std::isfinite(y))
                return std::nullopt;
            const float value = static_cast<float>(y);
            return std::isfinite(value) ? std::optional<float>(value) : std::nullopt;
        }
    }
    return std::nullopt;
}

CurveSegment default_segment(double length) noexcept
{
    return CurveSegment { 0.0, length, 1.0f, 0.5f, 0.0f, 1.0f };
}

void check_valid(const Curve& curve)
{
    for (std::size_t i = 0; i < curve.size(); ++i)
    {
        if (!(curve[i].timeEnd > curve[i].timeBegin))
            throw InvalidCurve();
        if (i > 0 && curve[i].timeBegin != curve[i - 1].timeEnd)
            throw InvalidCurve();
    }
}

void refit(Curve& curve, double length)
{
    if (curve.empty())
        return;
    curve.front().timeBegin = 0.0;
    const double l = std::abs(length);
    std::size_t last = curve.size();
    while (last > 0 && !(curve[last - 1].timeBegin < l))
        --last;
    if (last == 0)
    {
        curve.clear();
        return;
    }
    curve.erase(curve.begin() + static_cast<std::ptrdiff_t>(last), curve.end());
    curve.back().timeEnd = l;
}

Curve validated(Curve segments, double length)
{
    Curve result;
    for (const CurveSegment& segment : segments)
    {
        if (!(segment.timeBegin < segment.timeEnd))
            continue;
        CurveSegment joined = segment;
        if (!result.empty())
            joined.timeBegin = result.back().timeEnd;
        // A segment that ends before the previous one does is covered by it.
        if (joined.timeEnd > joined.timeBegin)
            result.push_back(joined);
    }
    refit(result, length);
    if (result.empty() && std::abs(length) > 0.0)
        result.push_back(default_segment(std::abs(length)));
    return result;
}

} // namespace Score::Automation
