#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/scroll_area.h"
#include "ui_toolkit/scrollbar_node.h"
#include "ui_toolkit/settings.h"

#include <gtest/gtest.h>

using namespace kiv;
using test::scroll_event;
using state = scroll_area::scroll_state_t;
using fade = scroll_area::fade_state_t;

namespace {

struct scroll_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage();
    node& root = test::install_root(*s);
    scroll_area& area = root.add_child<scroll_area>();
    bool saved_limit = settings::fps_limited;

    void SetUp() override
    {
        settings::fps_limited = false;
        area.set_bounds({0, 0, 100, 100});
        area.content().add_child<node>().set_bounds({0, 0, 100, 400});
    }
    void TearDown() override { settings::fps_limited = saved_limit; }

    int frames_until_idle()
    {
        int frames = 0;
        while (area.scroll_state != state::idle && frames < 1000)
        {
            area.on_update();
            ++frames;
        }
        return frames;
    }
    double content_offset() const { return -area.content().stored_transform.matrix()[2][1]; }
};

} // namespace

TEST_F(scroll_fixture, gestures_overscroll_by_at_most_30_and_settle_back)
{
    area.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    area.on_mouse_scroll(scroll_event(event_phase::changed, 0, -400));
    EXPECT_DOUBLE_EQ(area.position.y, 100) << "a quarter of the delta";
    area.on_mouse_scroll(scroll_event(event_phase::changed, 0, -2000));
    EXPECT_DOUBLE_EQ(area.position.y, 300 + 30) << "past the end by at most 30";
    area.on_mouse_scroll(scroll_event(event_phase::ended, 0, 0));
    EXPECT_EQ(area.scroll_state, state::settling);
    EXPECT_EQ(area.target, (tpoint<double> {0, 300}));
    EXPECT_EQ(frames_until_idle(), 60);
    EXPECT_DOUBLE_EQ(area.position.y, 300);

    area.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    area.on_mouse_scroll(scroll_event(event_phase::changed, 0, 4000));
    EXPECT_DOUBLE_EQ(area.position.y, -30);
    area.on_mouse_scroll(scroll_event(event_phase::ended, 0, 0));
    EXPECT_EQ(area.target, (tpoint<double> {0, 0}));
    settings::fps_limited = true;
    EXPECT_EQ(frames_until_idle(), 6);
}

TEST_F(scroll_fixture, short_content_can_be_pulled_39_points)
{
    area.content().children[0]->set_bounds({0, 0, 50, 50});
    area.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    area.on_mouse_scroll(scroll_event(event_phase::changed, 0, -1000));
    EXPECT_DOUBLE_EQ(area.position.y, 9 + 30);
}

TEST_F(scroll_fixture, gestures_past_an_edge_report_where_they_went)
{
    std::vector<direction> reported;
    area.overscroll_callback = [&](direction d) { reported.push_back(d); };
    const auto gesture = [&](double dx, double dy) {
        area.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
        area.on_mouse_scroll(scroll_event(event_phase::changed, dx, dy));
        area.on_mouse_scroll(scroll_event(event_phase::ended, 0, 0));
        frames_until_idle();
    };
    gesture(0, 4000);   // pulled 30 past the top, from the top
    gesture(0, 100);    // 25 past the top is not enough
    gesture(0, -4000);  // to the bottom, pushed past it, but the gesture began at the top
    gesture(0, -4000);  // from the bottom: past it
    area.enable_horizontal(false);
    gesture(-30, 0);    // a swipe to the left
    gesture(30, 5);     // to the right
    gesture(-4, 0);     // too short
    EXPECT_EQ(reported, (std::vector<direction> {direction::up, direction::down, direction::left, direction::right}));
}

TEST_F(scroll_fixture, momentum_past_an_edge_settles_instead)
{
    area.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    area.on_mouse_scroll(scroll_event(event_phase::changed, 0, 40));
    area.on_mouse_scroll(scroll_event(event_phase::momentum, 0, 40));
    EXPECT_EQ(area.scroll_state, state::settling);
    area.on_mouse_scroll(scroll_event(event_phase::momentum, 0, 40));
    EXPECT_DOUBLE_EQ(area.position.y, -20) << "later momentum is ignored";
}

TEST_F(scroll_fixture, a_mouse_wheel_scrolls_within_the_content)
{
    event notch = scroll_event(event_phase::momentum, 0, -40);
    area.on_mouse_scroll(notch);
    EXPECT_DOUBLE_EQ(area.position.y, 40);
    EXPECT_DOUBLE_EQ(content_offset(), 40);
    EXPECT_TRUE(notch.handled);
    for (int i = 0; i < 20; ++i)
        area.on_mouse_scroll(scroll_event(event_phase::momentum, 0, -40));
    EXPECT_DOUBLE_EQ(area.position.y, 300) << "no rubber band for wheels";
    area.on_mouse_scroll(scroll_event(event_phase::none, 0, 1000));
    EXPECT_DOUBLE_EQ(area.position.y, 0);
}

TEST_F(scroll_fixture, a_wheel_notch_wrapped_in_gesture_phases_moves_its_whole_delta)
{
    // The desktop layer wraps each notch in began and ended; the wheel flag,
    // not the phases, tells it from a trackpad, which moves a quarter of its delta.
    const auto notch = [this](double dy) {
        for (const auto phase : {event_phase::began, event_phase::momentum, event_phase::ended})
        {
            event e = scroll_event(phase, 0, phase == event_phase::momentum ? dy : 0);
            e.wheel = true;
            area.on_mouse_scroll(e);
        }
    };
    notch(-40);
    EXPECT_DOUBLE_EQ(area.position.y, 40);
    EXPECT_EQ(area.scroll_state, state::idle);
    for (int i = 0; i < 20; ++i)
        notch(-40);
    EXPECT_DOUBLE_EQ(area.position.y, 300) << "a wheel stops at the end, with no rubber band";
    EXPECT_EQ(area.scroll_state, state::idle);
    notch(40);
    EXPECT_DOUBLE_EQ(area.position.y, 260);

    // A smooth mouse wheel's burst of changed steps moves the same way.
    for (const auto phase : {event_phase::began, event_phase::changed, event_phase::changed, event_phase::ended})
    {
        event e = scroll_event(phase, 0, phase == event_phase::changed ? 20 : 0);
        e.wheel = true;
        area.on_mouse_scroll(e);
    }
    EXPECT_DOUBLE_EQ(area.position.y, 220);

    area.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    area.on_mouse_scroll(scroll_event(event_phase::changed, 0, 40));
    EXPECT_DOUBLE_EQ(area.position.y, 210) << "a trackpad gesture keeps its quarter";
}

TEST_F(scroll_fixture, capture_keeps_scroll_events_from_the_ancestors)
{
    event e = scroll_event(event_phase::began, 0, 0);
    area.on_mouse_scroll(e);
    EXPECT_FALSE(e.handled);
    area.capture_scroll = true;
    area.on_mouse_scroll(e);
    EXPECT_TRUE(e.handled);
}

TEST_F(scroll_fixture, thumb_geometry_paging_and_dragging)
{
    node& thumb = *area.vertical_lane().thumb;
    area.scroll_pos({0, 0});
    EXPECT_EQ(thumb.bounds(), (trect<double> {0, 0, 10, 25}));
    area.scroll_pos({0, 300});
    EXPECT_EQ(thumb.bounds(), (trect<double> {0, 75, 10, 25}));

    area.scroll_pos({0, 0});
    area.on_scroller_page(true, test::pointer_event(event_type::mouse_down, 95, 80));
    EXPECT_EQ(area.scroll_state, state::paging);
    EXPECT_DOUBLE_EQ(area.target.y, 300 * 22.5 / 75) << "0.9 thumb heights of travel down";

    area.scroll_pos({0, 0});
    area.on_scroller_mouse_drag(true, test::drag_event(event_phase::began, 95, 10));
    area.on_scroller_mouse_drag(true, test::drag_event(event_phase::changed, 95, 40));
    EXPECT_DOUBLE_EQ(area.position.y, 30.0 / 75 * 300);
    area.on_scroller_mouse_drag(true, test::drag_event(event_phase::ended, 95, 40));
    EXPECT_EQ(area.scroll_state, state::idle);

    area.content().children[0]->set_bounds({0, 0, 100, 100000});
    area.scroll_pos({0, 0});
    EXPECT_DOUBLE_EQ(thumb.bounds().h, 10) << "very long content: twice the thumb's radius";
}

TEST_F(scroll_fixture, the_thumbs_whole_travel_reaches_the_first_and_the_last_point)
{
    // A fast drag past either end holds the thumb at the end rather than
    // dropping the event, and the thumb's end is the content's end, also when
    // the thumb was raised to its minimum height.
    node& thumb = *area.vertical_lane().thumb;
    for (const double content_h : {150.0, 400.0, 2000.0, 9300.0, 100000.0})
    {
        area.content().children[0]->set_bounds({0, 0, 100, content_h});
        area.scroll_pos({0, 0});
        const double h = thumb.bounds().h;
        area.on_scroller_mouse_drag(true, test::drag_event(event_phase::began, 95, 2));
        area.on_scroller_mouse_drag(true, test::drag_event(event_phase::changed, 95, 2 + (100 - h) / 2));
        EXPECT_NEAR(area.position.y, (content_h - 100) / 2, 1e-9) << content_h << ": half way";
        area.on_scroller_mouse_drag(true, test::drag_event(event_phase::changed, 95, 400));
        EXPECT_DOUBLE_EQ(area.position.y, content_h - 100) << content_h << ": the last point";
        EXPECT_DOUBLE_EQ(thumb.bounds().y + thumb.bounds().h, 100) << content_h;
        EXPECT_DOUBLE_EQ(thumb.bounds().h, h) << content_h << ": the thumb keeps its height";
        area.on_scroller_mouse_drag(true, test::drag_event(event_phase::changed, 95, -300));
        EXPECT_DOUBLE_EQ(area.position.y, 0) << content_h << ": the first point";
        EXPECT_DOUBLE_EQ(thumb.bounds().y, 0) << content_h;
        area.on_scroller_mouse_drag(true, test::drag_event(event_phase::changed, 95, 400));
        area.on_scroller_mouse_drag(true, test::drag_event(event_phase::ended, 95, 400));
        area.scroll_pos(area.position); // laid out again from the position: the thumb stays at the end
        EXPECT_DOUBLE_EQ(thumb.bounds().y + thumb.bounds().h, 100) << content_h;
        EXPECT_DOUBLE_EQ(thumb.bounds().h, h) << content_h;
    }
}

TEST_F(scroll_fixture, lanes_fade_after_five_idle_seconds_and_wake_on_activity)
{
    area.last_activity -= std::chrono::seconds(6);
    int frames = 0;
    while (area.fade_state != fade::hidden && frames < 1000)
    {
        area.on_update();
        ++frames;
    }
    EXPECT_EQ(frames, 60);
    EXPECT_EQ(area.vertical_lane().fill_color.alpha(), 1);
    EXPECT_EQ(area.vertical_lane().thumb->fill_color.alpha(), 2);

    area.vertical_lane().on_mouse_move(event {});
    EXPECT_EQ(area.fade_state, fade::fading_in);
    while (area.fade_state != fade::shown)
        area.on_update();
    EXPECT_EQ(area.vertical_lane().fill_color.alpha(), 76);
    EXPECT_EQ(area.vertical_lane().thumb->fill_color.alpha(), 202);
}

TEST(scrollbar, gripper_placement_and_drags)
{
    auto s = test::make_stage();
    node& root = test::install_root(*s);
    auto& bar = root.add_child<scrollbar_node>();
    bar.orientation = orientation::vertical;
    bar.set_bounds({0, 0, 12, 200});
    kiv::detail::impl_of(*s).backing_scale_changed(2.0);
    bar.scroll(0.25, 0.5);
    EXPECT_EQ(bar.gripper->bounds(), (trect<double> {0.5, 50.5, 11, 99}));
    bar.scroll(0.9, 0.01);
    EXPECT_DOUBLE_EQ(bar.gripper->bounds().h, 17 - 1) << "never shorter than 17 points";

    std::vector<int> pages;
    bar.page_callback = [&](int d) { pages.push_back(d); };
    bar.on_mouse_down(test::pointer_event(event_type::mouse_down, 5, 10));
    bar.on_mouse_down(test::pointer_event(event_type::mouse_down, 5, 199));
    EXPECT_EQ(pages, (std::vector<int> {-1, 1}));

    bar.scroll(0.25, 0.5);
    std::vector<double> reported;
    bar.scroll([&](double p, double) { reported.push_back(p); });
    bar.gripper->on_mouse_drag(test::drag_event(event_phase::began, 5, 60.5));
    bar.gripper->on_mouse_drag(test::drag_event(event_phase::changed, 5, 250.5));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_DOUBLE_EQ(reported[0], 50.5 / 200) << "the gripper sits one device pixel inside";
    EXPECT_GT(reported[1], 1 - 0.5) << "positions past the end are not clamped";
    bar.gripper->on_mouse_up(event {});
    EXPECT_FALSE(bar.dragging);
}
