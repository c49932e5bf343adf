// The surface's pointer and keyboard input, headless: a pen drawn by drag
// and read back from the model, its undo, the zoom tool and scrolling, the
// caret keys, keyboard drawing by the gesture's pen, and a surface without lanes.
#include "arrangement/surface/selection_area.h"
#include "model/loop.h"
#include "platform/scroll_phases.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/menu_item.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Shown = std::vector<std::tuple<std::string, double, double>>;
using Score::Region;
using Track = Audio::Track;
using event_surface::surface_node;
using vyr::test::surface_harness;

std::string last_step(surface_harness& h)
{
    const auto& stack = kiv::detail::impl_of(h.stage()).undo.undo_stack;
    return stack.empty() ? std::string() : stack.back().name;
}

void draw(surface_harness& h, kiv::tpoint<double> from, kiv::tpoint<double> to, std::uint32_t release_modifiers = 0)
{
    auto& s = h.surface();
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::began, from));
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::changed, to));
    h.frame();
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::ended, to, release_modifiers));
}

TEST(SurfaceInput, APenDragDrawsARegionOfThePensKind)
{
    surface_harness h({ Track::audio, Track::control });
    auto& s = h.surface();
    struct Case { int lane; surface_node::EditMode pen; Region::Type type; const char* label; };
    for (const auto& c : { Case { 0, surface_node::red_pen, Region::RecordLoop, "New audio loop" },
                           Case { 1, surface_node::green_pen, Region::AutomationScript, "New control region" } })
    {
        s.edit_mode(c.pen);
        draw(h, h.at(1.3, c.lane + 0.5), h.at(2.6, c.lane + 0.5));
        const auto& regions = h.lane(c.lane).region_list();
        ASSERT_EQ(regions.size(), 1u) << c.label;
        EXPECT_EQ(regions[0]->regionType(), c.type);
        EXPECT_EQ(last_step(h), c.label);
        EXPECT_EQ(s.edit_mode(), surface_node::select) << "a plain release returns to select";
        EXPECT_DOUBLE_EQ(s.caret_beat(), regions[0]->time().end);
        EXPECT_FALSE(s.drawing_ghost().visible);
    }
    const auto span = h.lane(0).region_list()[0]->time();
    h.undo();
    EXPECT_TRUE(h.lane(1).region_list().empty());
    h.undo();
    EXPECT_TRUE(h.lane(0).region_list().empty());
    EXPECT_DOUBLE_EQ(s.caret_beat(), span.begin) << "undo puts the caret at the region's start";
    h.redo();
    EXPECT_EQ(h.lane(0).region_list().size(), 1u);
    EXPECT_DOUBLE_EQ(s.caret_beat(), span.end);

    s.edit_mode(surface_node::red_pen);
    draw(h, h.at(10, 0.5), h.at(12, 0.5), kiv::modifier::command);
    EXPECT_EQ(s.edit_mode(), surface_node::red_pen) << "a modifier at release keeps the pen";
    const auto undo_depth = kiv::detail::impl_of(h.stage()).undo.undo_stack.size();
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::began, h.at(20, 0.5)));
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::ended, h.at(20, 0.5)));
    EXPECT_EQ(kiv::detail::impl_of(h.stage()).undo.undo_stack.size(), undo_depth) << "a drag the frame never showed makes nothing";
}

TEST(SurfaceInput, APenDrawingEndsAtTheReleaseWhateverThePointersPace)
{
    surface_harness h({ Track::audio, Track::audio });
    auto& s = h.surface();
    s.edit_mode(surface_node::red_pen);
    draw(h, h.at(1.3, 0.5), h.at(6.2, 0.5), kiv::modifier::command);
    // The same drawing on the next lane, its last moves and the release
    // coming before the frame that would follow them.
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::began, h.at(1.3, 1.5)));
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::changed, h.at(2.1, 1.5)));
    h.frame();
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::changed, h.at(4.4, 1.5)));
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::ended, h.at(6.2, 1.5)));
    ASSERT_EQ(h.lane(0).region_list().size(), 1u);
    ASSERT_EQ(h.lane(1).region_list().size(), 1u);
    EXPECT_EQ(h.lane(1).region_list()[0]->time(), h.lane(0).region_list()[0]->time());
    EXPECT_GT(h.lane(1).region_list()[0]->time().end, 6.2 - 1e-9);
}

TEST(SurfaceInput, TheZoomToolZoomsByDragDistanceThenReturnsToSelect)
{
    surface_harness h({ Track::audio, Track::audio, Track::audio });
    auto& s = h.surface();
    s.edit_mode(surface_node::zoom);
    const kiv::tpoint<double> start { 600, 300 };
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::began, start));
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::changed, { 600, 400 }));
    EXPECT_NEAR(s.camera().log_zoom_x, 1.125, 1e-9);
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::changed, { 500, 400 },
                                          kiv::modifier::control | kiv::modifier::option));
    EXPECT_NEAR(s.camera().log_zoom_y, 0.7, 1e-9);
    s.on_mouse_drag(surface_harness::drag(kiv::event_phase::ended, { 500, 400 }));
    EXPECT_EQ(s.edit_mode(), surface_node::select);
}

TEST(SurfaceInput, AWheelScrollsThroughTheSynthesisedPhases)
{
    surface_harness h({ Track::audio, Track::audio });
    auto& s = h.surface();
    auto zoomed = s.camera();
    zoomed.log_zoom_x = std::log(4.0);
    s.jump_camera(zoomed);
    auto scroll = [&](kiv::event_phase phase, double dx, double dy) {
        auto e = surface_harness::pointer(kiv::event_type::mouse_scroll, { 600, 100 });
        e.phase = phase;
        e.delta = { dx, dy };
        s.on_mouse_scroll(e);
        return e.handled;
    };
    EXPECT_FALSE(scroll(kiv::event_phase::changed, -40, 0)) << "outside a gesture nothing scrolls";
    EXPECT_EQ(s.camera().focus_x, 0);
    scroll(kiv::event_phase::began, 0, 0);
    EXPECT_TRUE(scroll(kiv::event_phase::changed, -40, 0));
    EXPECT_GT(s.camera().focus_x, 0);
    scroll(kiv::event_phase::ended, 0, 0);
}

TEST(SurfaceInput, ASidewaysScrollOverTheHeadersTogglesTheHoveredLanesPanelOnce)
{
    using namespace std::chrono_literals;
    using direction = platform::gdk_scroll_input::direction_t;
    surface_harness h({ Track::audio, Track::audio, Track::audio });
    auto& s = h.surface();
    auto& view = *s.view();
    auto zoomed = s.camera();
    zoomed.log_zoom_x = std::log(4.0);
    zoomed.log_zoom_y = std::log(2.0);
    s.jump_camera(zoomed);
    // GDK's scroll events at a window point, made into gestures as the window
    // does and given to the surface; each call is a gesture of its own.
    platform::scroll_phaser phaser;
    auto now = platform::scroll_phaser::clock::now();
    const auto scroll = [&](std::vector<platform::gdk_scroll_input> inputs, double x) {
        for (auto& input : inputs)
        {
            input.position = { x, 100 };
            for (const auto& e : phaser.translate(input, now))
                s.on_mouse_scroll(e);
            now += 10ms;
        }
        now += 1s;
        if (const auto end = phaser.expire(now))
            s.on_mouse_scroll(*end);
    };
    const platform::gdk_scroll_input wheel_left { .direction = direction::left };
    const platform::gdk_scroll_input wheel_right { .direction = direction::right };
    const platform::gdk_scroll_input swipe { .direction = direction::smooth, .delta_x = -0.5 };

    EXPECT_EQ(surface_node(h.stage(), nullptr, h.song()).hover_lane(), 0) << "lane 0 is hovered from the start";
    ASSERT_EQ(s.hover_lane(), 0);
    scroll({ wheel_left }, 100);
    EXPECT_EQ(view.open_panel_index, 0) << "a wheel click towards the panel opens the hovered lane's";
    scroll({ wheel_left }, 100);
    EXPECT_EQ(view.open_panel_index, -1);

    s.hover_lane(2);
    scroll({ wheel_right }, 100);
    EXPECT_EQ(view.open_panel_index, -1) << "away from the panel nothing opens";
    scroll({ swipe, swipe, swipe, swipe }, 100);
    EXPECT_EQ(view.open_panel_index, 2) << "a swipe toggles once, however many steps it has";
    view.toggle_track_panel(2);

    // Up and down over the headers scrolls the lanes; sideways over the lanes scrolls time.
    const auto camera = s.camera();
    scroll({ { .direction = direction::down } }, 100);
    EXPECT_NE(s.camera().focus_y, camera.focus_y);
    scroll({ wheel_right }, 600);
    EXPECT_NE(s.camera().focus_x, camera.focus_x);
    EXPECT_EQ(view.open_panel_index, -1);
}

TEST(SurfaceInput, CaretKeysStepTheGridAndRegionEdges)
{
    surface_harness h({ Track::audio, Track::audio });
    auto& s = h.surface();
    h.place(0, 4, 8, Region::RecordLoop, "R");
    s.caret(0, 5);
    s.move_caret_right(kiv::modifier::control);
    EXPECT_EQ(s.caret_beat(), 8) << "inside a region: to its end";
    s.move_caret_left(kiv::modifier::control);
    EXPECT_EQ(s.caret_beat(), 4) << "at its end: to its start";
    const double end = h.song().endBeats.load();
    s.caret(0, end);
    s.move_caret_right(0);
    EXPECT_EQ(s.caret_beat(), end) << "select mode stops at the song end";
    s.caret(1, 0);
    s.move_caret_up(0);
    EXPECT_EQ(s.caret_lane(), 0);
    s.move_caret_up(0);
    EXPECT_EQ(s.caret_lane(), 0);
    s.move_caret_down(kiv::modifier::command);
    EXPECT_EQ(s.caret_lane(), 1);
}

TEST(SurfaceInput, KeyboardDrawingTakesThePenOfItsGesture)
{
    surface_harness h({ Track::audio, Track::command });
    auto& s = h.surface();
    auto run = [&](surface_node::EditMode pen, int lane, int presses) {
        s.caret(lane, 4);
        kiv::handler::state state;
        state.kind = 1;
        state = s.handle_key_draw_step(pen, state);
        for (int i = 0; i < presses; ++i)
        {
            state.kind = 2;
            state.value = 1;
            state = s.handle_key_draw_step(pen, state);
        }
        state.kind = 0;
        return s.handle_key_draw_step(pen, state);
    };
    run(surface_node::red_pen, 0, 3);
    ASSERT_EQ(h.lane(0).region_list().size(), 1u);
    EXPECT_EQ(h.lane(0).region_list()[0]->regionType(), Region::RecordLoop);
    EXPECT_EQ(last_step(h), "New audio record");
    EXPECT_EQ(s.edit_mode(), surface_node::select);
    const double drawn_end = s.caret_beat();
    h.undo();
    EXPECT_EQ(s.caret_beat(), 4);
    h.redo();
    EXPECT_EQ(s.caret_beat(), drawn_end);

    run(surface_node::green_pen, 1, 2);
    ASSERT_EQ(h.lane(1).region_list().size(), 1u);
    EXPECT_EQ(last_step(h), "New command automScript");

    // The strip holds the play pen; the record gesture still draws a record loop.
    s.pin_edit_mode(surface_node::green_pen);
    s.edit_mode(surface_node::green_pen);
    s.caret(0, 20);
    kiv::handler::state state;
    state.kind = 2;
    state.value = 1;
    state = s.handle_key_draw_step(surface_node::red_pen, state);
    state.kind = 0;
    s.handle_key_draw_step(surface_node::red_pen, state);
    ASSERT_EQ(h.lane(0).region_list().size(), 2u);
    EXPECT_EQ(h.lane(0).region_list()[1]->regionType(), Region::RecordLoop);
    s.pin_edit_mode(surface_node::select);

    const auto depth = kiv::detail::impl_of(h.stage()).undo.undo_stack.size();
    run(surface_node::red_pen, 0, 0);
    EXPECT_EQ(kiv::detail::impl_of(h.stage()).undo.undo_stack.size(), depth) << "a modifier pressed and released makes nothing";
}

} // namespace
