// The surface's view geometry: lane area, transform, easing, grid level,
// zoom limits, the zoom about the caret and the pen preview's snapping.
#include "arrangement/surface/surface_camera.h"
#include "audio/transport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace event_surface;

// A content view whose lane area is 1000 × 800 points.
constexpr kiv::tsize<double> content { 1341, 945 };
constexpr kiv::tsize<double> area { 1000, 800 };

TEST(SurfaceCamera, LaneAreaLeavesTheHeaderColumnAndRulerAndNeverGoesNegative)
{
    EXPECT_EQ(lane_area(content), (kiv::trect<double> { 245, 25, 1000, 800 }));
    EXPECT_EQ(lane_area({ 100, 100 }), (kiv::trect<double> { 245, 25, 0, 0 }));
}

TEST(SurfaceCamera, TransformMapsBeatsAndLanesToTheLaneArea)
{
    struct Case { const char* what; CamParams camera; song_extent_t song; kiv::tpoint<double> in, out; };
    const Case cases[] {
        { "whole song", {}, { 0, 64, 4 }, { 32, 2 }, { 245 + 500, 25 + 400 } },
        { "song start shifts the first beat to the left edge", {}, { 16, 64, 4 }, { 16, 0 }, { 245, 25 } },
        { "zoomed in twice, focus in the middle, anchored at the left",
          { 0, std::log(2.0), 0, 0.5, 0, 0, 0 }, { 0, 64, 4 }, { 32, 1 }, { 245, 25 + 200 } },
        { "an origin past the content is pulled back to its end",
          { 0, std::log(2.0), 0, 1.0, 0, 0, 0 }, { 0, 64, 4 }, { 64, 0 }, { 245 + 1000, 25 } },
    };
    for (const auto& c : cases)
    {
        const auto t = surface_transform(c.camera, content, c.song);
        const auto p = t.map(c.in);
        EXPECT_NEAR(p.x, c.out.x, 1e-9) << c.what;
        EXPECT_NEAR(p.y, c.out.y, 1e-9) << c.what;
        const auto back = t.map_inverse(p);
        EXPECT_NEAR(back.x, c.in.x, 1e-9) << c.what;
        EXPECT_NEAR(back.y, c.in.y, 1e-9) << c.what;
    }
}

TEST(SurfaceCamera, ASongWithoutLanesOrLengthOrAreaStillMapsBothWays)
{
    const song_extent_t degenerate[] { { 0, 0, 0 }, { 0, -4, 0 }, { 8, 0, 3 } };
    for (const auto& song : degenerate)
        for (const auto size : { content, kiv::tsize<double> { 10, 10 } })
        {
            const auto t = surface_transform({}, size, song);
            const auto p = t.map_inverse(t.map(kiv::tpoint<double> { 3, 0.5 }));
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
            EXPECT_NEAR(p.x, 3, 1e-9);
            EXPECT_NEAR(p.y, 0.5, 1e-9);
        }
}

TEST(SurfaceCamera, EasingBlendsTowardsTheTargetAndEndsOnItExactly)
{
    for (const bool limited : { true, false })
    {
        const double f = limited ? 0.24 : 0.12;
        CamParams camera;
        CamParams target { 1, 2, 1, 0.5, 0.25, 0.1, 0.9 };
        auto previous = Audio::TransportState::Stopped;
        ease_camera(camera, target, Audio::TransportState::Stopped, previous, 0, 64, limited);
        EXPECT_DOUBLE_EQ(camera.log_zoom_x, 2 * f);
        EXPECT_DOUBLE_EQ(camera.anchor_y, 0.9 * f);
        EXPECT_DOUBLE_EQ(target.weight, 1 - f);
        int frames = 1;
        while (target.weight > 0 && frames < 1000)
        {
            ease_camera(camera, target, Audio::TransportState::Stopped, previous, 0, 64, limited);
            ++frames;
        }
        // The weight falls by (1 - f) a frame; the frame after it is at most 0.01 snaps.
        const int blends = static_cast<int>(std::ceil(std::log(0.01) / std::log(1 - f)));
        EXPECT_EQ(frames, blends + 1) << "limited " << limited;
        EXPECT_EQ(camera.focus_x, 0.5);
        EXPECT_EQ(camera.log_zoom_y, 1);
        EXPECT_EQ(target.weight, 0);
    }
}

TEST(SurfaceCamera, WhileTheTransportRunsThePlayHeadIsFollowedAtOneThird)
{
    CamParams camera { 0, 1.5, 0.5, 0.2, 0.3, 0.4, 0.6 };
    CamParams target { 0, 3, 3, 0, 0, 0, 0 };
    auto previous = Audio::TransportState::Stopped;
    ease_camera(camera, target, Audio::TransportState::Playing, previous, 16, 64, true);
    EXPECT_EQ(previous, Audio::TransportState::Playing);
    EXPECT_EQ(target.weight, 1 - 0.24) << "renewed to 1, then one blend";
    EXPECT_EQ(target.focus_x, 0.25);
    EXPECT_EQ(target.anchor_x, 0.3333);
    EXPECT_EQ(target.log_zoom_x, 1.5) << "playback keeps the zoom chosen before it";
    EXPECT_EQ(target.focus_y, 0.3);

    target.log_zoom_x = 2;
    ease_camera(camera, target, Audio::TransportState::Playing, previous, 32, 64, true);
    EXPECT_EQ(target.log_zoom_x, 2) << "the framing is taken only as playback starts";
    EXPECT_EQ(target.focus_x, 0.5);
}

TEST(SurfaceCamera, GridLevelKeepsAStepTwentyToThirtyPointsWide)
{
    const Score::TimeSignature four_four { 4, 4 };
    struct Case { double beats, width, log_zoom; int level; };
    const Case cases[] {
        { 64, 25, 0, 7 },    // the first level tried, the whole song as one step
        { 64, 10, 0, 8 },    // coarsened once
        { 64, 900, 0, 2 },   // refined to a step of 4 beats, 28 points
        { 64, 900, std::log(4.0), 0 }, // four times closer: 1 beat is 14 points wide, 2 beats 28
        { 192, 1000, 0, 3 },
    };
    for (const auto& c : cases)
    {
        const int level = grid_level_for(four_four, c.beats, c.width, c.log_zoom, -99);
        EXPECT_EQ(level, c.level) << c.beats << " beats over " << c.width;
        const double width = std::exp(c.log_zoom) * fine_grid_step(four_four, { 1, 8 }, level) / c.beats * c.width;
        EXPECT_GE(width, 20);
        EXPECT_LE(width, 30);
    }
}

TEST(SurfaceCamera, GridLevelStaysWhenThereIsNothingToMeasureAndAlwaysEnds)
{
    const Score::TimeSignature sig { 3, 8 };
    EXPECT_EQ(grid_level_for(sig, 0, 1000, 0, 5), 5) << "zero-length song";
    EXPECT_EQ(grid_level_for(sig, -3, 1000, 0, 5), 5);
    EXPECT_EQ(grid_level_for(sig, 64, 0, 0, 5), 5) << "no lane area";
    EXPECT_EQ(grid_level_for(sig, 64, 1000, INFINITY, 5), 5);
    // A zoom so deep that every step is wider than the window: the search gives up rather than run on.
    (void)grid_level_for(sig, 64, 1000, 700, 5);
    (void)grid_level_for(sig, 1e-300, 1000, 0, 5);
}

TEST(SurfaceCamera, ZoomLimitsFollowTheSongAndLanesWithoutALogOfZero)
{
    const auto limits = max_log_zoom_for({ 0, 64, 1 });
    EXPECT_DOUBLE_EQ(limits.x, std::log(1.1 * 64));
    EXPECT_EQ(limits.y, 0) << "one lane: no vertical zoom";
    const auto empty = max_log_zoom_for({ 0, 0, 0 });
    EXPECT_TRUE(std::isfinite(empty.x) && std::isfinite(empty.y));
    EXPECT_EQ(clamp_log_zoom(9, 0, 8), 8);
    EXPECT_EQ(clamp_log_zoom(-1, 0, 8), 0);
    EXPECT_EQ(clamp_log_zoom(3, 0, 8), 3);
}

TEST(SurfaceCamera, ZoomAboutTheCaretKeepsItInView)
{
    const kiv::trect<double> box { 245, 25, 1000, 800 };
    const CamParams zoomed { 0, std::log(4.0), std::log(2.0), 0.5, 0.5, 0.5, 0.5 };
    // Origin (1500, 400): the caret 100 points left of the area, its lane below it.
    const auto t = caret_zoom_target(zoomed, { 1, 1 }, box, 145, 900, 1000);
    EXPECT_EQ(t.weight, 1);
    EXPECT_EQ(t.log_zoom_x, 1);
    EXPECT_EQ(t.anchor_x, 0) << "shown at the left edge";
    EXPECT_DOUBLE_EQ(t.focus_x, 1400.0 / 4000);
    EXPECT_EQ(t.anchor_y, 1) << "the lane's bottom at the area's bottom";
    EXPECT_DOUBLE_EQ(t.focus_y, (400.0 + 975) / 1600);

    const auto inside = caret_zoom_target(zoomed, { 1, 1 }, box, 745, 225, 325);
    EXPECT_DOUBLE_EQ(inside.anchor_x, 0.5);
    EXPECT_DOUBLE_EQ(inside.anchor_y, 0.25);
    const auto above = caret_zoom_target(zoomed, { 1, 1 }, box, 745, -100, 0);
    EXPECT_EQ(above.anchor_y, 0);
}

TEST(SurfaceCamera, PanningMovesTheOriginWithinTheContent)
{
    CamParams camera { 0, std::log(2.0), std::log(2.0), 0, 0, 0, 0 };
    CamParams target;
    pan_camera(camera, target, area, 10, -5, false);
    EXPECT_DOUBLE_EQ(camera.focus_x, 10.0 / 2000);
    EXPECT_EQ(camera.focus_y, 0) << "clamped at the top";
    pan_camera(camera, target, area, 5000, 5000, false);
    EXPECT_EQ(viewport_origin(camera, area), (kiv::tpoint<double> { 1000, 800 }));

    CamParams playing { 0, std::log(2.0), std::log(2.0), 0.3, 0, 0.3333, 0 };
    CamParams follow { 1, 0, 0, 0.3, 0, 0.3333, 0 };
    pan_camera(playing, follow, area, 100, 160, true);
    EXPECT_EQ(playing.focus_x, 0.3) << "the play head owns the horizontal camera";
    EXPECT_DOUBLE_EQ(playing.focus_y, 0.1);
    EXPECT_DOUBLE_EQ(follow.focus_y, 0.1);
    EXPECT_EQ(follow.log_zoom_x, playing.log_zoom_x);
}

TEST(SurfaceCamera, APageIsEightyPercentOfTheVisibleExtent)
{
    const CamParams camera { 0, std::log(4.0), 0, 0.1, 0, 0.5, 0.5 };
    const auto forward = page_target(camera, true, 0.25, 1);
    EXPECT_EQ(forward.weight, 1);
    EXPECT_DOUBLE_EQ(forward.focus_x, 0.25 + 0.2);
    EXPECT_EQ(forward.anchor_x, 0);
    EXPECT_EQ(forward.anchor_y, 0.5) << "the other axis stays";
    const auto up = page_target(camera, false, 0.5, -1);
    EXPECT_DOUBLE_EQ(up.focus_y, 0.5 - 0.8);
}

TEST(SurfaceCamera, PenPreviewSnapsToTheGridOrStartsAtTheStart)
{
    struct Case { double start, pointer, grid; bool snap; double begin, end; };
    const Case cases[] {
        { 1.3, 2.6, 0.5, true, 1.0, 3.0 },
        { 2.6, 1.3, 0.5, true, 1.0, 3.0 },
        { 4.0, 4.2, 0.5, false, 4.0, 4.5 },
        { 4.0, 5.2, 0.5, false, 4.0, 5.2 },
        { 4.0, 3.1, 0.5, false, 3.1, 4.5 },
        { 2.0, 2.0, 0.5, true, 2.0, 2.0 },
    };
    for (const auto& c : cases)
    {
        const auto span = pen_preview_span(c.start, c.pointer, c.grid, c.snap);
        EXPECT_DOUBLE_EQ(span.begin, c.begin) << c.start << " to " << c.pointer;
        EXPECT_DOUBLE_EQ(span.end, c.end) << c.start << " to " << c.pointer;
    }
}

} // namespace
