#include "arrangement/panel/texts.h"

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>

namespace event_surface {

namespace {

std::string decibels_text(const char* format, const char* silent, double value)
{
    if (value == 0.0)
        return silent;
    return (boost::format(format) % (value * 70.0 - 50.0)).str();
}

double floored_db(double level)
{
    return level > 0.0 ? std::max(20.0 * std::log10(level), -50.0) : -50.0;
}

} // namespace

std::string volume_text(double value)
{
    return decibels_text("Volume: %2.1f dB", "Volume: -\u221e dB", value);
}

std::string gain_text(double value)
{
    return decibels_text("Gain: %2.1f dB", "Gain: -\u221e dB", value);
}

std::string pan_text(double value)
{
    const double q = (value - 0.5) * 200.0;
    const char side = q < 0 ? 'L' : q > 0 ? 'R' : ' ';
    return (boost::format("Pan: %c%3.0f %%") % side % std::abs(q)).str();
}

std::string quantize_amount_text(double value)
{
    return (boost::format("Quantize amount: %3.0f %%") % (100.0 * value)).str();
}

std::string swing_text(double value)
{
    return (boost::format("Swing: %3.0f %%") % (100.0 * value)).str();
}

double level_on_gain_scale(double left, double right)
{
    const double sum = left + right;
    if (sum == 0.0)
        return 0.0;
    return (std::max(20.0 * std::log10(sum), -50.0) + 50.0) / 70.0;
}

double balance_indicator(double left, double right)
{
    return 0.5 + (floored_db(right) - floored_db(left)) / 140.0;
}

Score::MetricValue note_value_of_parameter(float value)
{
    return Score::MetricValue::fromAutomationValue(value);
}

const std::array<std::array<Score::MetricValue, 3>, 4> note_value_grid { {
    { { { 1, 4 }, { 1, 6 }, { 3, 8 } } },
    { { { 1, 8 }, { 1, 12 }, { 3, 16 } } },
    { { { 1, 16 }, { 1, 24 }, { 3, 32 } } },
    { { { 1, 32 }, { 1, 48 }, { 3, 64 } } },
} };

} // namespace event_surface
