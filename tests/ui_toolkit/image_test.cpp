#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/circle_node.h"
#include "ui_toolkit/image_button.h"
#include "ui_toolkit/image_node.h"
#include "ui_toolkit/mouse_cursor.h"

#include <boost/gil.hpp>
#include <gtest/gtest.h>

#include <utility>

using namespace kiv;
using test::pointer_event;

namespace {

image_library_t sprites()
{
    image_library_t lib;
    lib.atlas = pixel_image_t(64, 64);
    auto view = boost::gil::view(lib.atlas);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            view(x, y) = boost::gil::rgba8_pixel_t(std::uint8_t(x), std::uint8_t(y), 7, 255);
    lib.entries.push_back({"atlas", {64, 64}, {0, 0, 64, 64, 0, 0, 64, 64}, {0, 0, 64, 64, 0, 0, 64, 64}});
    lib.entries.push_back({"play", {24, 16}, {0, 0, 24, 16, 0, 0, 24, 16}, {0, 16, 48, 32, 0, 0, 48, 32}});
    lib.entries.push_back({"odd", {16, 16}, {30, 0, 10, 10, 3, 2, 16, 16}, {40, 0, 20, 20, 6, 4, 32, 32}});
    // A trim offset that would push the frame out of its source rectangle.
    lib.entries.push_back({"bad", {12, 12}, {0, 0, 10, 10, 8, 8, 12, 12}, {0, 0, 60, 60, 50, 50, 24, 24}});
    lib.entries.push_back({"wide", {16, 16}, {0, 0, 33, 16, 0, 0, 33, 16}, {0, 0, 33, 16, 0, 0, 33, 16}});
    for (std::size_t i = 0; i < lib.entries.size(); ++i)
        lib.index_of[lib.entries[i].name] = std::int32_t(i);
    return lib;
}

struct image_fixture : testing::Test
{
    std::unique_ptr<stage> s = [] {
        auto made = std::make_unique<stage>(test::test_fonts(), sprites());
        kiv::detail::impl_of(*made).content_resized({800, 600});
        return made;
    }();
    node& root = test::install_root(*s);
    image named(const char* n) { return s->named_image(n); }
};

} // namespace

TEST_F(image_fixture, named_images_and_their_sizes)
{
    EXPECT_THROW(named("Play"), std::out_of_range) << "names compare exactly";
    EXPECT_EQ(std::get<named_image_t>(named("atlas")).index, 0);
    auto& n = root.add_child<image_node>(named("play"));
    EXPECT_EQ(n.bounds(), (trect<double> {0, 0, 24, 16}));
    n.set_bounds({10, 10, 50, 50});
    n.image(named("play"));
    EXPECT_EQ(n.bounds(), (trect<double> {10, 10, 24, 16}));
    EXPECT_THROW(root.add_child<image_node>(image(icon_image_t {})), std::bad_variant_access);
}

TEST_F(image_fixture, sprites_draw_from_the_record_of_the_screen_scale)
{
    auto& n = root.add_child<image_node>(named("play"));
    const auto quad = [&] {
        const auto ops = test::ops_of<render::op::texture_rect>(n.render_passes(kiv::detail::impl_of(*s).arena));
        EXPECT_EQ(ops.size(), 1u);
        return ops.at(0);
    };
    EXPECT_FLOAT_EQ(quad().w, 24);
    EXPECT_FLOAT_EQ(quad().v, 0);
    for (double scale : {2.0, 1.5})
    {
        kiv::detail::impl_of(*s).backing_scale_changed(scale);
        EXPECT_FLOAT_EQ(quad().w, 24) << "the 48-pixel 2x frame is 24 points at scale " << scale;
        EXPECT_FLOAT_EQ(quad().v, 16.0f / 64) << scale;
    }
    n.image(named("wide"));
    EXPECT_FLOAT_EQ(quad().w, 16) << "33 pixels at 2x truncate to 16 points";

    std::get<named_image_t>(const_cast<image&>(n.picture())).color = color(0x00ff0000u);
    EXPECT_EQ(test::ops_of<render::op::col_texture_rect>(n.render_passes(kiv::detail::impl_of(*s).arena)).size(), 1u)
        << "any non-zero tint, even without alpha, draws tinted";
}

TEST_F(image_fixture, native_images_hold_the_trimmed_sprite_at_its_offset)
{
    const native_image odd = named("odd").create_native_image();
    EXPECT_EQ(odd.size, (tsize<int> {16, 16}));
    ASSERT_EQ(odd.representations.size(), 2u);
    const auto& one_x = odd.representations[0];
    EXPECT_EQ(one_x.width, 16);
    ASSERT_EQ(one_x.rgba.size(), 16u * 16 * 4);
    const auto pixel = [&](int x, int y) { return &one_x.rgba[std::size_t(y * 16 + x) * 4]; };
    EXPECT_EQ(pixel(3, 2)[0], 30) << "the frame's first pixel lands at the trim offset";
    EXPECT_EQ(pixel(3, 2)[3], 255);
    EXPECT_EQ(pixel(0, 0)[3], 0) << "outside the frame stays transparent";
    EXPECT_EQ(odd.representations[1].width, 32);

    const native_image bad = named("bad").create_native_image();
    EXPECT_EQ(bad.representations[0].rgba.size(), 12u * 12 * 4) << "nothing is written past the buffer";
}

TEST_F(image_fixture, cursors_from_images_and_system_types)
{
    stage& st = *s;
    st.mouse_cursor(kiv::mouse_cursor(named("play"), {3, 4}));
    EXPECT_EQ(st.current_system_cursor(), nullptr);
    EXPECT_EQ(kiv::detail::impl_of(st).mouse_cursor_.impl->hotspot, (tpoint<int> {3, 4}));
    st.mouse_cursor(kiv::mouse_cursor(system_mouse_cursor_type::i_beam));
    EXPECT_EQ(*st.current_system_cursor(), system_mouse_cursor_type::i_beam);
}

TEST_F(image_fixture, image_button_states)
{
    auto& b = root.add_child<image_button>(named("play"), named("play"), named("play"));
    int clicks = 0;
    b.on_click = [&] { ++clicks; };
    const auto shown = [&] {
        int visible = -1;
        for (std::size_t i = 0; i < b.children.size(); ++i)
            if (b.children[i]->visible)
                visible = int(i);
        return visible;
    };
    b.on_hover_enter(event {});
    EXPECT_EQ(shown(), 1);
    b.on_mouse_down(event {});
    EXPECT_EQ(shown(), 2);
    b.on_mouse_click(event {});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(shown(), 0) << "back to normal although the pointer is still over it";
    b.on_mouse_down(event {});
    b.on_mouse_drag(event {});
    b.on_mouse_click(event {});
    EXPECT_EQ(clicks, 1) << "a drag cancels the press";

    b.set_bounds({5, 5, 40, 40});
    b.on_update();
    EXPECT_EQ(b.children[1]->bounds(), b.bounds()) << "pictures are fitted every frame";
}

TEST_F(image_fixture, image_toggle_button)
{
    auto& t = root.add_child<image_toggle_button>(named("play"), named("play"), named("play"), named("play"));
    t.set_bounds({0, 0, 20, 20});
    int toggles = 0, right = 0;
    t.on_toggle = [&](bool) { ++toggles; };
    t.on_right_click = [&] { ++right; };

    t.on_mouse_down(pointer_event(event_type::mouse_down, 0, 0));
    t.on_mouse_click(pointer_event(event_type::mouse_click, 0, 0)); // top-left corner: inside
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.state, 3);
    t.on_mouse_click(pointer_event(event_type::mouse_click, 20, 5)); // right edge: outside
    EXPECT_TRUE(t.active());

    t.on_hover_enter(event {});
    EXPECT_EQ(t.state, 1);
    t.active(true);
    EXPECT_EQ(toggles, 1) << "the same value calls nothing";
    EXPECT_EQ(t.state, 1) << "and leaves the hover picture";
    t.on_hover_exit(event {});
    EXPECT_EQ(t.state, 3);

    t.on_mouse_down(pointer_event(event_type::mouse_down, 5, 5, 1));
    EXPECT_EQ(right, 1);
    EXPECT_EQ(t.state, 3);
}

TEST_F(image_fixture, a_toggle_handler_that_shows_the_new_value_itself_keeps_it)
{
    auto& t = root.add_child<image_toggle_button>(named("play"), named("play"), named("play"), named("play"));
    t.set_bounds({0, 0, 20, 20});
    t.on_toggle = [&](bool on) {
        auto handler = std::exchange(t.on_toggle, nullptr);
        t.active(on);
        t.on_toggle = std::move(handler);
    };
    for (const bool expected : {true, false})
    {
        t.on_mouse_down(pointer_event(event_type::mouse_down, 5, 5));
        t.on_mouse_click(pointer_event(event_type::mouse_click, 5, 5));
        EXPECT_EQ(t.active(), expected);
        EXPECT_EQ(t.state, expected ? 3 : 0);
    }
}

TEST_F(image_fixture, circle_node_draws_a_disc_and_an_optional_ring)
{
    auto& c = root.add_child<circle_node>();
    c.set_bounds({10, 10, 14, 14});
    c.radius = 7;
    c.fill_color = colors::red;
    auto passes = c.render_passes(kiv::detail::impl_of(*s).arena);
    EXPECT_EQ(test::pass_kinds(passes), (std::vector<std::size_t> {3, 4}));
    EXPECT_TRUE(test::ops_of<render::op::stroke_circle>(passes).empty());
    const auto disc = test::ops_of<render::op::fill_circle>(passes).at(0);
    EXPECT_FLOAT_EQ(disc.cx, 17);
    EXPECT_FLOAT_EQ(disc.radius, 7);
    c.border_width = 0.5;
    EXPECT_FLOAT_EQ(test::ops_of<render::op::stroke_circle>(c.render_passes(kiv::detail::impl_of(*s).arena)).at(0).width, 0.5f);
}
