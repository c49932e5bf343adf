#include "arrangement/lanes/track_leader_look.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

namespace event_surface {

namespace {

constexpr double iconLeft = 10, iconTop = 12, iconWidth = 21, iconHeight = 20;
constexpr double labelLeft = 31, labelTop = 10, labelHeight = 20, labelShorter = 113;
constexpr double buttonGap = 5, buttonStep = 18, buttonTop = 13, buttonSize = 13;
constexpr double hitGap = 2.5, hitTop = 3, hitWidth = 18, hitHeight = 29;

constexpr double easing = 0.07;
constexpr float glowTop = 20.0f, glowRise = 0.05f, glowFall = 0.04f, glowGone = 0.05f;

} // namespace

track_leader_layout layout_track_leader(double x0, double y0, double w)
{
    track_leader_layout layout;
    layout.icon = { x0 + iconLeft, y0 + iconTop, iconWidth, iconHeight };
    layout.label = { x0 + labelLeft, y0 + labelTop, w - labelShorter, labelHeight };
    const double right = std::max(x0 + labelLeft, x0 + labelLeft + w - labelShorter);
    for (int k = 0; k < 4; ++k)
    {
        layout.button_images[std::size_t(k)] = { right + buttonGap + buttonStep * k, y0 + buttonTop, buttonSize, buttonSize };
        layout.button_hits[std::size_t(k)] = { right + hitGap + buttonStep * k, y0 + hitTop, hitWidth, hitHeight };
    }
    return layout;
}

kiv::color hsb(double hue, double saturation, double brightness, int alpha)
{
    const juce::Colour c(static_cast<float>(hue), static_cast<float>(std::clamp(saturation, 0.0, 1.0)),
                         static_cast<float>(std::clamp(brightness, 0.0, 1.0)),
                         static_cast<juce::uint8>(std::clamp(alpha, 0, 255)));
    return kiv::color(c.getARGB());
}

kiv::color header_tint(double hue) { return hsb(hue, 0.35, 1.0, 255); }

hsb_value leader_target_color(kiv::color track_color, bool powered)
{
    const hsb_value own { track_color.hue(), track_color.saturation(), track_color.value() };
    if (powered)
        return own;
    return { own.hue, 0.8 * own.saturation, 0.6 * own.value };
}

hsb_value ease_leader_color(hsb_value shown, hsb_value target)
{
    shown.hue += (target.hue - shown.hue) * easing;
    shown.saturation += (target.saturation - shown.saturation) * easing;
    shown.value += (target.value - shown.value) * easing;
    return shown;
}

float next_glow_level(float glow, bool hovered_and_powered)
{
    // Levels this small are denormal on the way to zero: they would only slow the arithmetic.
    if (glow < 1.5f * std::ldexp(1.0f, -125))
        glow = 0.0f;
    if (hovered_and_powered)
        return glow + (glowTop - glow) * glowRise;
    return glow >= glowGone ? glow * glowFall : 0.0f;
}

track_leader_paint paint_track_leader(hsb_value shown, float glow, bool hovered, bool powered, bool glow_enabled)
{
    const double k = glow_enabled ? 1.0 : 2.0;
    const double H = shown.hue, S = shown.saturation, V = shown.value;
    track_leader_paint paint;
    if (powered)
    {
        paint.fill = kiv::hsva(H, S, (hovered ? 0.7 : 0.65) * V, 0.825 + 0.008625 * glow);
        paint.label_fill = hsb(H, S, V, 179);
        paint.border_width = (hovered ? 4.0 : 2.0) / k;
        paint.glow = true;
        paint.glow_thickness = 2.0 * glow;
        paint.glow_color = paint.fill;
    }
    else
    {
        paint.fill = hsb(H, S, (hovered ? 0.7 : 0.65) * V, 243);
        paint.label_fill = hsb(H, S, V, 243);
        paint.border_width = (hovered ? 2.0 : 1.0) / k;
    }
    paint.border = hovered ? hsb(H, 0.8 * S, 1.2 * V, 255) : hsb(H, S, 0.8 * V, 255);
    return paint;
}

} // namespace event_surface
