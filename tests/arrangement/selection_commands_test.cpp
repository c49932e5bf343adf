// The Song and Transport commands that act on what is selected: the global
// loop over a rubber band, Escape after Copy and Cut, Fill time over the
// selected regions and the lock of the selected record loops.
#include "arrangement/song_commands.h"
#include "arrangement/surface/global_loop.h"
#include "arrangement/surface/region_clipboard.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "audio/transport.h"
#include "model/loop.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Region = Score::Region;
using Shown = std::vector<std::tuple<std::string, double, double>>;
using Track = Audio::Track;
using event_surface::SelectionArea;
using vyr::test::surface_harness;
namespace commands = event_surface::commands;

event_surface::arrangement_view& view_of(surface_harness& h) { return *h.surface().view(); }

std::size_t undo_depth(surface_harness& h) { return kiv::detail::impl_of(h.stage()).undo.undo_stack.size(); }

/// Draws a rubber band with the arrow from one (beat, lane position) to another.
void band(surface_harness& h, kiv::tpoint<double> from, kiv::tpoint<double> to)
{
    auto& s = h.surface();
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::began, h.at(from.x, from.y)));
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::changed, h.at(to.x, to.y)));
    // The band shows from the next frame on.
    h.frame();
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::ended, h.at(to.x, to.y)));
}

/// The loop marker's extent in window x.
std::pair<double, double> marker_span(surface_harness& h)
{
    const auto r = h.surface().local_to_global(h.surface().global_loop_marker().stored_bounds);
    return { r.x, r.x + r.w };
}

/// Adds the region beginning at `beat` to the selection, as a click with Shift does.
void select(surface_harness& h, int lane, double beat)
{
    h.surface().selection()->mode = SelectionArea::item_mode;
    for (const auto& n : h.lane(lane).region_nodes())
        if (n->region()->time().begin == beat)
            h.surface().selection()->select(n, SelectionArea::select_, SelectionArea::add);
}

Score::Loop& loop_at(surface_harness& h, int lane, double beat)
{
    for (const auto& n : h.lane(lane).region_nodes())
        if (n->region()->time().begin == beat)
            return dynamic_cast<Score::Loop&>(*n->region());
    throw std::runtime_error("no loop there");
}

TEST(SelectionCommands, TheGlobalLoopTakesTheBandsSpanAndTheSameBandTurnsItOff)
{
    surface_harness h({ Track::audio, Track::audio });
    auto& s = h.surface();
    auto& transport = *h.song().transport;
    const auto loop = [&] { return std::pair { transport.cycleStart.load(), transport.cycleEnd.load() }; };

    // Drawn leftwards, from beat 16 to beat 8, over both lanes.
    band(h, { 16, 0.5 }, { 8, 1.5 });
    ASSERT_EQ(s.selection()->selected_rect(), (kiv::trect<double> { 8, 0, 8, 2 }));
    commands::toggle_global_loop(view_of(h), 0);
    EXPECT_TRUE(transport.cycleEnabled.load());
    EXPECT_EQ(loop(), (std::pair { 8.0, 16.0 }));
    EXPECT_TRUE(s.global_loop_marker().visible);
    const auto placed = h.surface().local_to_global(s.global_loop_marker().stored_bounds);
    EXPECT_NEAR(placed.x, h.at(8, 0).x, 1e-9);
    EXPECT_NEAR(placed.w, h.at(16, 0).x - h.at(8, 0).x, 1e-9);
    EXPECT_NEAR(placed.y, 2, 1e-9);
    EXPECT_NEAR(placed.h, 10, 1e-9);
    EXPECT_TRUE(s.selection()->items.empty());
    EXPECT_FALSE(s.selection()->visible);
    EXPECT_EQ(s.selection()->selected_rect(), (kiv::trect<double> {}));
    h.frame();
    EXPECT_NEAR(marker_span(h).first, h.at(8, 0).x, 1e-9) << "the ruler keeps the marker over the loop";
    EXPECT_NEAR(marker_span(h).second, h.at(16, 0).x, 1e-9);

    // The same span again turns the loop off; another span moves it.
    band(h, { 8, 0.5 }, { 16, 0.5 });
    commands::toggle_global_loop(view_of(h), 0);
    EXPECT_FALSE(transport.cycleEnabled.load());
    EXPECT_FALSE(s.global_loop_marker().visible);
    band(h, { 8, 0.5 }, { 16, 0.5 });
    commands::toggle_global_loop(view_of(h), 0);
    band(h, { 4, 1.5 }, { 12, 1.5 });
    commands::toggle_global_loop(view_of(h), 0);
    EXPECT_TRUE(transport.cycleEnabled.load());
    EXPECT_EQ(loop(), (std::pair { 4.0, 12.0 }));
    EXPECT_NEAR(marker_span(h).first, h.at(4, 0).x, 1e-9);

    // Selected regions loop their span as a band does.
    h.place(1, 20, 28, Region::RecordLoop, "R");
    select(h, 1, 20);
    commands::toggle_global_loop(view_of(h), 0);
    EXPECT_EQ(loop(), (std::pair { 20.0, 28.0 }));
    EXPECT_TRUE(s.selection()->items.empty());

    // Nothing selected: off, then the whole song.
    commands::toggle_global_loop(view_of(h), 0);
    EXPECT_FALSE(transport.cycleEnabled.load());
    commands::toggle_global_loop(view_of(h), 0);
    EXPECT_EQ(loop(), (std::pair { h.song().startBeats.load(), h.song().endBeats.load() }));
    EXPECT_TRUE(s.global_loop_marker().visible);
}

TEST(SelectionCommands, AfterCopyOrCutTheFirstEscapeOnlyLeavesRectangleMode)
{
    const std::pair<const char*, std::function<void(event_surface::arrangement_view&)>> cases[] = {
        { "Copy", commands::copy },
        { "Cut", commands::cut },
    };
    for (const auto& [name, command] : cases)
    {
        surface_harness h({ Track::audio });
        auto& s = h.surface();
        auto& transport = *h.song().transport;
        h.place(0, 0, 4, Region::RecordLoop, "A");
        event_surface::show_global_loop(s, { 0, 32 });
        band(h, { 0, 0.5 }, { 8, 0.5 });
        command(view_of(h));
        ASSERT_EQ(s.selection()->mode, SelectionArea::rectangle_mode) << name;

        commands::clear_selection_or_loop(view_of(h));
        EXPECT_EQ(s.selection()->mode, SelectionArea::item_mode) << name;
        EXPECT_TRUE(transport.cycleEnabled.load()) << name << ": the loop stays on";
        EXPECT_TRUE(s.global_loop_marker().visible) << name;
        commands::clear_selection_or_loop(view_of(h));
        EXPECT_FALSE(transport.cycleEnabled.load()) << name;
        EXPECT_FALSE(s.global_loop_marker().visible) << name;
        event_surface::region_clipboard().clear();
    }
}

TEST(SelectionCommands, FillTimeFillsAfterEverySelectedRegionAndThePointersLaneAsOneStep)
{
    surface_harness h({ Track::audio, Track::audio, Track::audio });
    auto& s = h.surface();
    const double end = h.song().endBeats.load();
    h.place(0, 0, 4, Region::RecordLoop, "A");
    h.place(0, 10, 12, Region::RecordLoop, "B");
    h.place(1, 0, 4, Region::PlayLoop, "P");
    h.place(1, 10, 14, Region::RecordLoop, "Q");
    h.place(2, 0, 2, Region::RecordLoop, "C");
    const Shown untouched[] = { h.shown(0), h.shown(1), h.shown(2) };
    // Two selected regions on lane 0: filling after the first rebuilds the
    // lane, and the second must still be filled.
    select(h, 0, 0);
    select(h, 0, 10);
    select(h, 1, 0);
    s.caret(2, 1);

    commands::fill_time(view_of(h), -2);
    const auto lane0 = h.shown(0);
    ASSERT_EQ(lane0.size(), 4u);
    EXPECT_EQ(std::tuple(std::get<1>(lane0[1]), std::get<2>(lane0[1])), std::tuple(4.0, 10.0));
    EXPECT_EQ(loop_at(h, 0, 4).recordLoopName, "A");
    EXPECT_EQ(loop_at(h, 0, 4).regionType(), Region::PlayLoop);
    EXPECT_EQ(std::tuple(std::get<1>(lane0[3]), std::get<2>(lane0[3])), std::tuple(12.0, end));
    EXPECT_EQ(loop_at(h, 0, 12).recordLoopName, "B");
    EXPECT_EQ(h.shown(1), (Shown { { "P", 0, 10 }, { "Q", 10, 14 } })) << "a play loop grows to the next region";
    ASSERT_EQ(h.shown(2).size(), 2u);
    EXPECT_EQ(loop_at(h, 2, 2).recordLoopName, "C");
    EXPECT_TRUE(s.selection()->items.empty());
    EXPECT_EQ(h.newest_undo(), "Fill time");

    const Shown filled[] = { h.shown(0), h.shown(1), h.shown(2) };
    h.undo();
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_EQ(h.shown(lane), untouched[lane]) << "lane " << lane;
    h.redo();
    for (int lane = 0; lane < 3; ++lane)
        EXPECT_EQ(h.shown(lane), filled[lane]) << "lane " << lane;
}

TEST(SelectionCommands, LockSetsTheSelectedRecordLoopsTogetherAndLeavesTheRestAlone)
{
    surface_harness h({ Track::audio });
    auto& s = h.surface();
    h.place(0, 0, 4, Region::RecordLoop, "Open");
    h.place(0, 4, 8, Region::RecordLoop, "Sealed");
    h.place(0, 8, 12, Region::RecordLoop, "Unselected");
    h.place(0, 12, 16, Region::PlayLoop, "Player");
    loop_at(h, 0, 4).locked.store(true);
    select(h, 0, 0);
    select(h, 0, 4);
    const auto depth = undo_depth(h);
    s.caret(0, 10);

    commands::lock_regions(view_of(h), -2);
    EXPECT_TRUE(loop_at(h, 0, 0).locked.load());
    EXPECT_TRUE(loop_at(h, 0, 4).locked.load());
    EXPECT_FALSE(loop_at(h, 0, 8).locked.load()) << "an unselected loop of the lane is left alone";
    EXPECT_EQ(s.selection()->items.size(), 2u) << "the selection stays";
    EXPECT_EQ(undo_depth(h), depth) << "locking selected loops records no step";
    commands::lock_regions(view_of(h), -2);
    EXPECT_FALSE(loop_at(h, 0, 0).locked.load());
    EXPECT_FALSE(loop_at(h, 0, 4).locked.load());

    // Only a play loop selected: nothing changes, not even the lane's lock.
    s.selection()->forget();
    select(h, 0, 12);
    commands::lock_regions(view_of(h), -2);
    for (const double beat : { 0.0, 4.0, 8.0, 12.0 })
        EXPECT_FALSE(loop_at(h, 0, beat).locked.load()) << beat;
    EXPECT_EQ(undo_depth(h), depth);
}

} // namespace
