#include "ui_toolkit/color.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr double one_255th = 0.00392156862745098;

std::uint32_t fraction_to_byte(double x) noexcept
{
    // Negative fractions are no colour of any operation here; they clamp to 0.
    return std::uint32_t(std::round(std::clamp(x, 0.0, 1.0) * 255.0));
}

std::uint32_t pack(std::uint32_t a, std::uint32_t r, std::uint32_t g, std::uint32_t b) noexcept
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// sRGB byte to linear light.
double linearise(std::uint8_t c) noexcept
{
    if (c * one_255th > 0.0404482362771076)
        return std::pow(c * 0.0037171266610909765 + 0.05213270142180095, 2.4);
    return c * 0.0003035269835488375;
}

double lab_f(double t) noexcept
{
    if (t >= 0.008856451679035631)
        return std::pow(t, 0.333333333333333);
    return 7.787037037037037 * t + 0.13793103448275862;
}

double lab_f_inverse(double t) noexcept
{
    if (t >= 0.20689655172413793)
        return t * t * t;
    return (t - 0.13793103448275862) * 0.12841854934601665;
}

double luminance_y(double r, double g, double b) noexcept
{
    return 0.21258623078559555 * r + 0.7151703037034108 * g + 0.07220049864333623 * b;
}

std::uint32_t encode_srgb(double c) noexcept
{
    c = c > 0.0031306684425005883 ? 1.055 * std::pow(c, 0.4166666666666667) - 0.055 : 12.92 * c;
    return std::uint32_t(std::round(255.0 * std::clamp(c, 0.0, 1.0)));
}

// The audio library's float-to-int rounding: to nearest, ties to even.
std::uint32_t round_to_int(float v) noexcept
{
    return std::uint32_t(std::nearbyint(double(v)));
}

} // namespace

color::color(double r, double g, double b, double a) noexcept
    : argb_(pack(fraction_to_byte(a), fraction_to_byte(r), fraction_to_byte(g), fraction_to_byte(b)))
{
}

double color::alpha_fraction() const noexcept { return alpha() * one_255th; }
double color::red_fraction() const noexcept { return red() * one_255th; }
double color::green_fraction() const noexcept { return green() * one_255th; }
double color::blue_fraction() const noexcept { return blue() * one_255th; }

double color::value() const noexcept
{
    const int hi = std::max({red(), green(), blue()});
    return double(float(hi) * 0.003921569f);
}

double color::saturation() const noexcept
{
    const int hi = std::max({red(), green(), blue()});
    const int lo = std::min({red(), green(), blue()});
    return hi == 0 ? 0.0 : double(float(hi - lo) / float(hi));
}

double color::hue() const noexcept
{
    const int r = red(), g = green(), b = blue();
    const int hi = std::max({r, g, b});
    const int lo = std::min({r, g, b});
    if (hi == 0 || !(float(hi - lo) / float(hi) > 0.0f))
        return 0.0;
    const float d = 1.0f / float(hi - lo);
    const float rr = float(hi - r) * d, gg = float(hi - g) * d, bb = float(hi - b) * d;
    float h;
    if (r == hi)
        h = bb - gg;
    else if (g == hi)
        h = 2.0f + rr - bb;
    else
        h = 4.0f + gg - rr;
    h *= 0.16666667f;
    if (h < 0.0f)
        h += 1.0f;
    return double(h);
}

double color::luminosity() const noexcept
{
    const double y = luminance_y(linearise(red()), linearise(green()), linearise(blue()));
    return 1.16 * lab_f(y) - 0.16;
}

color color::with_luminosity(double l) const noexcept
{
    const double r = linearise(red()), g = linearise(green()), b = linearise(blue());
    const double x = 0.41239558896741424 * r + 0.3575834307637148 * g + 0.18049264738170157 * b;
    const double y = luminance_y(r, g, b);
    const double z = 0.019297215491746945 * r + 0.11918386458084854 * g + 0.9504971251315798 * b;

    const double fx = lab_f(x * 1.0521265581994328);
    const double fy = lab_f(y);
    const double fz = lab_f(z * 0.9184811261313391);

    const double fy2 = 0.8620689655172413 * l + 0.13793103448275862;
    const double fx2 = fx - fy + fy2;
    const double fz2 = fz - fy + fy2;

    const double xr = lab_f_inverse(fx2);
    const double yr = fy2 >= 0.20689655172413793 ? fy2 * fy2 * fy2 : l * 0.11070564598794538;
    const double zr = lab_f_inverse(fz2);

    double lr = 3.0800477136 * xr - 1.5372 * yr - 0.5428527444 * zr;
    double lg = -0.9208968184 * xr + 1.8758 * yr + 0.045183291 * zr;
    double lb = 0.0529403992 * xr - 0.2040 * yr + 1.150812978 * zr;

    // Out of gamut: lift all three so that the smallest is 0, keeping their differences.
    const double lowest = std::min({lr, lg, lb});
    if (lowest < 0.0)
    {
        lr -= lowest;
        lg -= lowest;
        lb -= lowest;
    }
    return color(pack(alpha(), encode_srgb(lr), encode_srgb(lg), encode_srgb(lb)));
}

color hsva(double hue, double saturation, double value, double alpha) noexcept
{
    float h = float(hue), s = float(saturation), v = float(value);
    const float a = float(alpha);
    const std::uint32_t ab = a <= 0.0f ? 0u : a >= 1.0f ? 255u : std::uint32_t(a * 255.996f);

    v = std::clamp(v * 255.0f, 0.0f, 255.0f);
    const std::uint32_t iv = round_to_int(v);
    if (s <= 0.0f)
        return color(pack(ab, iv, iv, iv));
    s = std::min(1.0f, s);
    h = ((h - std::floor(h)) * 360.0f) / 60.0f;
    const float f = h - std::floor(h);
    const std::uint32_t x = round_to_int(v * (1.0f - s));
    const std::uint32_t rising = round_to_int(v * (1.0f - (s * (1.0f - f))));
    const std::uint32_t falling = round_to_int(v * (1.0f - s * f));
    if (h < 1.0f) return color(pack(ab, iv, rising, x));
    if (h < 2.0f) return color(pack(ab, falling, iv, x));
    if (h < 3.0f) return color(pack(ab, x, iv, rising));
    if (h < 4.0f) return color(pack(ab, x, falling, iv));
    if (h < 5.0f) return color(pack(ab, rising, x, iv));
    return color(pack(ab, iv, x, falling));
}

color hover_shade(color c) noexcept { return c.with_luminosity(std::max(1.5 * c.luminosity(), 1.0)); }
color pressed_shade(color c) noexcept { return c.with_luminosity(c.luminosity() / 1.5); }
color scaled_luminosity(color c, double factor) noexcept { return c.with_luminosity(c.luminosity() * factor); }

} // namespace kiv
