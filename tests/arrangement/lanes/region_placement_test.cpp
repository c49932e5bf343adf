// Placing a region on a lane and erasing time: what is cut, what is left out,
// the names the placed region takes and the record loop a play loop plays.
#include "arrangement/lanes/region_placement.h"
#include "arrangement/lanes/unique_region_name.h"
#include "tests/arrangement/lane_regions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using event_surface::place_region;
using Row = vyr::test::region_row_t;
using Score::Region;
using vyr::test::lane_regions;

constexpr qv::interval<double> song { 0, 192 };

TEST(RegionPlacement, CutsWhatLiesUnderThePlacedRegion)
{
    struct Case { const char* what; Row existing; std::vector<Row> left, right; };
    const Case cases[] {
        { "ends before", { "Old", 0, 2 }, { { "Old", 0, 2 } }, {} },
        { "ends at its begin", { "Old", 0, 4 }, { { "Old", 0, 4 } }, {} },
        { "ends inside", { "Old", 0, 6 }, { { "Old", 0, 4 } }, {} },
        { "lies inside", { "Old", 5, 7 }, {}, {} },
        { "covers the same span", { "Old", 4, 8 }, {}, {} },
        { "begins inside", { "Old", 6, 10 }, {}, { { "Old", 8, 10 } } },
        { "begins at its end", { "Old", 8, 10 }, {}, { { "Old", 8, 10 } } },
        { "spans it", { "Old", 2, 10 }, { { "Old", 2, 4 } }, { { "Old", 8, 10 } } },
        { "leaves a left piece below the minimum", { "Old", 4 - 1e-6, 6 }, {}, {} },
        { "leaves a right piece below the minimum", { "Old", 2, 8 + 1e-6 }, { { "Old", 2, 4 } }, {} },
        { "begins after it", { "Old", 12, 14 }, {}, { { "Old", 12, 14 } } },
    };
    for (const auto& c : cases)
    {
        lane_regions lane;
        const auto list = lane.list({ c.existing });
        const auto placed = lane.loop("New", 4, 8);
        const auto result = place_region(list, placed, Audio::Track::audio, song);
        ASSERT_TRUE(result) << c.what;
        auto expected = c.left;
        expected.push_back({ "New", 4, 8 });
        expected.insert(expected.end(), c.right.begin(), c.right.end());
        EXPECT_EQ(lane_regions::rows(result->regions), expected) << c.what;
        EXPECT_EQ(result->index, c.left.size()) << c.what;
        EXPECT_EQ(result->regions[result->index], placed) << c.what;
        for (const auto& region : result->regions)
            EXPECT_NE(region, list.front()) << c.what << ": the lane's own region is never reused";
        EXPECT_EQ(lane_regions::rows(list), std::vector<Row> { c.existing }) << c.what << ": the old list is untouched";
    }
}

TEST(RegionPlacement, APieceOfExactlyTheMinimumLengthStays)
{
    lane_regions lane;
    const auto list = lane.list({ { "Tiny", 0, event_surface::min_piece_length } });
    const auto result = place_region(list, lane.loop("New", 0.5, 1), Audio::Track::audio, song);
    ASSERT_TRUE(result);
    EXPECT_EQ(lane_regions::rows(result->regions),
              (std::vector<Row> { { "Tiny", 0, event_surface::min_piece_length }, { "New", 0.5, 1 } }));
}

TEST(RegionPlacement, CutRecordLoopsLoseTheirTakesAndPlayLoopsCutOnTheLeftAdvance)
{
    lane_regions lane;
    const event_surface::region_list_t list { lane.recorded("Before", 0, 2), lane.recorded("Under", 3, 12),
                                              lane.loop("Play", 12, 16, Region::PlayLoop, "", 0.5),
                                              lane.loop("Touching", 16, 20, Region::PlayLoop, "", 0.25) };
    auto result = place_region(list, lane.loop("New", 6, 13), Audio::Track::audio, song);
    ASSERT_TRUE(result);
    ASSERT_EQ(lane_regions::rows(result->regions),
              (std::vector<Row> { { "Before", 0, 2 }, { "Under", 3, 6 }, { "New", 6, 13 },
                                  { "Play", 13, 16, Region::PlayLoop }, { "Touching", 16, 20, Region::PlayLoop } }));
    const auto& before = lane_regions::as_loop(result->regions[0]);
    EXPECT_EQ(before.takes().size(), 1u);
    EXPECT_NE(before.panic_take(), nullptr);
    const auto& cut = lane_regions::as_loop(result->regions[1]);
    EXPECT_TRUE(cut.takes().empty());
    EXPECT_EQ(cut.panic_take(), nullptr);
    EXPECT_EQ(lane_regions::as_loop(list[1]).takes().size(), 1u) << "the lane's own loop keeps its takes";
    EXPECT_DOUBLE_EQ(lane_regions::as_loop(result->regions[3]).playOffset.load(), 1.5);
    EXPECT_DOUBLE_EQ(lane_regions::as_loop(result->regions[4]).playOffset.load(), 0.25);

    // Erasing inside the record loop splits it into two pieces without takes.
    const auto erased = event_surface::erase_time({ lane.recorded("Whole", 0, 10) }, { 4, 6 });
    ASSERT_EQ(lane_regions::rows(erased), (std::vector<Row> { { "Whole", 0, 4 }, { "Whole", 6, 10 } }));
    EXPECT_TRUE(lane_regions::as_loop(erased[0]).takes().empty());
    EXPECT_TRUE(lane_regions::as_loop(erased[1]).takes().empty());
}

TEST(RegionPlacement, TheRegionIsKeptWithinTheSong)
{
    lane_regions lane;
    const auto beyond = lane.recorded("Long", 180, 200);
    const auto result = place_region({}, beyond, Audio::Track::audio, song);
    ASSERT_TRUE(result);
    EXPECT_EQ(lane_regions::rows(result->regions), (std::vector<Row> { { "Long", 180, 192 } }));
    EXPECT_TRUE(beyond->takes().empty()) << "cut like any other record loop";

    const auto early = lane.loop("Early", -2, 3, Region::PlayLoop);
    ASSERT_TRUE(place_region({}, early, Audio::Track::audio, song));
    EXPECT_EQ(early->time(), (qv::interval<double> { 0, 3 }));
    EXPECT_DOUBLE_EQ(early->playOffset.load(), 2.0);

    EXPECT_FALSE(place_region({}, lane.loop("Outside", 193, 196), Audio::Track::audio, song));
    EXPECT_FALSE(place_region({}, lane.loop("Barely inside", 192 - 1e-6, 194), Audio::Track::audio, song));
    EXPECT_TRUE(place_region({}, lane.loop("Short", 10, 10), Audio::Track::audio, song)) << "not cut: placed as it is";
    const auto inside = lane.recorded("Inside", 0, 192);
    ASSERT_TRUE(place_region({}, inside, Audio::Track::audio, song));
    EXPECT_EQ(inside->takes().size(), 1u);
}

TEST(RegionNames, ClashingNamesAreNumberedFromOneOnTheirBase)
{
    struct Case { std::vector<std::string> others; std::string name, expected; };
    const Case cases[] {
        { {}, "Loop", "Loop" },
        { { "Loop 1" }, "Loop", "Loop" },
        { { "Loop" }, "Loop", "Loop 1" },
        { { "Loop", "Loop 1" }, "Loop", "Loop 2" },
        { { "Loop 7" }, "Loop 7", "Loop 1" },
        { { "Loop 7", "Loop 1" }, "Loop 7", "Loop 2" },
        { { "Loop" }, "Loop 7", "Loop 7" },
        { { "7" }, "7", "7 1" },
        { { "A 1 2" }, "A 1 2", "A 1 1" },
        { { "Loop 12x" }, "Loop 12x", "Loop 12x 1" },
        { { "Two  3" }, "Two  3", "Two  1" },
    };
    for (const auto& c : cases)
    {
        lane_regions lane;
        event_surface::region_list_t others;
        for (const auto& name : c.others)
            others.push_back(lane.loop(name, 0, 1));
        EXPECT_EQ(event_surface::find_unique_name(others, c.name), c.expected) << c.name;
    }
}

TEST(RegionNames, ARegionPlacedInsideAnotherTakesANameNeitherPieceBears)
{
    lane_regions lane;
    const auto placed = lane.loop("Loop", 4, 6);
    const auto result = place_region(lane.list({ { "Loop", 0, 10 } }), placed, Audio::Track::audio, song);
    ASSERT_TRUE(result);
    EXPECT_EQ(lane_regions::rows(result->regions),
              (std::vector<Row> { { "Loop", 0, 4 }, { "Loop 1", 4, 6 }, { "Loop", 6, 10 } }));

    // A region the placed one removes no longer counts as a clash.
    const auto covering = lane.loop("Loop", 0, 10);
    ASSERT_TRUE(place_region(lane.list({ { "Loop", 2, 3 } }), covering, Audio::Track::audio, song));
    EXPECT_EQ(covering->name(), "Loop");
}

TEST(PlayLoopLink, ANewPlayLoopPlaysTheNearestRecordLoopBeforeIt)
{
    constexpr auto rec = Region::RecordLoop;
    constexpr auto play = Region::PlayLoop;
    struct Case
    {
        const char* what;
        std::vector<Row> lane;
        Row placed;
        std::string recordLoopName;
        Audio::Track::Type track = Audio::Track::audio;
        std::string expected;
    };
    const Case cases[] {
        { "after a record loop", { { "V", 0, 4, rec } }, { "R", 4, 8, play }, "", Audio::Track::audio, "V" },
        { "inside a record loop", { { "V", 0, 10, rec } }, { "R", 4, 6, play }, "", Audio::Track::instrument, "V" },
        { "naming one after it", { { "A", 0, 2, rec }, { "B", 10, 12, rec } }, { "R", 4, 6, play }, "B",
          Audio::Track::midi, "A" },
        { "naming an earlier one", { { "A", 0, 2, rec }, { "B", 2, 4, rec } }, { "R", 6, 8, play }, "A",
          Audio::Track::audio, "A" },
        { "naming a play loop before it", { { "A", 0, 2, rec }, { "P", 2, 4, play } }, { "R", 6, 8, play }, "P",
          Audio::Track::audio, "A" },
        { "without a record loop before it", { { "P", 0, 2, play }, { "B", 10, 12, rec } }, { "R", 4, 6, play },
          "Old", Audio::Track::audio, "Old" },
        { "on a control track", { { "V", 0, 4, rec } }, { "R", 4, 8, play }, "", Audio::Track::control, "" },
        { "on a command track", { { "V", 0, 4, rec } }, { "R", 4, 8, play }, "X", Audio::Track::command, "X" },
        { "a record loop", { { "V", 0, 4, rec } }, { "Loop", 4, 8, rec }, "", Audio::Track::audio, "" },
    };
    for (const auto& c : cases)
    {
        lane_regions lane;
        const auto placed = lane.loop(c.placed.name, c.placed.begin, c.placed.end, c.placed.type, c.recordLoopName);
        ASSERT_TRUE(place_region(lane.list(c.lane), placed, c.track, song)) << c.what;
        EXPECT_EQ(placed->recordLoopName, c.expected) << c.what;
    }

    lane_regions lane;
    const auto own = lane.imported("Imported", 4, 8);
    ASSERT_TRUE(place_region(lane.list({ { "V", 0, 4, rec } }), own, Audio::Track::audio, song));
    EXPECT_EQ(own->recordLoopName, "") << "a play loop with its own clip is never linked";
}

TEST(EraseTime, LeavesTheSpanEmptyAndCopiesEverythingElse)
{
    struct Case { const char* what; qv::interval<double> span; std::vector<Row> expected; };
    const std::vector<Row> lane { { "A", 0, 4 }, { "B", 4, 10 }, { "C", 12, 14 } };
    const Case cases[] {
        { "inside one region", { 5, 7 }, { { "A", 0, 4 }, { "B", 4, 5 }, { "B", 7, 10 }, { "C", 12, 14 } } },
        { "over whole regions", { 3, 15 }, { { "A", 0, 3 } } },
        { "exactly one region", { 4, 10 }, { { "A", 0, 4 }, { "C", 12, 14 } } },
        { "touching no region", { 10, 12 }, lane },
        { "given backwards", { 7, 5 }, { { "A", 0, 4 }, { "B", 4, 5 }, { "B", 7, 10 }, { "C", 12, 14 } } },
    };
    for (const auto& c : cases)
    {
        lane_regions regions;
        const auto list = regions.list(lane);
        const auto erased = event_surface::erase_time(list, c.span);
        EXPECT_EQ(lane_regions::rows(erased), c.expected) << c.what;
        for (const auto& region : erased)
            EXPECT_EQ(std::count(list.begin(), list.end(), region), 0) << c.what << ": every region is a new copy";
    }
}

} // namespace
