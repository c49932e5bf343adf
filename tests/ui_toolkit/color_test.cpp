#include "ui_toolkit/color.h"

#include <gtest/gtest.h>

#include <cmath>

using kiv::color;
namespace colors = kiv::colors;

TEST(color, luminosity_follows_the_lightness_formula)
{
    EXPECT_NEAR(colors::white.luminosity(), 0.99998, 1e-5);
    EXPECT_NEAR(colors::black.luminosity(), 0.0, 1e-12);
    EXPECT_NEAR(colors::grey.luminosity(), 0.53584, 1e-5);
}

TEST(color, with_luminosity_matches_the_table)
{
    struct row { color in; double l; std::uint32_t out; };
    const row rows[] = {
        {colors::grey, 0.5, 0xff777777},
        {colors::black, 0.5, 0xff777777},
        {colors::white, 0.0, 0xff000000},
        {colors::grey, 1.0, 0xffffffff},
        {colors::red, 0.5, 0xfff50017},       // green and blue come out negative and are lifted
        {color(0x80ff0000u), 0.5, 0x80f50017}, // alpha kept
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.in.with_luminosity(r.l).argb(), r.out) << std::hex << r.in.argb() << " at " << r.l;

    for (color c : {colors::red, colors::green, colors::blue, colors::grey})
        EXPECT_EQ(c.with_luminosity(c.luminosity()), c) << std::hex << c.argb();
}

TEST(color, hover_and_pressed_shades)
{
    struct row { color in; std::uint32_t hover; std::uint32_t pressed; };
    const row rows[] = {
        {colors::grey, 0xffffffff, 0xff545454},
        {colors::black, 0xffffffff, 0xff000000},
        {colors::red, 0xffffb380, 0},
        {colors::qv_purple, 0xffffe0ff, 0},
        {colors::vantor_blue, 0, 0xff6787b1},
    };
    for (const auto& r : rows)
    {
        if (r.hover != 0)
            EXPECT_EQ(kiv::hover_shade(r.in).argb(), r.hover) << std::hex << r.in.argb();
        if (r.pressed != 0)
            EXPECT_EQ(kiv::pressed_shade(r.in).argb(), r.pressed) << std::hex << r.in.argb();
    }
    // The scrollbar's border: vantor blue darkened twice.
    EXPECT_EQ(kiv::pressed_shade(kiv::pressed_shade(colors::vantor_blue)).argb() & 0xffffff, 0x375980u);
}

TEST(color, hsv_read_outs)
{
    struct row { color c; double hue, saturation, value; };
    const row rows[] = {
        {colors::red, 0.0, 1.0, 1.0},
        {colors::green, 1.0 / 3, 1.0, 1.0},
        {colors::blue, 2.0 / 3, 1.0, 1.0},
        {color(0xffff00ffu), 5.0 / 6, 1.0, 1.0},
        {color(0xffffff00u), 1.0 / 6, 1.0, 1.0}, // a tie goes to red first
        {colors::grey, 0.0, 0.0, 128.0 / 255},
        {colors::black, 0.0, 0.0, 0.0},
    };
    for (const auto& r : rows)
    {
        EXPECT_NEAR(r.c.hue(), r.hue, 1e-6) << std::hex << r.c.argb();
        EXPECT_NEAR(r.c.saturation(), r.saturation, 1e-6) << std::hex << r.c.argb();
        EXPECT_NEAR(r.c.value(), r.value, 1e-6) << std::hex << r.c.argb();
    }
}

TEST(color, hsva_and_fraction_constructors_round_their_own_ways)
{
    EXPECT_EQ(kiv::hsva(0, 1, 1, 1).argb(), 0xffff0000u);
    EXPECT_EQ(kiv::hsva(1.0 / 3, 1, 1, 1).argb(), 0xff00ff00u);
    EXPECT_EQ(kiv::hsva(0, 0, 1, 1).argb(), 0xffffffffu);
    EXPECT_EQ(kiv::hsva(0, 1, 1, 0.5).argb(), 0x7fff0000u);
    EXPECT_EQ(kiv::hsva(2.0 / 3, 0.5, 0.5, 1).argb(), 0xff404080u);

    EXPECT_EQ(color(1.0, 0.0, 0.0, 0.5).argb(), 0x80ff0000u);
    EXPECT_EQ(color(2.0, 0.5, 0.0, 1.0).argb(), 0xffff8000u);
    // Alpha fractions of the slider's colours.
    EXPECT_EQ(color(0, 0, 0, 0.8).alpha(), 0xcc);
    EXPECT_EQ(color(0, 0, 0, 0.7).alpha(), 0xb3);
    EXPECT_EQ(color(0, 0, 0, 0.9).alpha(), 0xe6);
}
