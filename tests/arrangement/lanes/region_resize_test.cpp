// Resizing a region by an edge: the zones, the snapped span, and the lane's
// regions rebuilt from the drag's start.
#include "arrangement/lanes/region_resize.h"
#include "tests/arrangement/lane_regions.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;
using vyr::test::region_row_t;
using Rows = std::vector<region_row_t>;

TEST(RegionResize, EdgeZonesByNodeWidthTable)
{
    EXPECT_DOUBLE_EQ(edge_zone_width(30), 10);
    EXPECT_DOUBLE_EQ(edge_zone_width(90), 20);
    struct Case { double px; double x0; double w; int edge; };
    const Case cases[] = {
        { 100, 100, 30, 0 }, { 110, 100, 30, 0 }, { 110.5, 100, 30, -1 }, { 120, 100, 30, 1 }, { 129.9, 100, 30, 1 },
        { 130, 100, 30, -1 },                                        // the right end itself is outside
        { 120, 100, 90, 0 }, { 125, 100, 90, -1 }, { 170, 100, 90, 1 },
        { 101, 100, 5, -1 }, { 100, 100, 6, 0 }, { 105.9, 100, 6, 1 }, // 6 points qualifies, 5 does not
        { 99, 100, 30, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(grabbed_edge(c.px, c.x0, c.w), c.edge) << c.px << " on " << c.x0 << "+" << c.w;
}

TEST(RegionResize, SnappedSpansMinimumLengthAndTheSongEdgesTable)
{
    struct Case { double b, e; bool right; double x; bool snap; double nb, ne; };
    const Case cases[] = {
        { 0, 4, true, 6.2, true, 0, 7 },      // outwards to the grid line
        { 4, 8, false, 2.7, true, 2, 8 },
        { 0, 4, true, 6.2, false, 0, 6.2 },
        { 2, 4, true, 1.0, true, 2, 3 },      // past the begin: one step long
        { 2, 4, false, 5.0, false, 3, 4 },
        { 2, 4, false, -3.0, true, 0, 4 },    // stops at the song start
        { 0, 0.5, false, -1.0, false, 0, 0.5 }, // the minimum length does not push it before the start
        { 0, 4, true, 250.0, true, 0, 192 },  // the song end bounds it once it cannot grow
    };
    for (const auto& c : cases)
    {
        const auto span = resized_span({ c.b, c.e }, c.right, c.x, 1.0, c.snap, 0.0, 192.0);
        EXPECT_DOUBLE_EQ(span.begin, c.nb) << c.b << "-" << c.e << " to " << c.x;
        EXPECT_DOUBLE_EQ(span.end, c.ne) << c.b << "-" << c.e << " to " << c.x;
    }
}

TEST(RegionResize, NeighboursComeBackWholeInTheSameDrag)
{
    vyr::test::lane_regions make;
    const auto before = make.list({ { "A", 0, 4 }, { "B", 4, 8 }, { "C", 10, 12 } });
    const auto step = [&](double x) {
        return vyr::test::lane_regions::rows(resized_regions(before, 0, resized_span({ 0, 4 }, true, x, 1, false, 0, 192)));
    };
    EXPECT_EQ(step(6), (Rows { { "A", 0, 6 }, { "B", 6, 8 }, { "C", 10, 12 } }));
    EXPECT_EQ(step(9), (Rows { { "A", 0, 9 }, { "C", 10, 12 } }));
    EXPECT_EQ(step(5), (Rows { { "A", 0, 5 }, { "B", 5, 8 }, { "C", 10, 12 } }));
    EXPECT_EQ(step(3), (Rows { { "A", 0, 3 }, { "B", 4, 8 }, { "C", 10, 12 } })) << "a shrinking edge leaves a gap";
    EXPECT_EQ(vyr::test::lane_regions::rows(before), (Rows { { "A", 0, 4 }, { "B", 4, 8 }, { "C", 10, 12 } }))
        << "the drag's start list is never changed";

    // Growing the left edge of C over B.
    const auto left = resized_regions(before, 2, resized_span({ 10, 12 }, false, 6.5, 1, false, 0, 192));
    EXPECT_EQ(vyr::test::lane_regions::rows(left), (Rows { { "A", 0, 4 }, { "B", 4, 6.5 }, { "C", 6.5, 12 } }));
}

TEST(RegionResize, APlayLoopAdvancesTheNeighboursPlayOffsetARecordLoopDoesNot)
{
    vyr::test::lane_regions make;
    for (const auto type : { Score::Region::PlayLoop, Score::Region::RecordLoop })
    {
        const event_surface::region_list_t before = { make.loop("A", 0, 4, type), make.loop("P", 4, 8, Score::Region::PlayLoop, "", 1.0) };
        const auto after = resized_regions(before, 0, { 0, 6 });
        ASSERT_EQ(after.size(), 2u);
        const double offset = vyr::test::lane_regions::as_loop(after[1]).playOffset.load();
        EXPECT_DOUBLE_EQ(offset, type == Score::Region::PlayLoop ? 3.0 : 1.0) << type;
        EXPECT_EQ(after[1]->name(), "P");
    }
}

} // namespace
