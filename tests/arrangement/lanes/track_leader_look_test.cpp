// The numbers of the track header's look.
#include "arrangement/lanes/track_leader_look.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;

TEST(TrackLeaderLook, LayoutOfTheIconLabelAndButtons)
{
    const auto layout = layout_track_leader(100, 50, 245);
    EXPECT_EQ(layout.icon, (kiv::trect<double> { 110, 62, 21, 20 }));
    EXPECT_EQ(layout.label, (kiv::trect<double> { 131, 60, 132, 20 }));
    const double images[] = { 268, 286, 304, 322 }; // x0 + 168, 186, 204, 222
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(layout.button_images[k], (kiv::trect<double> { images[k], 63, 13, 13 })) << k;
        EXPECT_EQ(layout.button_hits[k], (kiv::trect<double> { images[k] - 2.5, 53, 18, 29 })) << k;
    }
    // A header narrower than the label's margin puts the buttons right after the label's left edge.
    const auto narrow = layout_track_leader(0, 0, 100);
    EXPECT_EQ(narrow.button_images[0].x, 31 + 5);
}

TEST(TrackLeaderLook, GlowRisesFivePercentAndFallsInThreeFrames)
{
    float glow = 0;
    glow = next_glow_level(glow, true);
    EXPECT_FLOAT_EQ(glow, 1.0f);
    glow = next_glow_level(glow, true);
    EXPECT_FLOAT_EQ(glow, 1.0f + 19.0f * 0.05f);
    for (int i = 0; i < 400; ++i)
        glow = next_glow_level(glow, true);
    EXPECT_NEAR(glow, 20.0f, 1e-4);
    glow = 20.0f;
    const float falling[] = { 0.8f, 0.032f, 0.0f };
    for (float expected : falling)
    {
        glow = next_glow_level(glow, false);
        EXPECT_FLOAT_EQ(glow, expected);
    }
}

TEST(TrackLeaderLook, UnpoweredHeadersAreDimmerWithoutGlow)
{
    const kiv::color red = hsb(0.0, 1.0, 1.0, 255);
    const auto on = leader_target_color(red, true);
    const auto off = leader_target_color(red, false);
    EXPECT_DOUBLE_EQ(off.saturation, 0.8 * on.saturation);
    EXPECT_DOUBLE_EQ(off.value, 0.6 * on.value);

    const hsb_value shown { 0.5, 0.6, 0.8 };
    const auto lit = paint_track_leader(shown, 20.0f, true, true, true);
    EXPECT_TRUE(lit.glow);
    EXPECT_DOUBLE_EQ(lit.glow_thickness, 40.0);
    EXPECT_DOUBLE_EQ(lit.border_width, 4.0);
    EXPECT_EQ(lit.fill, kiv::hsva(0.5, 0.6, 0.56, 0.825 + 0.008625 * 20));
    EXPECT_EQ(lit.label_fill.alpha(), 179);
    const auto dark = paint_track_leader(shown, 0.0f, false, false, true);
    EXPECT_FALSE(dark.glow);
    EXPECT_DOUBLE_EQ(dark.border_width, 1.0);
    EXPECT_EQ(dark.fill, hsb(0.5, 0.6, 0.52, 243));
    EXPECT_EQ(dark.border, hsb(0.5, 0.6, 0.64, 255));
    // With the glow switched off, borders are half as wide.
    EXPECT_DOUBLE_EQ(paint_track_leader(shown, 0.0f, true, true, false).border_width, 2.0);
    EXPECT_DOUBLE_EQ(paint_track_leader(shown, 0.0f, true, false, false).border_width, 1.0);
}

TEST(TrackLeaderLook, ColourEasesSevenPercentPerFrame)
{
    const auto next = ease_leader_color({ 0.2, 1.0, 0.3 }, { 0.3, 0.5, 0.9 });
    EXPECT_DOUBLE_EQ(next.hue, 0.2 + 0.1 * 0.07);
    EXPECT_DOUBLE_EQ(next.saturation, 1.0 - 0.5 * 0.07);
    EXPECT_DOUBLE_EQ(next.value, 0.3 + 0.6 * 0.07);
}

TEST(TrackLeaderLook, TintDependsOnTheHueAlone)
{
    // Two colours of hue 210 degrees, of other saturation and brightness.
    EXPECT_EQ(header_tint(kiv::color(0xff336699u).hue()), header_tint(kiv::color(0xff6699ccu).hue()));
    EXPECT_EQ(header_tint(0.0), kiv::color(0xffffa6a6u)); // 255 × (1 − 0.35) = 165.75 → 166
}

} // namespace
