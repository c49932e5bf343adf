#include "ui_toolkit/curve_helpers.h"

#include <glm/vec4.hpp>
#include <utf8.h>

#include <iterator>

#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

namespace kiv {

const glm::mat4 cubic_bernstein_matrix(glm::vec4(1.0f, 0.0f, 0.0f, 0.0f), glm::vec4(-3.0f, 3.0f, 0.0f, 0.0f),
                                       glm::vec4(3.0f, -6.0f, 3.0f, 0.0f), glm::vec4(-1.0f, 3.0f, -3.0f, 1.0f));

namespace {

constexpr double tolerance = 0.01;
constexpr int newtonSteps = 10;
constexpr int bisectionSteps = 100;

/// t² rounded to single precision, formed in double first.
float squared(float t) noexcept
{
    return static_cast<float>(static_cast<double>(t) * static_cast<double>(t));
}

/// The four Bernstein weights at t, in single precision through the shared matrix.
glm::vec4 weights(double parameter) noexcept
{
    const float t = static_cast<float>(parameter);
    const float t2 = squared(t);
    const float t3 = t * t2;
    return cubic_bernstein_matrix * glm::vec4(1.0f, t, t2, t3);
}

double combine(const glm::vec4& w, double a, double b, double c, double d) noexcept
{
    return double(w[0]) * a + double(w[1]) * b + double(w[2]) * c + double(w[3]) * d;
}

/// The parameter at which the curve's x is within the tolerance of x, if any.
std::optional<double> solve_t(const tpoint<double>& p0, const tpoint<double>& p1, const tpoint<double>& p2,
                              const tpoint<double>& p3, double x) noexcept
{
    const auto x_at = [&](double t) { return combine(weights(t), p0.x, p1.x, p2.x, p3.x); };

    double t = 0.5;
    for (int step = 0; step < newtonSteps; ++step)
    {
        const double error = x_at(t) - x;
        if (std::abs(error) < tolerance)
            return t;
        const float tf = static_cast<float>(t);
        const float t2 = squared(tf);
        const float a = 1.0f - 2.0f * tf + t2; // (1−t)²
        const float b = 2.0f * (tf - t2);     // 2t(1−t)
        const double derivative = double(a) * (p1.x - p0.x) + double(b) * (p2.x - p1.x) + double(t2) * (p3.x - p2.x);
        // 1 − 3D rather than −3D: close to Newton's step on segments that span
        // many units; where it does not converge, the bisection takes over.
        t = t + error / (1.0 - 3.0 * derivative);
        if (t > 1.0)
            t = 1.0;
        else if (!(t >= 0.0))
            t = 0.0;
    }

    double lo = 0.0;
    double hi = 1.0;
    for (int step = 0; step < bisectionSteps; ++step)
    {
        t = (hi + lo) * 0.5;
        const double at = x_at(t);
        if (std::abs(at - x) < tolerance)
            return t;
        if (at < x)
            lo = t;
        else
            hi = t;
    }
    return std::nullopt;
}

} // namespace

double bezier_curve_y_at_x(const tpoint<double>& p0, const tpoint<double>& p1, const tpoint<double>& p2,
                           const tpoint<double>& p3, double x) noexcept
{
    const auto t = solve_t(p0, p1, p2, p3, x);
    if (!t)
        return std::numeric_limits<double>::quiet_NaN();
    return combine(weights(*t), p0.y, p1.y, p2.y, p3.y);
}

double bezier_curve_t_at_x(const tpoint<double>& p0, const tpoint<double>& p1, const tpoint<double>& p2,
                           const tpoint<double>& p3, double x)
{
    const auto t = solve_t(p0, p1, p2, p3, x);
    if (!t)
        throw std::runtime_error("bad bezier curve");
    return *t;
}

std::string to_utf8(char32_t code_point)
{
    std::string bytes;
    utf8::append(std::uint32_t(code_point), std::back_inserter(bytes));
    return bytes;
}

} // namespace kiv
