// The colours and shapes of a track panel's header and footer bands.
#include "arrangement/panel/name_band.h"
#include "ui_toolkit/dyn_arena.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;

TEST(NameBand, ColoursFollowAudibilityAndHighlight)
{
    const kiv::color track(0xff3366ccu), fill(0xff222222u), border(0xff555555u);
    struct Case { const char* what; bool audible, highlighted; kiv::color outline, band; };
    const Case cases[] = {
        { "audible: the track's colour", true, false, track, track.with_alpha(0xB3) },
        { "power off or another track soloed: the header's colours", false, false, border, fill },
        { "pointed at: the highlight outline", true, true, kiv::hover_shade(border), track.with_alpha(0xB3) },
    };
    for (const auto& c : cases)
    {
        const auto look = name_band_colors(track, fill, border, c.audible, c.highlighted);
        EXPECT_EQ(look.border, c.outline) << c.what;
        EXPECT_EQ(look.band, c.band) << c.what;
    }
}

TEST(NameBand, ShapesAndHighlightLines)
{
    kiv::dyn_arena arena;
    auto look = name_band_colors(kiv::color(0xff3366ccu), kiv::color(0xff222222u), kiv::color(0xff555555u), true, false);
    look.body = { 0, 0, 245, 800 };
    look.bottom = 800;
    const auto plain = name_band_passes(arena, look);
    ASSERT_EQ(plain.size(), 3u);
    const auto& rects = std::get<kiv::render::arena_vector<kiv::render::op::fill_rect>>(plain[0]);
    ASSERT_EQ(rects.size(), 6u);
    EXPECT_FLOAT_EQ(rects[0].y, 30.0f) << "the header separator";
    EXPECT_FLOAT_EQ(rects[1].x, 20.0f);
    EXPECT_FLOAT_EQ(rects[1].w, 205.0f);
    EXPECT_FLOAT_EQ(rects[3].y, 770.0f) << "the footer separator";
    EXPECT_EQ(std::get<kiv::render::arena_vector<kiv::render::op::fill_circle>>(plain[1]).size(), 4u);
    EXPECT_TRUE(std::get<kiv::render::arena_vector<kiv::render::op::stroke_circle>>(plain[2]).empty());

    look.highlighted = true;
    const auto lit = name_band_passes(arena, look);
    EXPECT_EQ(std::get<kiv::render::arena_vector<kiv::render::op::fill_rect>>(lit[0]).size(), 6u + 8u);
    EXPECT_EQ(std::get<kiv::render::arena_vector<kiv::render::op::stroke_circle>>(lit[2]).size(), 4u);
}

// The corner circles round the bands' outer corners only: each is drawn in the corner
// square the band's rectangles leave open, never below the header or above the footer.
TEST(NameBand, CornerCirclesStayInsideTheirBands)
{
    kiv::dyn_arena arena;
    auto look = name_band_colors(kiv::color(0xff3366ccu), kiv::color(0xff222222u), kiv::color(0xff555555u), true, true);
    look.body = { 100, 50, 245, 700 };
    look.bottom = 750;
    const auto passes = name_band_passes(arena, look);
    const auto check = [&](float x, float y, float w, float h, float cx, float cy) {
        const bool in_header = y >= 50.0f && y + h <= 50.0f + 20.0f;
        const bool in_footer = y >= 750.0f - 20.0f && y + h <= 750.0f;
        EXPECT_TRUE(in_header || in_footer) << "quad y " << y << " height " << h;
        EXPECT_TRUE(x >= 100.0f && x + w <= 345.0f) << "quad x " << x << " width " << w;
        EXPECT_TRUE(cx >= x && cx <= x + w && cy >= y && cy <= y + h) << "the centre is a corner of its square";
    };
    for (const auto& d : std::get<kiv::render::arena_vector<kiv::render::op::fill_circle>>(passes[1]))
        check(d.x, d.y, d.w, d.h, d.cx, d.cy);
    for (const auto& r : std::get<kiv::render::arena_vector<kiv::render::op::stroke_circle>>(passes[2]))
        check(r.x, r.y, r.w, r.h, r.cx, r.cy);
}

} // namespace
