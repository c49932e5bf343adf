// Dragging a region's edge on its lane, headless: which presses grab an
// edge, the neighbours cut and given back within one drag, the one undo
// step, the song end following a pointer beyond it; and the lane height fit.
#include "arrangement/lanes/lane_order.h"
#include "arrangement/surface/surface_camera.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Region = Score::Region;
using Track = Audio::Track;
using vyr::test::surface_harness;

/// A drag event delivered to the lane as the stage does (the later phases only when it took the first).
bool drag_lane(surface_harness& h, kiv::event_phase phase, kiv::tpoint<double> at)
{
    const auto e = surface_harness::drag(phase, at);
    h.lane(0).on_mouse_drag(e);
    return e.handled;
}

void expect_shown(const surface_harness& h, const std::vector<std::tuple<std::string, double, double>>& expected)
{
    const auto shown = h.shown(0);
    ASSERT_EQ(shown.size(), expected.size());
    for (std::size_t i = 0; i < shown.size(); ++i)
    {
        EXPECT_EQ(std::get<0>(shown[i]), std::get<0>(expected[i])) << i;
        EXPECT_NEAR(std::get<1>(shown[i]), std::get<1>(expected[i]), 1e-6) << i;
        EXPECT_NEAR(std::get<2>(shown[i]), std::get<2>(expected[i]), 1e-6) << i;
    }
}

TEST(LaneResize, OnlyAPressInAnEdgeZoneOfTheUpperLaneStartsAResize)
{
    surface_harness h({ Track::audio });
    h.place(0, 0, 4, Region::RecordLoop, "A");
    h.frame();
    const double right = h.at(4, 0.5).x;
    struct Case { kiv::tpoint<double> at; bool grabs; const char* what; };
    const Case cases[] = {
        { { right - 2, h.at(4, 0.5).y }, true, "the right edge zone" },
        { { h.at(0, 0.5).x + 2, h.at(0, 0.5).y }, true, "the left edge zone" },
        { h.at(2, 0.5), false, "the middle of the region" },
        { { right - 2, h.at(4, 0.9).y }, false, "the lower quarter of the lane" },
        { h.at(6, 0.5), false, "beside every region" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(drag_lane(h, kiv::event_phase::began, c.at), c.grabs) << c.what;
        EXPECT_EQ(h.lane(0).resize_state != nullptr, c.grabs) << c.what;
        if (c.grabs)
            drag_lane(h, kiv::event_phase::ended, c.at);
        EXPECT_EQ(h.lane(0).resize_state, nullptr) << c.what;
    }
}

TEST(LaneResize, ANeighbourCutOnTheWayComesBackAndTheDragIsOneUndoStep)
{
    surface_harness h({ Track::audio });
    h.surface().snap_to_grid(false);
    h.place(0, 0, 4, Region::RecordLoop, "A");
    h.place(0, 4, 8, Region::RecordLoop, "B");
    h.frame();
    const auto undo_depth = kiv::detail::impl_of(h.stage()).undo.undo_stack.size();
    ASSERT_TRUE(drag_lane(h, kiv::event_phase::began, { h.at(4, 0.5).x - 2, h.at(4, 0.5).y }));
    drag_lane(h, kiv::event_phase::changed, h.at(6, 0.5));
    expect_shown(h, { { "A", 0, 6 }, { "B", 6, 8 } });
    drag_lane(h, kiv::event_phase::changed, h.at(9, 0.5));
    expect_shown(h, { { "A", 0, 9 } });
    drag_lane(h, kiv::event_phase::changed, h.at(5, 0.5));
    expect_shown(h, { { "A", 0, 5 }, { "B", 5, 8 } });
    drag_lane(h, kiv::event_phase::ended, h.at(5, 0.5));

    const auto& stack = kiv::detail::impl_of(h.stage()).undo.undo_stack;
    ASSERT_GT(stack.size(), undo_depth);
    EXPECT_EQ(h.lane(0).resize_state, nullptr);
    h.undo();
    expect_shown(h, { { "A", 0, 4 }, { "B", 4, 8 } });
    h.redo();
    expect_shown(h, { { "A", 0, 5 }, { "B", 5, 8 } });
}

TEST(LaneResize, ALeftEdgeStopsAtTheSongStartAndARightEdgeStaysAStepLong)
{
    surface_harness h({ Track::audio });
    h.surface().snap_to_grid(false);
    h.place(0, 2, 6, Region::RecordLoop, "A");
    h.frame();
    const double start = h.song().startBeats.load();
    ASSERT_TRUE(drag_lane(h, kiv::event_phase::began, { h.at(2, 0.5).x + 2, h.at(2, 0.5).y }));
    drag_lane(h, kiv::event_phase::changed, { 0, h.at(2, 0.5).y });
    drag_lane(h, kiv::event_phase::ended, { 0, h.at(2, 0.5).y });
    expect_shown(h, { { "A", start, 6 } });

    const auto& s = h.surface();
    const double step = event_surface::fine_grid_step(s.time_signature(), { 1, 8 }, s.grid_level());
    ASSERT_TRUE(drag_lane(h, kiv::event_phase::began, { h.at(6, 0.5).x - 2, h.at(6, 0.5).y }));
    drag_lane(h, kiv::event_phase::changed, h.at(start - 1, 0.5));
    drag_lane(h, kiv::event_phase::ended, h.at(start - 1, 0.5));
    expect_shown(h, { { "A", start, start + step } });
}

TEST(LaneResize, APointerBeyondTheSongEndDrawsTheEndAndTheEdgeAlongEachFrame)
{
    surface_harness h({ Track::audio });
    h.surface().snap_to_grid(false);
    auto& song = h.song();
    const double end = song.endBeats.load();
    h.place(0, end - 4, end, Region::RecordLoop, "A");
    h.frame();
    ASSERT_TRUE(drag_lane(h, kiv::event_phase::began, { h.at(end, 0.5).x - 2, h.at(end, 0.5).y }));
    // Right of the lane area, where the beats lie past the song end.
    kiv::detail::impl_of(h.stage()).last_pointer_position = { 1270, h.at(end, 0.5).y };
    h.frame();
    const double grown = song.endBeats.load();
    EXPECT_GT(grown, end);
    const auto shown = h.shown(0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(std::get<2>(shown[0]), grown, 1e-6) << "the edge follows up to the new end";
    h.frame();
    EXPECT_GT(song.endBeats.load(), grown) << "and on, while the pointer stays";
    drag_lane(h, kiv::event_phase::ended, kiv::detail::impl_of(h.stage()).last_pointer_position);
}

TEST(LaneHeightFit, TenLanesInTwoHundredPointsZoomToTheLeastHeightAndShowTheLastLanes)
{
    // The lane area is 145 points less high than the window's content.
    surface_harness h(std::vector<Track::Type>(10, Track::audio), 1280, 345);
    auto& s = h.surface();
    auto camera = s.camera();
    camera.log_zoom_y = 0;
    camera.focus_y = 0;
    s.jump_camera(camera);
    s.adjustSurfaceHeightToFitAllTracksIfNecessary();
    EXPECT_FLOAT_EQ(static_cast<float>(s.min_log_zoom().y), std::log(2.0f));
    EXPECT_FLOAT_EQ(static_cast<float>(s.camera().log_zoom_y), std::log(2.0f));
    const auto area = event_surface::lane_area(s.content_size());
    const auto origin = event_surface::viewport_origin(s.camera(), { area.w, area.h });
    EXPECT_NEAR(origin.y, std::exp(s.camera().log_zoom_y) * area.h - area.h, 1e-6) << "the last lane's bottom at the area's";

    // A larger zoom stays; lanes that fit lift the limit.
    camera = s.camera();
    camera.log_zoom_y = 1.5;
    s.jump_camera(camera);
    s.adjustSurfaceHeightToFitAllTracksIfNecessary();
    EXPECT_DOUBLE_EQ(s.camera().log_zoom_y, 1.5);
    while (s.lanes().size() > 4)
        s.delete_track(h.lane(0));
    EXPECT_DOUBLE_EQ(s.min_log_zoom().y, 0);
}

} // namespace
