// Region rows: copying selected regions and spans of lanes, the conversions
// of pasting onto lanes of another kind, and the play loops an edit leaves
// without a record loop.
#include "arrangement/surface/region_rows.h"
#include "model/automation_region.h"
#include "tests/arrangement/lane_regions.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;
using Row = vyr::test::region_row_t;
using Score::Region;
using vyr::test::lane_regions;

std::vector<std::vector<Row>> rows_of(const region_rows_t& rows)
{
    std::vector<std::vector<Row>> result;
    for (const auto& row : rows)
        result.push_back(lane_regions::rows(row));
    return result;
}

TEST(RegionRows, LookupsAtBoundariesSkipRegionsThatOnlyTouch)
{
    lane_regions lane;
    const auto list = lane.list({ { "A", 0, 4 }, { "B", 4, 8 }, { "C", 10, 12 } });
    using span = std::pair<std::size_t, std::size_t>;
    EXPECT_EQ(regions_during(list, 4, 8), (span { 1, 2 }));
    EXPECT_EQ(regions_during(list, 0, 4), (span { 0, 1 }));
    EXPECT_EQ(regions_during(list, 8, 10), (span { 2, 2 })) << "the gap holds nothing";
    EXPECT_EQ(regions_during(list, 3, 3), (span { 0, 1 })) << "a point inside a region";
    EXPECT_EQ(regions_during(list, 4, 4), (span { 1, 1 })) << "a point on a boundary holds nothing";
    EXPECT_EQ(regions_during({}, 0, 10), (span { 0, 0 }));
}

TEST(RegionRows, SelectedItemsGiveOneRowPerLaneFromTheLeftEdge)
{
    lane_regions lane;
    const auto first = lane.loop("First", 8, 10);
    const auto second = lane.loop("Second", 12, 16, Region::PlayLoop);
    const auto rows = copy_items({ { 5, second }, { 2, first } });
    EXPECT_EQ(rows_of(rows), (std::vector<std::vector<Row>> {
                                 { { "First", 0, 2 } }, {}, {}, { { "Second", 4, 8, Region::PlayLoop } } }));
    EXPECT_NE(rows[0][0], first) << "copies";
    EXPECT_EQ(rows[0][0]->parent(), nullptr);
    EXPECT_EQ(first->time(), (qv::interval<double> { 8, 10 })) << "the lanes stay as they are";

    const auto one_lane = copy_items({ { 0, lane.loop("B", 6, 7) }, { 0, lane.loop("A", 2, 3) } });
    EXPECT_EQ(rows_of(one_lane), (std::vector<std::vector<Row>> { { { "A", 0, 1 }, { "B", 4, 5 } } }))
        << "each row by begin";
    EXPECT_TRUE(copy_items({}).empty());
    EXPECT_TRUE(copy_items({ { 1, lane.loop("Empty", 3, 3) } }).empty()) << "no extent";
}

TEST(RegionRows, ASpanIsCutAtItsEdgesAndKeepsEmptyRows)
{
    lane_regions lane;
    auto recorded = lane.recorded("Rec", 2, 6);
    auto played = lane.loop("Play", 6, 10, Region::PlayLoop, "Rec", 1);
    const std::vector<region_list_t> lanes { { recorded, played }, {}, lane.list({ { "Later", 8, 9 } }) };
    const auto rows = copy_span(lanes, { 4, 8 });
    EXPECT_EQ(rows_of(rows), (std::vector<std::vector<Row>> {
                                 { { "Rec", 0, 2 }, { "Play", 2, 4, Region::PlayLoop } }, {}, {} }));
    EXPECT_TRUE(lane_regions::as_loop(rows[0][0]).takes().empty()) << "a record loop cut on its left loses its takes";
    EXPECT_EQ(lane_regions::as_loop(rows[0][1]).playOffset.load(), 1) << "cut on its right only";
    EXPECT_FALSE(recorded->takes().empty()) << "the lane's own loop keeps them";

    const auto inside = copy_span({ { lane.loop("Long", 0, 16, Region::PlayLoop) } }, { 4, 8 });
    EXPECT_EQ(rows_of(inside), (std::vector<std::vector<Row>> { { { "Long", 0, 4, Region::PlayLoop } } }));
    EXPECT_EQ(lane_regions::as_loop(inside[0][0]).playOffset.load(), 4) << "a play loop cut on its left plays on";
    EXPECT_EQ(rows_length(rows), 4);
    EXPECT_EQ(rows_length({ {}, {} }), 0);
}

TEST(RegionRows, RegionKindsFollowTheirContent)
{
    lane_regions lane;
    EXPECT_EQ(region_kind(*lane.loop("Bare", 0, 1)), content_kind::audio);
    EXPECT_EQ(region_kind(*lane.recorded("Midi", 0, 1)), content_kind::midi);
    auto automation = std::static_pointer_cast<Score::Automation::Region>(lane.automation("Auto", 0, 1));
    EXPECT_EQ(region_kind(*automation), content_kind::control);
    automation->destinations({ Score::Automation::Destination { .value = -42.0f } });
    EXPECT_EQ(region_kind(*automation), content_kind::command);
    automation->destinations({ Score::Automation::Destination { .value = 0.5f } });
    automation->triggerTime = 2;
    EXPECT_EQ(region_kind(*automation), content_kind::command);
    EXPECT_EQ(lane_kind(Audio::Track::instrument), content_kind::midi);
    EXPECT_EQ(lane_kind(Audio::Track::audio), content_kind::audio);
    EXPECT_EQ(lane_kind(Audio::Track::control), content_kind::control);
}

TEST(RegionRows, PastingConvertsToTheLanesKind)
{
    lane_regions lane;
    auto midi_record = lane.recorded("Take", 2, 6);
    midi_record->recordLoopName = "Other";
    midi_record->pitchChgSemis = 5;
    auto script = lane.automation("Script", 1, 3);
    auto command = std::static_pointer_cast<Score::Automation::Region>(lane.automation("Cmd", 0, 4));
    command->triggerTime = 3;
    command->revertDestOnExit = false;
    command->destinations({ Score::Automation::Destination { .arg = 7, .value = 0.25f } });
    command->curve(Score::Automation::Curve { { 0, 4, 0.1f, 0.5f, 0, 0.9f } });

    struct Case { const char* what; std::shared_ptr<Region> source; content_kind lane; Row expected; };
    const Case cases[] {
        { "same kind: a clone", midi_record, content_kind::midi, { "Take", 2, 6, Region::RecordLoop } },
        { "MIDI onto audio keeps the settings", midi_record, content_kind::audio, { "Take", 2, 6, Region::RecordLoop } },
        { "record loop onto a command lane", midi_record, content_kind::command, { "AutomRegion", 2, 6, Region::AutomationCapture } },
        { "script onto a MIDI lane", script, content_kind::midi, { "R", 1, 3, Region::PlayLoop } },
        { "command onto control", command, content_kind::control, { "AutomRegion", 0, 4, Region::AutomationScript } },
    };
    for (const auto& c : cases)
    {
        const auto made = pasted_region(*c.source, c.lane, false);
        EXPECT_NE(made, c.source) << c.what;
        EXPECT_EQ(lane_regions::rows({ made }), std::vector<Row> { c.expected }) << c.what;
        EXPECT_EQ(made->parent(), nullptr) << c.what;
    }

    const auto same = pasted_region(*midi_record, content_kind::midi, false);
    EXPECT_EQ(lane_regions::as_loop(same).takes().size(), 1u) << "a clone keeps the takes";
    const auto audio = pasted_region(*midi_record, content_kind::audio, false);
    const auto& converted = lane_regions::as_loop(audio);
    EXPECT_TRUE(converted.takes().empty());
    EXPECT_EQ(converted.panic_take(), nullptr);
    EXPECT_EQ(converted.recordLoopName, "Other");
    EXPECT_EQ(converted.pitchChgSemis.load(), 5);

    const auto control = std::dynamic_pointer_cast<Score::Automation::Region>(
        pasted_region(*command, content_kind::control, false));
    ASSERT_TRUE(control);
    EXPECT_EQ(control->triggerTime.load(), 3);
    EXPECT_FALSE(control->revertDestOnExit.load());
    ASSERT_EQ(control->destinations().size(), 1u);
    EXPECT_EQ(control->destinations()[0].arg, 7);
    EXPECT_EQ(control->curve(), command->curve());
}

TEST(RegionRows, PasteSpecialMakesARecordLoopIntoAPlayLoopOfItsName)
{
    lane_regions lane;
    const auto made = pasted_region(*lane.recorded("Loop 2", 0, 4), content_kind::midi, true);
    const auto& play = lane_regions::as_loop(made);
    EXPECT_EQ(play.regionType(), Region::PlayLoop);
    EXPECT_EQ(play.name(), "PL");
    EXPECT_EQ(play.recordLoopName, "Loop 2");
    EXPECT_TRUE(play.takes().empty());
    EXPECT_EQ(play.panic_take(), nullptr);

    const auto kept = pasted_region(*lane.loop("P", 0, 4, Region::PlayLoop, "Loop 2"), content_kind::audio, true);
    EXPECT_EQ(kept->name(), "P") << "play loops are pasted as they are";
}

TEST(RegionRows, PlayLoopsWithoutARecordLoopBeforeThemAreFound)
{
    lane_regions lane;
    auto imported = lane.imported("Own", 20, 24);
    imported->recordLoopName = "Gone";
    const region_list_t list { lane.loop("Rec", 0, 4), lane.loop("Fed", 4, 8, Region::PlayLoop, "Rec"),
                               lane.loop("Orphan", 8, 12, Region::PlayLoop, "Gone"),
                               lane.loop("Later", 12, 16, Region::PlayLoop, "After"), lane.loop("After", 16, 20),
                               imported };
    using positions = std::vector<std::size_t>;
    EXPECT_EQ(orphaned_play_loops(list, 0, Audio::Track::audio), (positions { 2, 3 }));
    EXPECT_EQ(orphaned_play_loops(list, 12, Audio::Track::audio), (positions { 3 })) << "from the given beat on";
    EXPECT_TRUE(orphaned_play_loops(list, 0, Audio::Track::command).empty());
    EXPECT_EQ(unfed_play_loops(list, Audio::Track::midi), (positions { 2, 3 }));

    // Delete asks whether any earlier region bears the name; paste only counts record loops.
    const region_list_t named_by_play { lane.loop("P", 0, 4, Region::PlayLoop, "Rec"),
                                        lane.loop("Q", 4, 8, Region::PlayLoop, "P") };
    EXPECT_EQ(orphaned_play_loops(named_by_play, 0, Audio::Track::audio), (positions { 0 }));
    EXPECT_EQ(unfed_play_loops(named_by_play, Audio::Track::audio), (positions { 0, 1 }));
}

} // namespace
