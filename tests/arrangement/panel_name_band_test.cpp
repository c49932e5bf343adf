// The colours and shapes of a track panel's header and footer bands.
#include "arrangement/panel_name_band.h"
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

} // namespace
