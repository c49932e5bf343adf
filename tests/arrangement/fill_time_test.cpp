// Filling the time after a region, and locking the selected record loops.
#include "arrangement/fill_time.h"
#include "arrangement/loop_locking.h"
#include "tests/arrangement/lane_regions.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Row = vyr::test::region_row_t;
using Score::Region;
using vyr::test::lane_regions;

constexpr auto rec = Region::RecordLoop;
constexpr auto play = Region::PlayLoop;
constexpr auto script = Region::AutomationScript;
constexpr qv::interval<double> song { 0, 64 };

TEST(FillTime, FillsTheGapAfterTheLastRegionBeginningBeforeTheBeat)
{
    struct Case
    {
        const char* what;
        std::vector<Row> lane;
        double beat;
        std::optional<std::vector<Row>> expected; // none: nothing to fill
        std::size_t index = 0;
    };
    const Case cases[] {
        { "a record loop before a play loop", { { "V", 0, 4, rec }, { "P", 8, 12, play } }, 2,
          std::vector<Row> { { "V", 0, 4, rec }, { "PL", 4, 8, play }, { "P", 8, 12, play } }, 1 },
        { "a record loop with nothing after it", { { "V", 0, 4, rec } }, 2,
          std::vector<Row> { { "V", 0, 4, rec }, { "PL", 4, 64, play } }, 1 },
        { "a name the lane already bears", { { "PL", 0, 2, play }, { "V", 2, 4, rec }, { "X", 8, 9, rec } }, 3,
          std::vector<Row> { { "PL", 0, 2, play }, { "V", 2, 4, rec }, { "PL 1", 4, 8, play }, { "X", 8, 9, rec } }, 2 },
        { "a play loop grows to the next region", { { "P", 0, 4, play }, { "Q", 10, 12, rec } }, 2,
          std::vector<Row> { { "P", 0, 10, play }, { "Q", 10, 12, rec } }, 0 },
        { "an automation region grows to the song's end", { { "A", 0, 4, script } }, 6,
          std::vector<Row> { { "A", 0, 64, script } }, 0 },
        { "the region whose end the beat is", { { "V", 0, 4, rec }, { "P", 6, 8, play }, { "Q", 10, 12, rec } }, 8,
          std::vector<Row> { { "V", 0, 4, rec }, { "P", 6, 10, play }, { "Q", 10, 12, rec } }, 1 },
        { "a region beyond the song's end does not count", { { "P", 0, 4, play }, { "Late", 70, 72, rec } }, 1,
          std::vector<Row> { { "P", 0, 64, play }, { "Late", 70, 72, rec } }, 0 },
        { "a record loop ending at the next region", { { "V", 0, 4, rec }, { "P", 4, 8, play } }, 2, std::nullopt },
        { "a record loop ending at the song's end", { { "V", 60, 64, rec } }, 62, std::nullopt },
        { "a region reaching past the song's end", { { "P", 60, 70, play } }, 62, std::nullopt },
        { "the beat left of every region", { { "V", 4, 8, rec } }, 2, std::nullopt },
        { "the beat at the first region's begin", { { "V", 4, 8, rec } }, 4, std::nullopt },
        { "an empty lane", {}, 2, std::nullopt },
    };
    for (const auto& c : cases)
    {
        lane_regions lane;
        const auto list = lane.list(c.lane);
        const auto filled = event_surface::fill_after(list, c.beat, song, Audio::Track::audio, nullptr);
        ASSERT_EQ(filled.has_value(), c.expected.has_value()) << c.what;
        if (!filled)
            continue;
        EXPECT_EQ(lane_regions::rows(filled->regions), *c.expected) << c.what;
        EXPECT_EQ(filled->index, c.index) << c.what;
        EXPECT_EQ(lane_regions::rows(list), c.lane) << c.what << ": the lane's own regions are untouched";
    }
}

TEST(FillTime, TheNewPlayLoopPlaysTheRecordLoopWithDefaultSettings)
{
    lane_regions lane;
    const auto list = lane.list({ { "V", 0, 4, rec }, { "P", 8, 12, play } });
    Score::RegionSequence sequence(Application::Object::genRandomId(), "regions", nullptr);
    const auto filled = event_surface::fill_after(list, 2, song, Audio::Track::instrument, &sequence);
    ASSERT_TRUE(filled);
    const auto& loop = lane_regions::as_loop(filled->regions[filled->index]);
    EXPECT_EQ(loop.recordLoopName, "V");
    EXPECT_EQ(loop.parent(), &sequence);
    EXPECT_EQ(loop.playOffset.load(), 0.0);
    EXPECT_TRUE(loop.playLooped.load());
    EXPECT_FALSE(loop.locked.load());
    EXPECT_TRUE(loop.tempoAdjust.load());
    EXPECT_FALSE(loop.retrigger.load());
    EXPECT_EQ(loop.pitchChgSemis.load(), 0);
    EXPECT_EQ(loop.CCOrPgmValue.load(), -1);
    EXPECT_TRUE(loop.takes().empty());
    EXPECT_EQ(loop.panic_take(), nullptr);
}

TEST(LoopLocking, SelectedRecordLoopsLockTogetherUnlessAllAreLocked)
{
    lane_regions lane;
    const auto open = lane.loop("Open", 0, 4);
    const auto sealed = lane.loop("Sealed", 4, 8);
    sealed->locked = true;
    const auto player = lane.loop("Player", 8, 12, play);
    const auto automation = lane.automation("Auto", 12, 16);

    EXPECT_TRUE(event_surface::lock_selected_record_loops({ open, sealed, player, automation }));
    EXPECT_TRUE(open->locked.load());
    EXPECT_TRUE(sealed->locked.load());
    EXPECT_FALSE(player->locked.load()) << "play loops are left alone";

    EXPECT_FALSE(event_surface::lock_selected_record_loops({ open, sealed, player }));
    EXPECT_FALSE(open->locked.load());
    EXPECT_FALSE(sealed->locked.load());

    player->locked = true;
    EXPECT_FALSE(event_surface::lock_selected_record_loops({ player }));
    EXPECT_TRUE(player->locked.load()) << "only play loops selected: nothing changes";

    // An unlocked play loop does not make locked record loops lock again.
    sealed->locked = true;
    player->locked = false;
    EXPECT_FALSE(event_surface::lock_selected_record_loops({ sealed, player }));
    EXPECT_FALSE(sealed->locked.load());
    EXPECT_FALSE(player->locked.load());
}

} // namespace
