// The frame arena's growth rule and the glow geometry, against the worked
// numbers; the collection's layer order and its arena use.
#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/render_inplace.h"

#include <gtest/gtest.h>

using namespace kiv;

TEST(render_arena, growth_follows_the_last_frames_use_and_never_shrinks)
{
    constexpr std::uint64_t mib = 1024 * 1024;
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {
        {20 * mib, 23068672}, {15 * mib, 17301504}, {10 * mib, 16 * mib}};
    for (const auto& [use, capacity] : cases)
    {
        dyn_arena arena;
        void* block = arena.allocate(std::size_t(use));
        arena.deallocate(block);
        arena.reset_for_frame();
        EXPECT_EQ(arena.capacity(), capacity) << use;
        arena.reset_for_frame();
        EXPECT_EQ(arena.capacity(), capacity) << "an idle frame does not shrink it";
    }
    dyn_arena arena;
    arena.allocate(0);
    EXPECT_EQ(arena.used(), 0u);
}

TEST(render_arena, the_collection_resets_it_only_with_a_root_and_draws_layers_in_order)
{
    auto s = test::make_stage();
    kiv::detail::impl_of(*s).arena.allocate(100);
    s->root(nullptr);
    EXPECT_TRUE(kiv::detail::impl_of(*s).render_passes().empty());
    EXPECT_EQ(kiv::detail::impl_of(*s).arena.used(), 112u) << "no root: the arena is left alone";

    auto& root = test::install_root(*s);
    auto& top = root.add_child<node>();
    top.set_bounds({0, 0, 10, 10});
    top.fill_color = colors::white;
    top.z_index(1e50);
    auto& below = root.add_child<node>();
    below.set_bounds({0, 0, 10, 10});
    below.fill_color = colors::black;
    const auto passes = kiv::detail::impl_of(*s).render_passes();
    const auto fills = test::ops_of<render::op::fill_rect>(passes);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].color, colors::black) << "layer 0 before layer 1e50";
    EXPECT_EQ(fills[1].color, colors::white);
}

TEST(render_builders, glow_strips_and_corner_rings)
{
    dyn_arena arena(4096);
    auto vert = render::make_ops<render::op::glow_vert_rect>(arena);
    auto rings = render::make_ops<render::op::glow_circle>(arena);
    render::inplace::glow_rect_vert_ops(vert, {0, 0, 100, 40}, colors::red, 8, 4, 2);
    render::inplace::glow_rect_corner_ops(rings, {0, 0, 100, 40}, colors::red, 8, 4, 2);
    ASSERT_EQ(vert.size(), 2u);
    const auto quad = [](const auto& op) { return std::array<float, 4> {op.x, op.y, op.w, op.h}; };
    EXPECT_EQ(quad(vert[0]), (std::array<float, 4> {-3, 8, 8, 23}));
    EXPECT_EQ(quad(vert[1]), (std::array<float, 4> {95, 8, 8, 23}));
    ASSERT_EQ(rings.size(), 4u);
    const std::array<std::array<float, 6>, 4> expected {{{-3, -3, 11, 11, 9, 9},
                                                         {-3, 31, 11, 12, 9, 31},
                                                         {92, -3, 11, 11, 91, 9},
                                                         {91, 31, 12, 12, 91, 31}}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        const auto& r = rings[i];
        EXPECT_EQ((std::array<float, 6> {r.x, r.y, r.w, r.h, r.cx, r.cy}), expected[i]) << i;
        EXPECT_EQ(r.radius, 8);
        EXPECT_EQ(r.thickness, 4);
    }
    auto none = render::make_ops<render::op::glow_vert_rect>(arena);
    auto still = render::make_ops<render::op::glow_circle>(arena);
    render::inplace::glow_rect_vert_ops(none, {0, 0, 100, 40}, colors::red, 8, 0, 2);
    render::inplace::glow_rect_corner_ops(still, {0, 0, 100, 40}, colors::red, 8, 0, 2);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(still.size(), 4u) << "the corners come even without thickness";
}
