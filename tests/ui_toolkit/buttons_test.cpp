#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/text_button.h"
#include "ui_toolkit/text_node.h"
#include "ui_toolkit/text_toggle_button.h"

#include <gtest/gtest.h>

using namespace kiv;
using test::pointer_event;

namespace {

struct button_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage();
    node& root = test::install_root(*s);
};

} // namespace

TEST_F(button_fixture, fluent_setters_chain_and_hand_over_the_derived_type)
{
    int updates = 0, clicks = 0;
    text_button* seen = nullptr;
    text_button& b = root.add_child<text_button>()
                         .update([&](text_button& self) {
                             ++updates;
                             seen = &self;
                             self.label = "updated";
                         })
                         .mouse_click([&](const event&) { ++clicks; });
    b.on_update();
    EXPECT_EQ(seen, &b);
    EXPECT_EQ(b.label, "updated");
    b.update([&](text_button&) { updates += 10; });
    b.on_update();
    EXPECT_EQ(updates, 11) << "only the second update function remains";
    b.node::on_mouse_click(event {});
    EXPECT_EQ(clicks, 1);

    b.mouse_down(nullptr);
    EXPECT_FALSE(b.node::mouse_down) << "an empty event hook leaves the hook empty";
    b.update(nullptr);
    EXPECT_THROW(b.on_update(), std::bad_function_call) << "an empty typed function throws when it fires";

    for (auto mode : {transform_mode::absolute, transform_mode::matrix, transform_mode::relative})
    {
        b.transform_mode = mode;
        b.set_bounds({3, 4, 5, 6});
        EXPECT_EQ(b.bounds(), b.node::bounds());
        EXPECT_EQ(b.transform().matrix(), b.node::transform().matrix());
    }
}

TEST_F(button_fixture, text_button_clicks_once_per_press_without_a_drag)
{
    auto& b = root.add_child<text_button>();
    int clicks = 0;
    b.on_click = [&] { ++clicks; };
    const auto press_and_release = [&](bool drag) {
        b.on_mouse_enter(event {});
        b.on_mouse_down(event {});
        if (drag)
            b.on_mouse_drag(event {});
        b.on_mouse_up(event {});
        b.on_mouse_click(event {});
    };
    press_and_release(false);
    EXPECT_EQ(clicks, 1);
    press_and_release(true);
    EXPECT_EQ(clicks, 1) << "a press that became a drag never clicks";
    b.on_mouse_down(event {});
    b.on_mouse_exit(event {});
    b.on_mouse_click(event {});
    EXPECT_EQ(clicks, 1) << "leaving the button resets it";

    b.state = text_button::active;
    b.apply_look(text_button::active);
    b.on_mouse_enter(event {});
    b.on_mouse_down(event {});
    EXPECT_EQ(b.state, text_button::active) << "the active state ignores enter and press";
    b.on_mouse_exit(event {});
    EXPECT_EQ(b.state, text_button::normal);
}

TEST_F(button_fixture, a_click_commits_an_edited_text_before_on_click)
{
    auto& field = root.add_child<text_node>();
    field.editable = true;
    field.text("a", false);
    field.edit();
    field.on_key_down(test::key_event(key_code::b));
    auto& b = root.add_child<text_button>();
    std::string seen;
    b.on_click = [&] { seen = field.text_value; };
    b.on_mouse_enter(event {});
    b.on_mouse_down(event {});
    b.on_mouse_click(event {});
    EXPECT_EQ(seen, "b");
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, &b);
}

TEST_F(button_fixture, state_colours_derive_the_active_shade_from_the_last_setter)
{
    auto& b = root.add_child<text_button>();
    b.border_colors(colors::grey, colors::white, colors::black);
    b.fill_colors(colors::red, colors::green, colors::blue);
    EXPECT_EQ(b.border_by_state[3], scaled_luminosity(colors::red, 2.0 / 3)) << "from the normal fill";
    b.border_colors(colors::grey, colors::white, colors::black);
    EXPECT_EQ(b.border_by_state[3], scaled_luminosity(colors::grey, 2.0 / 3)) << "from the normal border";
    b.on_mouse_enter(event {});
    EXPECT_EQ(b.fill_color, colors::green);
    EXPECT_EQ(b.border_color, colors::white);
}

TEST_F(button_fixture, text_button_draws_its_label_centred)
{
    auto& b = root.add_child<text_button>();
    b.set_bounds({0, 0, 100, 40});
    b.font_size = 10;
    b.label = "ab";
    auto glyphs = test::ops_of<render::op::stroke_glyph>(b.render_passes(kiv::detail::impl_of(*s).arena));
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(glyphs[0].x, float((100 - 10) / 2.0 + 0.5 - 1));
    EXPECT_EQ(glyphs[0].color, colors::vantor_blue);

    b.icon(kiv::icon(0xE5C5));
    glyphs = test::ops_of<render::op::stroke_glyph>(b.render_passes(kiv::detail::impl_of(*s).arena));
    ASSERT_EQ(glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(glyphs[0].u, 0.0f) << "the icon font's first glyph";
}

TEST_F(button_fixture, toggle_button_flips_on_a_left_click_inside)
{
    auto& t = root.add_child<text_toggle_button>();
    t.set_bounds({10, 10, 50, 20});
    std::vector<bool> reported;
    int right_clicks = 0;
    t.on_toggle = [&](bool v) { reported.push_back(v); };
    t.on_right_click = [&] { ++right_clicks; };

    t.on_mouse_enter(event {});
    EXPECT_TRUE(t.label(1).visible);
    t.on_mouse_down(pointer_event(event_type::mouse_down, 20, 20));
    EXPECT_TRUE(t.label(2).visible);
    t.on_mouse_click(pointer_event(event_type::mouse_click, 20, 20));
    EXPECT_EQ(reported, std::vector<bool> {true});
    EXPECT_TRUE(t.label(3).visible);
    EXPECT_FALSE(t.label(1).visible);

    t.on_mouse_click(pointer_event(event_type::mouse_click, 60, 20)); // on the right edge: outside
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_EQ(t.state, 3);

    t.on_mouse_down(pointer_event(event_type::mouse_down, 20, 20, 1));
    EXPECT_EQ(right_clicks, 1);
    EXPECT_TRUE(t.active()) << "a right press never toggles";

    t.active(false);
    EXPECT_EQ(reported.back(), false);
    EXPECT_TRUE(t.label(0).visible);
}
