#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/settings.h"

#include <gtest/gtest.h>

using namespace kiv;
using render::op::fill_circle;
using render::op::fill_rect;
using render::op::glow_horz_rect;
using render::op::stroke_circle;

namespace {

struct glow_switch
{
    explicit glow_switch(bool on) : saved(settings::glow_enabled) { settings::glow_enabled = on; }
    ~glow_switch() { settings::glow_enabled = saved; }
    bool saved;
};

std::vector<float> rect_of(const fill_rect& r) { return {r.x, r.y, r.w, r.h}; }

constexpr std::size_t fills = 0, glow_h = 1, glow_v = 2, discs = 3, arcs = 4, glow_c = 5, clip_begin = 11,
                      clip_end = 12;

} // namespace

TEST(render_builders, rounded_rectangle_border_and_glow_geometry)
{
    dyn_arena arena(4096);
    auto rects = render::make_ops<fill_rect>(arena);
    auto corners = render::make_ops<fill_circle>(arena);
    render::inplace::fill_rect_non_corner_ops(rects, {0, 0, 100, 40}, 8, colors::white);
    render::inplace::fill_rect_corner_ops(corners, {0, 0, 100, 40}, 8, colors::white);
    const std::vector<std::vector<float>> expected_rects {
        {8, 0, 84, 8}, {8, 32, 84, 8}, {0, 8, 8, 24}, {92, 8, 8, 24}, {8, 8, 84, 24}};
    ASSERT_EQ(rects.size(), expected_rects.size());
    for (std::size_t i = 0; i < rects.size(); ++i)
        EXPECT_EQ(rect_of(rects[i]), expected_rects[i]) << i;
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners[2].x, 92);
    EXPECT_EQ(corners[2].cy, 32);

    auto border = render::make_ops<fill_rect>(arena);
    auto arcs_out = render::make_ops<stroke_circle>(arena);
    render::inplace::stroke_rect_non_corner_ops(border, {0, 0, 100, 40}, 8, colors::white, 2, 0);
    render::inplace::stroke_rect_corner_ops(arcs_out, {0, 0, 100, 40}, 8, colors::white, 2, 8);
    EXPECT_EQ(rect_of(border[1]), (std::vector<float> {8, 38, 84, 2}));
    EXPECT_EQ(rect_of(border[3]), (std::vector<float> {98, 8, 2, 24}));
    EXPECT_TRUE(arcs_out.empty()) << "an inset equal to the radius leaves no arcs";

    auto strips = render::make_ops<glow_horz_rect>(arena);
    render::inplace::glow_rect_horz_ops(strips, {0, 0, 100, 40}, colors::red, 8, 4, 2);
    ASSERT_EQ(strips.size(), 2u);
    EXPECT_EQ((std::vector<float> {strips[0].x, strips[0].y, strips[0].w, strips[0].h}),
              (std::vector<float> {8, -3, 84, 8}));
    EXPECT_EQ((std::vector<float> {strips[1].x, strips[1].y, strips[1].w, strips[1].h}),
              (std::vector<float> {8, 35, 83, 8}));
    auto thin = render::make_ops<glow_horz_rect>(arena);
    render::inplace::glow_rect_horz_ops(thin, {0, 0, 100, 6}, colors::red, 0, 4, 0);
    EXPECT_EQ(thin[0].h, 7);
    EXPECT_EQ(thin[1].y, 3) << "the two strips meet on the centre line";
}

TEST(render_arena, grows_to_cover_the_last_frame)
{
    dyn_arena arena;
    void* small = arena.allocate(36);
    EXPECT_TRUE(arena.owns(small));
    EXPECT_EQ(arena.used(), 48u) << "requests round up to 16 bytes";
    void* spilled = arena.allocate(20u * 1024 * 1024);
    EXPECT_FALSE(arena.owns(spilled));
    arena.deallocate(spilled);
    arena.reset_for_frame();
    EXPECT_EQ(arena.capacity(), std::uint64_t((48.0 + 20.0 * 1024 * 1024) * 1.1 + 15) / 16 * 16);
    EXPECT_EQ(arena.used(), 0u);
}

TEST(node_render, default_look_passes)
{
    auto s = test::make_stage();
    node& n = test::install_root(*s).add_child<node>();
    dyn_arena& arena = kiv::detail::impl_of(*s).arena;
    {
        glow_switch off(false);
        const auto passes = n.render_passes(arena);
        EXPECT_EQ(test::pass_kinds(passes), (std::vector<std::size_t> {fills, discs, arcs}));
        EXPECT_TRUE(test::ops_of<fill_rect>(passes).empty()) << "a node of zero area makes no ops";
    }
    n.set_bounds({10, 10, 100, 40});
    {
        glow_switch on(true);
        const auto passes = n.render_passes(arena);
        EXPECT_EQ(test::pass_kinds(passes), (std::vector<std::size_t> {glow_h, glow_v, glow_c, fills, discs, arcs}));
        EXPECT_TRUE(test::ops_of<fill_rect>(passes).empty()) << "a transparent look draws nothing";
    }
    {
        // Colours seen through: no ops, whichever part of the look they colour.
        glow_switch on(true);
        n.border_width = 2;
        n.glow = true;
        n.glow_thickness = 4;
        EXPECT_TRUE(test::ops_of<fill_rect>(n.render_passes(arena)).empty());
        EXPECT_TRUE(test::ops_of<glow_horz_rect>(n.render_passes(arena)).empty());
        n.fill_color = color(0x01000000u);
        const auto rects = test::ops_of<fill_rect>(n.render_passes(arena));
        ASSERT_EQ(rects.size(), 1u) << "the faintest fill is drawn";
        EXPECT_EQ(rects[0].color.argb(), 0x01000000u);
        n.fill_color = colors::transparent;
        n.border_width = 0;
        n.glow = false;
    }
    n.render_passes([](dyn_arena& a) {
        auto extra = render::make_pass_list(a);
        extra.emplace_back(render::pass::clip_rect_end {});
        return extra;
    });
    glow_switch off(false);
    EXPECT_EQ(test::pass_kinds(n.render_passes(arena)), (std::vector<std::size_t> {fills, discs, arcs, clip_end}));
}

TEST(node_render, glow_colours_and_borders)
{
    auto s = test::make_stage();
    kiv::detail::impl_of(*s).backing_scale_changed(2.0);
    node& n = test::install_root(*s).add_child<node>();
    n.set_bounds({0, 0, 100, 40});
    n.corner_radius = 8;
    n.border_width = 2;
    n.fill_color = colors::black;
    n.border_color = colors::grey;
    n.glow_color = color(0x80ff0000u);
    n.glow_thickness = 4;
    n.glow = true;

    {
        glow_switch on(true);
        const auto passes = n.render_passes(kiv::detail::impl_of(*s).arena);
        const auto strips = test::ops_of<glow_horz_rect>(passes);
        ASSERT_EQ(strips.size(), 2u);
        EXPECT_EQ(strips[0].color.argb(), 0x80800000u) << "glow is premultiplied by its alpha";
        const auto rects = test::ops_of<fill_rect>(passes);
        ASSERT_EQ(rects.size(), 5u + 4u + 4u) << "fill, border, hairline";
        EXPECT_EQ(rects[5].color, colors::grey);
        EXPECT_EQ(rects[9].color.argb(), 0xffff8080u) << "hairline: saturating sum of border and glow";
        EXPECT_FLOAT_EQ(rects[9].y, 1.0f) << "hairline runs at half the border width";
        EXPECT_FLOAT_EQ(rects[9].h, 0.5f) << "one device pixel on a 2x screen";
    }
    {
        glow_switch off(true);
        n.glow_color = colors::grey;
        const auto rects = test::ops_of<fill_rect>(n.render_passes(kiv::detail::impl_of(*s).arena));
        EXPECT_EQ(rects[9].color.argb(), 0xffffffffu) << "each channel capped at 255";
    }
    {
        glow_switch off(false);
        const auto passes = n.render_passes(kiv::detail::impl_of(*s).arena);
        EXPECT_EQ(test::pass_kinds(passes).size(), 3u) << "no glow strips with the switch off";
        const auto rects = test::ops_of<fill_rect>(passes);
        EXPECT_EQ(rects[5].color, colors::grey.with_luminosity(1.3));
        EXPECT_EQ(rects[9].color, colors::grey.with_luminosity(1.3));
    }
    {
        glow_switch off(false);
        n.glow = false;
        n.selected = true;
        const auto rects = test::ops_of<fill_rect>(n.render_passes(kiv::detail::impl_of(*s).arena));
        ASSERT_EQ(rects.size(), 9u);
        EXPECT_FLOAT_EQ(rects[5].h, 3.0f) << "a selected border is 1.5 times as wide";
    }
}

TEST(node_render, walk_clips_culls_and_separates_layers)
{
    glow_switch off(false);
    auto s = test::make_stage(400, 300);
    node& root = test::install_root(*s);
    root.set_bounds({0, 0, 400, 300});
    node& clipper = root.add_child<node>();
    clipper.set_bounds({10, 10, 100, 100});
    clipper.clip_children = true;
    node& inside = clipper.add_child<node>();
    inside.set_bounds({20, 20, 10, 10});
    inside.fill_color = colors::red;
    node& outside = clipper.add_child<node>();
    outside.set_bounds({200, 200, 10, 10});
    outside.add_child<node>().set_bounds({20, 20, 5, 5}); // inside the clip, but its parent is culled
    node& raised = root.add_child<node>();
    raised.set_bounds({0, 0, 50, 50});
    raised.z_index(5);
    raised.add_child<node>().set_bounds({1, 1, 2, 2});

    {
    // A frame's passes live until the next frame resets the arena.
    const auto frame = kiv::detail::impl_of(*s).render_passes();
    const auto kinds = test::pass_kinds(frame);
    // layer 0: root, clip begin, clipper, inside, clip end; layer 5: raised and its child.
    EXPECT_EQ(kinds, (std::vector<std::size_t> {fills, discs, arcs, clip_begin, fills, discs, arcs, fills, discs, arcs,
                                                clip_end, fills, discs, arcs, fills, discs, arcs}));
    const auto& begin = std::get<render::pass::clip_rect_begin>(frame[3]);
    EXPECT_EQ((std::vector<float> {begin.x, begin.y, begin.w, begin.h}), (std::vector<float> {10, 10, 100, 100}));
    }

    // Hidden but clipping: draws itself and its subtree without markers, so nothing
    // is clipped any more and the formerly culled child shows.
    clipper.visible = false;
    const auto unclipped = test::pass_kinds(kiv::detail::impl_of(*s).render_passes());
    EXPECT_EQ(unclipped.size(), 3u + 4 * 3u + 6u);
    EXPECT_EQ(std::count(unclipped.begin(), unclipped.end(), clip_begin), 0);
    clipper.clip_children = false;
    EXPECT_EQ(test::pass_kinds(kiv::detail::impl_of(*s).render_passes()).size(), 3u + 6u) << "hidden and not clipping: nothing";
}

TEST(node_render, a_node_touching_the_clip_edges)
{
    glow_switch off(false);
    auto s = test::make_stage(100, 100);
    node& root = test::install_root(*s);
    node& left = root.add_child<node>();
    left.set_bounds({-20, 0, 20, 10}); // right edge on the clip's left edge: drawn
    node& right = root.add_child<node>();
    right.set_bounds({100, 0, 20, 10}); // left edge on the clip's right edge: culled
    EXPECT_EQ(test::pass_kinds(kiv::detail::impl_of(*s).render_passes()).size(), 3u + 3u);
}
