#include "audio/track_color.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace Audio {

namespace {

/// 1/255 as a float.
constexpr float byteScale = 0.003921568859368563f;

double linearised(std::uint8_t component)
{
    const auto x = static_cast<double>(static_cast<float>(component) * byteScale);
    if (x > 0.0404482362771076)
        return std::pow((x + 0.055) * 0.9478672985781991, 2.4);
    return x * 0.07739938080495357;
}

constexpr double labThreshold = 0.008856451679035631;
constexpr double labOffset = 0.13793103448275862;
constexpr double cubeThreshold = 0.20689655172413793;
constexpr double linearSlope = 0.12841854934601665;
/// (L* 72.5 in f space − the offset) × the slope: the linear branches' constant.
constexpr double linearBase = 0.0802615933412604;

/// f(t) with the linear branch's product with the white point folded in, as written out.
double labForward(double t, double whitePoint, double foldedSlope)
{
    const double scaled = t * whitePoint;
    return scaled >= labThreshold ? std::pow(scaled, 0.333333333333333) : foldedSlope * t + labOffset;
}

double compressed(double v)
{
    return v > 0.0031306684425005883 ? 1.055 * std::pow(v, 0.4166666666666667) - 0.055 : 12.92 * v;
}

/// To 8 bits and back, in float.
float quantised(float v)
{
    if (v <= 0.0f)
        return 0.0f;
    if (v >= 1.0f)
        return 1.0f;
    return std::trunc(v * 255.996f) * byteScale;
}

std::uint32_t byteOf(float v)
{
    return static_cast<std::uint32_t>(std::lround(std::min(quantised(v), 1.0f) * 255.0f));
}

} // namespace

std::uint32_t track_color_for_hue(double h)
{
    const auto hue = static_cast<float>(h - std::floor(h));
    const juce::Colour pure(hue, 1.0f, 1.0f, static_cast<juce::uint8>(255));
    const std::uint8_t r0 = pure.getRed();
    const std::uint8_t g0 = pure.getGreen();
    const std::uint8_t b0 = pure.getBlue();
    const std::uint8_t a0 = pure.getAlpha();

    const double R = linearised(r0);
    const double G = linearised(g0);
    const double B = linearised(b0);
    const double X = 0.41239558896741424 * R + 0.3575834307637148 * G + 0.18049264738170157 * B;
    const double Y = 0.21258623078559555 * R + 0.7151703037034108 * G + 0.07220049864333623 * B;
    const double Z = 0.019297215491746945 * R + 0.11918386458084854 * G + 0.9504971251315798 * B;

    const double fx = labForward(X, 1.0521265581994328, 8.192948476349287);
    const double fy = labForward(Y, 1.0, 7.787037037037037);
    const double fz = labForward(Z, 0.9184811261313391, 7.152246547004224);

    // The same hue and chroma at the lightness L* = 72.5.
    const double fyFixed = 0.7629310344827586;
    const double fxFixed = fyFixed + (fx - fy);
    const double fzFixed = fyFixed - (fy - fz);
    const double Xf = fxFixed >= cubeThreshold ? fxFixed * fxFixed * fxFixed : (fx - fy) * linearSlope + linearBase;
    const double Yf = fyFixed * fyFixed * fyFixed;
    const double Zf = fzFixed >= cubeThreshold ? fzFixed * fzFixed * fzFixed : linearBase - (fy - fz) * linearSlope;

    double rLin = 3.0800477136 * Xf - 1.5372 * Yf - 0.5428527444 * Zf;
    double gLin = -0.9208968184 * Xf + 1.8758 * Yf + 0.045183291 * Zf;
    double bLin = 0.0529403992 * Xf - 0.204 * Yf + 1.150812978 * Zf;
    const double lowest = std::min({ rLin, gLin, bLin });
    if (lowest < 0.0)
    {
        rLin -= lowest;
        gLin -= lowest;
        bLin -= lowest;
    }

    const auto mix = [](std::uint8_t component, double fixedLightness) {
        const float pureShare = static_cast<float>(component) * byteScale;
        const float fixedShare = quantised(static_cast<float>(compressed(fixedLightness)));
        return static_cast<float>(0.4 * pureShare + 0.6 * fixedShare);
    };
    const float red = mix(r0, rLin);
    const float green = mix(g0, gLin);
    const float blue = mix(b0, bLin);
    const auto alpha = static_cast<float>(0.4 * (static_cast<float>(a0) * byteScale) + 0.6);

    return (byteOf(alpha) << 24) | (byteOf(red) << 16) | (byteOf(green) << 8) | byteOf(blue);
}

} // namespace Audio
