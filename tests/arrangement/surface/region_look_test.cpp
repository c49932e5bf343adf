// How region nodes look: fill by track colour, outline by kind, corner
// radius and resize zone by width.
#include "arrangement/surface/region_look.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;
using Score::Region;

TEST(RegionLook, FillIsTheTrackColourDarkenedAndTranslucent)
{
    struct Case { std::uint32_t track, fill; };
    const Case cases[] {
        { 0xffffffff, 0xb3383838 },
        { 0xff000000, 0xb3000000 },
        { 0xffff0000, 0xb3380000 },
        { 0xff8080ff, 0xb31c1c38 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(region_look::fill(c.track).argb(), c.fill) << std::hex << c.track;
}

TEST(RegionLook, OutlineFollowsTheRegionTypeAndTheLane)
{
    struct Case { Audio::Track::Type lane; Region::Type region; kiv::color outline; };
    const Case cases[] {
        { Audio::Track::audio, Region::RecordLoop, region_look::red },
        { Audio::Track::midi, Region::PlayLoop, region_look::green },
        { Audio::Track::audio, Region::AutomationCapture, region_look::green },
        { Audio::Track::command, Region::AutomationCapture, region_look::yellow },
        { Audio::Track::control, Region::AutomationScript, region_look::blue },
        { Audio::Track::command, Region::RecordLoop, region_look::blue },
    };
    for (const auto& c : cases)
        EXPECT_EQ(region_look::outline(c.lane, c.region), c.outline) << c.lane << " " << c.region;
    EXPECT_EQ(region_look::red.argb(), 0xffff1313u);
    EXPECT_EQ(region_look::darkened(region_look::green).argb(), 0xff26a426u);
    EXPECT_EQ(region_look::darkened(region_look::red).argb(), 0xffd93434u);
}

TEST(RegionLook, CornerRadiusAndResizeZoneGrowWithWidthUpToALimit)
{
    EXPECT_EQ(region_look::corner_radius(12), 2);
    EXPECT_EQ(region_look::corner_radius(50), 10);
    EXPECT_EQ(region_look::corner_radius(500), 10);

    struct Case { double width, x; bool resize; };
    const Case cases[] {
        { 5, 100, false },    // too narrow for any zone
        { 30, 100, true },    // left edge
        { 30, 110, true },    // 10 points in: a third of 30
        { 30, 111, false },
        { 30, 120, true },    // 10 points from the right edge
        { 30, 130, false },   // the right edge itself lies outside
        { 90, 120, true },    // 20 points in: the zone's cap
        { 90, 121, false },
        { 30, 99, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(region_look::in_resize_zone({ 100, 50, c.width, 30 }, { c.x, 60 }), c.resize)
            << c.width << " wide at " << c.x;
    EXPECT_FALSE(region_look::in_resize_zone({ 100, 50, 30, 30 }, { 100, 80 })) << "below the node";
}

} // namespace
