#include "model/metric_value.h"

#include <algorithm>
#include <cmath>

namespace Score {

namespace {

constexpr float stepValue = 1.0f / 13.0f;

/// log2 of a power of two from 1 to 128, else -1.
int log2OfSmallPower(std::int32_t d) noexcept
{
    for (int l = 0; l <= 7; ++l)
        if (d == (1 << l))
            return l;
    return -1;
}

int tripletStep(std::int32_t denominator) noexcept
{
    switch (2 * std::int64_t { denominator } / 3)
    {
    case 2: return 4;
    case 4: return 5;
    case 8: return 6;
    case 16: return 7;
    case 32: return 8;
    case 64: return 9;
    case 128: return 10;
    default: return 2;
    }
}

} // namespace

float MetricValue::toAutomationValue() const noexcept
{
    if (is_off())
        return 0.0f;
    int step = 0;
    if (denominator % 3 == 0)
        step = tripletStep(denominator);
    else
    {
        const int l = log2OfSmallPower(denominator);
        step = numerator == 3 ? l + 6 : l - 1;
    }
    return static_cast<float>(step) * stepValue;
}

MetricValue MetricValue::fromStep(int k) noexcept
{
    if (k <= 0)
        return off();
    if (k <= 4)
        return { 1, 1 << (k + 1) };
    if (k <= 8)
        return { 1, 3 * (1 << (k - 4)) };
    return { 3, 1 << (std::min(k, 13) - 6) };
}

MetricValue MetricValue::fromAutomationValue(float value) noexcept
{
    // NaN clamps to Off.
    const float v = value >= 0.0f ? std::min(value, 1.0f) : 0.0f;
    return fromStep(static_cast<int>(v * 13.0f));
}

std::string MetricValue::text() const
{
    if (numerator == -1 && denominator == -1)
        return "Off";
    return std::to_string(numerator) + "/" + std::to_string(denominator);
}

namespace {

// The grid at scales 1, 0 and -1 of a signature in quarter-note beats; every
// other scale doubles or halves from there.
double dtNearScaleZero(const TimeSignature& signature, const MetricValue& value, int scale) noexcept
{
    if (scale == 1)
        return signature.numerator % 2 != 0 ? signature.numerator : signature.numerator / 2;
    if (scale == 0)
        return 1.0;
    return value.denominator % 3 == 0 ? 1.0 / 3.0 : 0.5;
}

} // namespace

double major_dt_at_scale(const TimeSignature& signature, const MetricValue& value, int scale) noexcept
{
    if (signature.denominator == 8)
        return 0.5 * major_dt_at_scale({ signature.numerator, 4 }, value, scale);
    // Computed directly rather than by recursion, so that no scale can exhaust the stack.
    if (scale >= 2)
        return std::ldexp(dtNearScaleZero(signature, value, 1), std::min(scale - 1, 2000));
    if (scale <= -2)
        return std::ldexp(dtNearScaleZero(signature, value, -1), -std::min(-1 - scale, 2000));
    return dtNearScaleZero(signature, value, scale);
}

} // namespace Score
