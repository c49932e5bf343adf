#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "platform/scroll_phases.h"
#include "ui_toolkit/rotary_slider.h"
#include "ui_toolkit/scroll_area.h"
#include "ui_toolkit/slider_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace kiv;
using test::pointer_event;
using test::scroll_event;

namespace {

struct value_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage();
    node& root = test::install_root(*s);
    double model = 0.3;

    template <class W>
    void bind(W& w)
    {
        w.get_value = [this] { return model; };
        w.set_value = [this](double v) { model = v; };
    }
};

} // namespace

TEST_F(value_fixture, slider_presses_and_drags_follow_the_pointer)
{
    auto& h = root.add_child<slider_node>(orientation::horizontal);
    bind(h);
    h.set_bounds({100, 0, 200, 20});
    const struct { double x; double value; } presses[] = {{200, 0.5}, {50, 0.0}, {400, 1.0}, {150, 0.25}};
    for (const auto& p : presses)
    {
        event e = pointer_event(event_type::mouse_drag, p.x, 10);
        h.on_mouse_drag(e);
        EXPECT_DOUBLE_EQ(model, p.value) << p.x;
        EXPECT_TRUE(e.handled);
    }

    auto& v = root.add_child<slider_node>(orientation::vertical);
    bind(v);
    v.set_bounds({0, 100, 20, 200});
    v.on_mouse_down(pointer_event(event_type::mouse_down, 10, 100));
    EXPECT_DOUBLE_EQ(model, 1.0) << "the top edge is the maximum";
    v.on_mouse_down(pointer_event(event_type::mouse_down, 10, 300));
    EXPECT_DOUBLE_EQ(model, 0.0);
}

TEST_F(value_fixture, slider_right_click_alternates_between_the_reset_values)
{
    auto& h = root.add_child<slider_node>(orientation::horizontal);
    bind(h);
    for (double expected : {1.0, 0.0, 1.0})
    {
        h.on_mouse_down(pointer_event(event_type::mouse_down, 0, 0, 1));
        EXPECT_DOUBLE_EQ(model, expected);
    }
}

TEST_F(value_fixture, slider_scrolls_with_gestures_and_wheels)
{
    auto& h = root.add_child<slider_node>(orientation::horizontal);
    bind(h);
    h.set_bounds({0, 0, 100, 20});
    event outside = scroll_event(event_phase::changed, 10, 0);
    h.on_mouse_scroll(outside);
    EXPECT_FALSE(outside.handled) << "a changed phase without a began one is not ours";
    EXPECT_DOUBLE_EQ(model, 0.3);

    // The toolkit's deltas are positive leftwards: a rightward swipe raises.
    h.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    h.on_mouse_scroll(scroll_event(event_phase::changed, -10, 0));
    EXPECT_NEAR(model, 0.32, 1e-12);
    h.on_mouse_scroll(scroll_event(event_phase::ended, 0, 0));
    EXPECT_FALSE(h.scrolling);

    event wheel = scroll_event(event_phase::momentum, -10, 0);
    h.on_mouse_scroll(wheel);
    EXPECT_NEAR(model, 0.34, 1e-12) << "a wheel step moves the value too";
    EXPECT_TRUE(wheel.handled);
    event smooth_wheel = scroll_event(event_phase::changed, -10, 0);
    smooth_wheel.wheel = true;
    h.on_mouse_scroll(smooth_wheel);
    EXPECT_NEAR(model, 0.36, 1e-12) << "a mouse's smooth wheel steps outside a gesture too";
    event wheel_up = scroll_event(event_phase::momentum, 0, 10);
    wheel_up.wheel = true;
    h.on_mouse_scroll(wheel_up);
    EXPECT_NEAR(model, 0.38, 1e-12) << "a plain wheel turned up raises a horizontal slider";

    auto& v = root.add_child<slider_node>(orientation::vertical);
    bind(v);
    v.set_bounds({0, 0, 20, 100});
    v.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    v.on_mouse_scroll(scroll_event(event_phase::changed, 0, 10));
    EXPECT_NEAR(model, 0.40, 1e-12) << "an upward delta y raises a vertical slider";
}

TEST_F(value_fixture, horizontal_bar_and_vertical_capsule)
{
    auto& h = root.add_child<slider_node>(orientation::horizontal);
    bind(h);
    h.set_bounds({10, 10, 104, 24});
    h.border_width = 2;
    h.corner_radius = 6;
    model = 0.5;
    h.update_deep();
    EXPECT_EQ(h.fill_node->bounds(), (trect<double> {12, 12, 8 + 0.5 * (100 - 8), 20}));
    EXPECT_DOUBLE_EQ(h.fill_node->corner_radius, 4);

    auto& v = root.add_child<slider_node>(orientation::vertical);
    bind(v);
    v.set_bounds({0, 0, 20, 100});
    v.corner_radius = 5;
    model = 0.0;
    auto passes = v.fill_node->render_passes(kiv::detail::impl_of(*s).arena);
    EXPECT_TRUE(test::ops_of<render::op::fill_rect>(passes).empty()) << "at the minimum: no rows";
    model = 0.5;
    passes = v.fill_node->render_passes(kiv::detail::impl_of(*s).arena);
    EXPECT_EQ(test::ops_of<render::op::fill_rect>(passes).size(), 5u) << "one bottom cap row per device row of radius";
    const auto& quad = std::get<render::pass::triangles>(passes.back());
    EXPECT_EQ(quad.indices.size(), 6u);
    EXPECT_FLOAT_EQ(quad.vertices[2].y, 50.0f);

    auto meter = [&](double level) {
        v.get_meter = [level] { return level; };
        return test::ops_of<render::op::fill_rect>(v.meter_node->render_passes(kiv::detail::impl_of(*s).arena));
    };
    EXPECT_EQ(meter(2.0).size(), 5u + 5u) << "above the maximum: both caps, the level line at the very top is outside";

    kiv::detail::impl_of(*s).backing_scale_changed(2.0);
    const auto handle = test::ops_of<render::op::fill_rect>(v.handle_node->render_passes(kiv::detail::impl_of(*s).arena));
    const auto handle_rows = std::count_if(handle.begin(), handle.end(), [&](const auto& r) { return r.color == v.border_color; });
    EXPECT_EQ(handle_rows, 10) << "the 5-point handle covers 10 device rows on a 2x screen";
}

TEST_F(value_fixture, rotary_drags_scrolls_and_resets)
{
    auto& knob = root.add_child<rotary_slider>();
    bind(knob);
    knob.value = 0.3;
    knob.on_mouse_drag(test::drag_event(event_phase::began, 0, 200));
    knob.on_mouse_drag(test::drag_event(event_phase::changed, 0, 100));
    EXPECT_DOUBLE_EQ(model, 0.8) << "100 points up with divisor 200";
    EXPECT_TRUE(knob.interacting);
    knob.on_mouse_drag(test::drag_event(event_phase::ended, 0, 100));
    EXPECT_FALSE(knob.interacting);

    knob.on_mouse_scroll(scroll_event(event_phase::began, 0, 0));
    knob.on_mouse_scroll(scroll_event(event_phase::changed, 0, -150));
    EXPECT_NEAR(model, 0.7, 1e-9) << "a downward delta lowers the knob";
    knob.on_mouse_scroll(scroll_event(event_phase::ended, 0, 0));
    knob.on_mouse_scroll(scroll_event(event_phase::momentum, 0, -1500));
    EXPECT_DOUBLE_EQ(model, 0.0) << "a wheel step turns the knob, clamped at the minimum";

    model = 0.9996;
    knob.on_mouse_down(pointer_event(event_type::mouse_down, 0, 0, 1));
    EXPECT_DOUBLE_EQ(model, 0.0) << "within the tolerance of the reset value: the alternate";
    knob.on_mouse_down(pointer_event(event_type::mouse_down, 0, 0, 1));
    EXPECT_DOUBLE_EQ(model, 1.0);

    knob.value = 0.2;
    model = 0.6;
    knob.last_refresh = std::chrono::steady_clock::now() - std::chrono::milliseconds(250);
    knob.on_update();
    EXPECT_DOUBLE_EQ(knob.value, 0.6) << "the model's value shows after the polling interval";
}

TEST_F(value_fixture, rotary_layers_tessellate_by_size)
{
    auto& knob = root.add_child<rotary_slider>();
    knob.set_bounds({0, 0, 100, 60});
    knob.border_width = 1;
    knob.origin = 0.5;
    knob.value = 0.5;
    const auto vertices = [&] {
        const auto passes = knob.render_passes(kiv::detail::impl_of(*s).arena);
        EXPECT_EQ(passes.size(), 1u);
        return std::get<render::pass::triangles>(passes.at(0)).vertices;
    };
    const auto with_tick = vertices();
    // D = 60, ro = 28.5: the track takes ceil(1.5 pi / (pi / 28.5)) + 1 segments.
    const float cx = 50, cy = 30;
    const auto& first = with_tick.at(1);
    EXPECT_NEAR(std::hypot(first.x - cx, first.y - cy), 28.5, 1e-4);
    EXPECT_NEAR(std::hypot(with_tick.at(0).x - cx, with_tick.at(0).y - cy), 20, 1e-4) << "ri = round(19.95)";
    knob.origin = 0;
    knob.value = 0;
    EXPECT_LT(vertices().size(), with_tick.size()) << "no origin tick when the origin is the minimum";
    knob.visible = false;
    EXPECT_TRUE(knob.render_passes(kiv::detail::impl_of(*s).arena).empty());
}

// The whole way from the desktop: a wheel notch as GDK reports it, through the
// window's scroll translation, raises every value control when turned up and
// lowers it when turned down, while the same notch over a list shows what lies
// above (up) or below (down), as the lanes and panels scroll.
TEST_F(value_fixture, a_wheel_turned_up_raises_values_and_scrolls_content_back)
{
    using direction = platform::gdk_scroll_input::direction_t;
    auto& knob = root.add_child<rotary_slider>();
    auto& fader = root.add_child<slider_node>(orientation::vertical);
    auto& balance = root.add_child<slider_node>(orientation::horizontal);
    fader.set_bounds({0, 0, 20, 100});
    balance.set_bounds({0, 0, 100, 20});
    auto& list = root.add_child<scroll_area>();
    list.set_bounds({0, 0, 100, 100});
    list.content().add_child<node>().set_bounds({0, 0, 100, 1000});
    list.update_deep();

    platform::scroll_phaser phaser;
    const auto notch = [&](node& n, direction d) {
        platform::gdk_scroll_input input;
        input.direction = d;
        for (const auto& e : phaser.translate(input, platform::scroll_phaser::clock::now()))
            n.on_mouse_scroll(e);
    };
    const struct
    {
        const char* name;
        node* control;
        std::function<void()> bind_it;
    } controls[] = {
        {"knob", &knob, [&] { bind(knob); knob.value = model; }},
        {"fader", &fader, [&] { bind(fader); }},
        {"horizontal slider", &balance, [&] { bind(balance); }},
    };
    for (const auto& c : controls)
    {
        model = 0.5;
        c.bind_it();
        notch(*c.control, direction::up);
        EXPECT_GT(model, 0.5) << c.name << ": wheel up raises";
        const double raised = model;
        notch(*c.control, direction::down);
        notch(*c.control, direction::down);
        EXPECT_LT(model, raised) << c.name << ": wheel down lowers";
        EXPECT_LT(model, 0.5) << c.name;
    }

    notch(list, direction::down);
    notch(list, direction::down);
    EXPECT_DOUBLE_EQ(list.position.y, 80) << "wheel down shows what lies below";
    notch(list, direction::up);
    EXPECT_DOUBLE_EQ(list.position.y, 40) << "wheel up shows what lies above";
}
