// The selection on the surface, headless: ranges and rectangles, copy rows,
// delete with the unassigning of orphaned play loops, paste with its undo
// and its dropped rows, and dragging the selection.
#include "arrangement/loops/loop_node.h"
#include "arrangement/surface/region_clipboard.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "model/loop.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

namespace {

using Shown = std::vector<std::tuple<std::string, double, double>>;
using Score::Region;
using Track = Audio::Track;
using vyr::test::surface_harness;

const std::vector<Track::Type> six_audio(6, Track::audio);

std::shared_ptr<event_surface::RegionNode> node_at(surface_harness& h, int lane, double beat)
{
    auto* node = h.lane(lane).region_at(beat);
    return node ? std::static_pointer_cast<event_surface::RegionNode>(node->shared_from_this()) : nullptr;
}

TEST(SurfaceSelection, RangesCoverWholeLanesAndSkipEdgeTouches)
{
    surface_harness h(six_audio);
    h.place(0, 0, 1, Region::RecordLoop, "Touches left");
    h.place(1, 2, 3, Region::RecordLoop, "Inside");
    h.place(2, 4, 6, Region::RecordLoop, "Touches right");
    h.place(2, 0.5, 1.5, Region::RecordLoop, "Overlaps");
    auto& area = *h.surface().selection();
    area.select_range({ 2, 4.0 }, { 0, 1.0 });
    EXPECT_EQ(area.stored_bounds, (kiv::trect<double> { 1, 0, 3, 3 }));
    std::vector<std::string> names;
    for (const auto& node : area.items)
        names.push_back(std::string(node->region()->name()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "Inside", "Overlaps" }));
    for (const auto& node : area.items)
        EXPECT_TRUE(node->selected && node->glow && node->glow_thickness == 14);

    area.mode = event_surface::SelectionArea::rectangle_mode;
    area.select_range({ 1, 2.5 }, { 1, 2.5 });
    EXPECT_EQ(area.items.size(), 1u) << "a point inside a region selects it";
    EXPECT_EQ(area.selected_rect(), (kiv::trect<double> {})) << "but the rectangle has no area";
}

TEST(SurfaceSelection, ItemRectanglesAndTracks)
{
    surface_harness h(six_audio);
    h.place(3, 2, 6);
    h.place(1, 5, 9);
    h.place(4, 0, 1);
    auto& area = *h.surface().selection();
    area.mode = event_surface::SelectionArea::item_mode;
    area.select(node_at(h, 3, 3), event_surface::SelectionArea::select_, event_surface::SelectionArea::add);
    area.select(node_at(h, 1, 6), event_surface::SelectionArea::select_, event_surface::SelectionArea::add);
    EXPECT_EQ(area.selected_rect(), (kiv::trect<double> { 2, 1, 7, 3 }));
    area.select(node_at(h, 4, 0.5), event_surface::SelectionArea::select_, event_surface::SelectionArea::add);
    const auto lanes = area.item_tracks();
    ASSERT_EQ(lanes.size(), 3u);
    EXPECT_EQ(&lanes[0].get(), &h.lane(1));
    EXPECT_EQ(&lanes[2].get(), &h.lane(4));
    area.select(node_at(h, 4, 0.5), event_surface::SelectionArea::toggle, event_surface::SelectionArea::add);
    EXPECT_EQ(area.items.size(), 2u);
    EXPECT_FALSE(node_at(h, 4, 0.5)->selected);
}

TEST(SurfaceSelection, CopyGivesOneRowPerLaneFromTheTopSelectedLane)
{
    surface_harness h(six_audio);
    h.place(2, 8, 10, Region::RecordLoop, "First");
    h.place(5, 12, 14, Region::RecordLoop, "Second");
    auto& area = *h.surface().selection();
    area.mode = event_surface::SelectionArea::item_mode;
    area.select(node_at(h, 2, 9), event_surface::SelectionArea::select_, event_surface::SelectionArea::add);
    area.select(node_at(h, 5, 13), event_surface::SelectionArea::select_, event_surface::SelectionArea::add);
    const auto rows = area.copy_();
    ASSERT_EQ(rows.size(), 4u);
    ASSERT_EQ(rows[0].size(), 1u);
    EXPECT_EQ(rows[0][0]->time().begin, 0);
    EXPECT_TRUE(rows[1].empty() && rows[2].empty());
    ASSERT_EQ(rows[3].size(), 1u);
    EXPECT_EQ(rows[3][0]->time().begin, 4);
}

TEST(SurfaceSelection, DeletingARecordLoopUnassignsThePlayLoopsThatPlayedIt)
{
    surface_harness h({ Track::audio, Track::audio });
    h.place(0, 0, 4, Region::RecordLoop, "Rec");
    h.place(0, 8, 12, Region::PlayLoop);
    h.place(1, 0, 4, Region::RecordLoop, "Rec");
    h.place(1, 8, 12, Region::PlayLoop);
    auto& area = *h.surface().selection();
    area.select_range({ 0, 0.0 }, { 0, 4.0 });
    const double end = h.song().endBeats.load();
    area.del_(false);
    auto* play = dynamic_cast<event_surface::LoopNode*>(h.lane(0).region_at(9));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->loop().recordLoopName, "");
    EXPECT_EQ(play->record_loop_label->text_value, "Not assigned");
    auto* other = dynamic_cast<event_surface::LoopNode*>(h.lane(1).region_at(9));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->loop().recordLoopName, "Rec") << "other lanes are untouched";
    EXPECT_EQ(h.song().endBeats.load(), end);
    EXPECT_EQ(h.newest_undo(), "Delete selection area");
}

void click_at(surface_harness& h, kiv::tpoint<double> at)
{
    for (const auto type : { kiv::event_type::mouse_down, kiv::event_type::mouse_up })
        h.stage().route(surface_harness::pointer(type, at));
}

TEST(SurfaceSelection, AClickOnAPlayLoopsLabelSelectsItWhenThereIsNoRecordLoopToChoose)
{
    // A short play loop is mostly label: the click must still select it.
    surface_harness h({ Track::audio });
    h.place(0, 4, 8, Region::PlayLoop);
    h.frame();
    auto* play = dynamic_cast<event_surface::LoopNode*>(h.lane(0).region_at(5));
    ASSERT_NE(play, nullptr);
    const auto label = play->record_loop_label->local_to_global(play->record_loop_label->bounds());
    click_at(h, { label.x + 5, label.y + label.h / 2 });
    EXPECT_TRUE(play->selected);
    const auto& items = h.surface().selection()->items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.front().get(), play);
}

TEST(SurfaceSelection, PasteLandsAtTheCaretAndOneUndoTakesItBack)
{
    surface_harness h(six_audio);
    h.place(0, 0, 4, Region::RecordLoop, "A");
    h.place(1, 2, 6, Region::RecordLoop, "B");
    auto& area = *h.surface().selection();
    area.select_range({ 0, 0.0 }, { 1, 6.0 });
    event_surface::region_clipboard() = area.copy_();
    h.surface().caret(2, 16);
    const double end_before = h.song().endBeats.load();
    area.paste(false);
    EXPECT_EQ(h.shown(2), (Shown { { "A", 16, 20 } }));
    EXPECT_EQ(h.shown(3), (Shown { { "B", 18, 22 } }));
    EXPECT_EQ(h.surface().caret_beat(), 22);
    EXPECT_EQ(h.newest_undo(), "Paste selection area");
    h.undo();
    EXPECT_TRUE(h.shown(2).empty() && h.shown(3).empty());
    EXPECT_EQ(h.surface().caret_lane(), 2);
    EXPECT_EQ(h.surface().caret_beat(), 16);
    EXPECT_EQ(h.song().endBeats.load(), end_before);

    h.surface().caret(5, 0);
    area.paste(false);
    EXPECT_EQ(h.shown(5), (Shown { { "A", 0, 4 } })) << "rows past the last lane are dropped";
    event_surface::region_clipboard().clear();
}

TEST(SurfaceSelection, DragSnapsInHalfStepsAndCopiesWithAnyModifier)
{
    struct Case { double d; double x; };
    for (const auto& c : { Case { 0.3, 2.3 }, Case { 0.6, 3 }, Case { 1.2, 3.3 }, Case { 1.7, 4 },
                           Case { -0.6, 2 }, Case { -1.2, 1.3 }, Case { -1.7, 1 } })
        EXPECT_DOUBLE_EQ(event_surface::dragged_left_edge(2.3, c.d, 1, true), c.x) << c.d;
    EXPECT_DOUBLE_EQ(event_surface::dragged_left_edge(2.3, 0.6, 1, false), 2.9);
    for (const std::uint32_t held : { 0x10000u, 0x20000u, 0x40000u, 0x80000u, 0x100000u, 0x400000u, 0x800000u })
        EXPECT_TRUE(event_surface::drag_copies(held)) << std::hex << held;
    EXPECT_FALSE(event_surface::drag_copies(0x200000u)) << "the numeric pad";
    EXPECT_FALSE(event_surface::drag_copies(0));
}

TEST(SurfaceSelection, AMoveDragIsOneUndoStepAndADragWithoutUpdatesLosesNothing)
{
    surface_harness h({ Track::audio, Track::audio });
    h.surface().snap_to_grid(false);
    h.place(0, 2, 4, Region::RecordLoop, "Moved");
    auto& area = *h.surface().selection();
    area.mode = event_surface::SelectionArea::item_mode;
    area.select(node_at(h, 0, 3), event_surface::SelectionArea::select_, event_surface::SelectionArea::add);
    const auto undo_depth = kiv::detail::impl_of(h.stage()).undo.undo_stack.size();
    area.drag_selection_area_begin(surface_harness::drag(kiv::event_phase::began, h.at(3, 0.5)));
    area.drag_selection_area_update(surface_harness::drag(kiv::event_phase::changed, h.at(4, 1.5)));
    area.drag_selection_area_update(surface_harness::drag(kiv::event_phase::changed, h.at(5, 1.5)));
    area.drag_selection_area_end(surface_harness::drag(kiv::event_phase::ended, h.at(5, 1.5)));
    EXPECT_TRUE(h.shown(0).empty());
    ASSERT_EQ(h.shown(1).size(), 1u);
    EXPECT_NEAR(std::get<1>(h.shown(1)[0]), 4, 1e-9);
    EXPECT_TRUE(area.items.empty()) << "nothing stays selected";
    h.undo();
    EXPECT_EQ(h.shown(0), (Shown { { "Moved", 2, 4 } }));
    EXPECT_TRUE(h.shown(1).empty());
    EXPECT_EQ(kiv::detail::impl_of(h.stage()).undo.undo_stack.size(), undo_depth) << "the whole drag is one step";

    area.mode = event_surface::SelectionArea::item_mode;
    area.select(node_at(h, 0, 3), event_surface::SelectionArea::select_, event_surface::SelectionArea::add);
    area.drag_selection_area_begin(surface_harness::drag(kiv::event_phase::began, h.at(3, 0.5)));
    area.drag_selection_area_end(surface_harness::drag(kiv::event_phase::ended, h.at(3, 0.5)));
    ASSERT_EQ(h.shown(0).size(), 1u) << "a move ended before any update lays its content back";
    EXPECT_NEAR(std::get<1>(h.shown(0)[0]), 2, 1e-9);
}

} // namespace
