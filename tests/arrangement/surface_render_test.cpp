// Merging render passes by kind: ops join the first pass of their kind,
// triangle batches join while they fit, markers never merge.
#include "arrangement/surface_render.h"

#include <gtest/gtest.h>

namespace {

using namespace kiv::render;

pass_t fills(kiv::dyn_arena& arena, std::initializer_list<float> xs)
{
    auto ops = make_ops<op::fill_rect>(arena);
    for (const float x : xs)
        ops.push_back({ x, 0, 1, 1, kiv::colors::white });
    return ops;
}

pass_t triangles(kiv::dyn_arena& arena, std::size_t vertex_count, std::size_t index_count)
{
    pass::triangles t { make_ops<op::triangle_vertex>(arena), make_ops<std::uint32_t>(arena) };
    t.vertices.resize(vertex_count);
    for (std::size_t i = 0; i < index_count; ++i)
        t.indices.push_back(static_cast<std::uint32_t>(i % std::max<std::size_t>(vertex_count, 1)));
    return t;
}

TEST(SurfaceRender, OpsJoinTheFirstPassOfTheirKindAndMarkersStayApart)
{
    kiv::dyn_arena arena;
    auto into = make_pass_list(arena);
    event_surface::merge_pass(into, fills(arena, { 1, 2 }));
    event_surface::merge_pass(into, pass::clip_rect_begin { 0, 0, 10, 10 });
    event_surface::merge_pass(into, make_ops<op::glow_horz_rect>(arena));
    event_surface::merge_pass(into, fills(arena, { 3 }));
    event_surface::merge_pass(into, pass::clip_rect_end {});
    event_surface::merge_pass(into, pass::clip_rect_end {});
    ASSERT_EQ(into.size(), 5u);
    EXPECT_EQ(into[0].index(), 0u);
    EXPECT_EQ(into[1].index(), 11u) << "a clip begin keeps its place";
    EXPECT_EQ(into[2].index(), 1u);
    EXPECT_EQ(into[3].index(), 12u);
    EXPECT_EQ(into[4].index(), 12u);
    const auto& merged = std::get<arena_vector<op::fill_rect>>(into[0]);
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[2].x, 3) << "later ops go after earlier ones";
}

TEST(SurfaceRender, TriangleBatchesMergeWithShiftedIndicesWhileTheyFit)
{
    kiv::dyn_arena arena;
    auto into = make_pass_list(arena);
    event_surface::merge_pass(into, triangles(arena, 3, 3));
    event_surface::merge_pass(into, triangles(arena, 3, 3));
    ASSERT_EQ(into.size(), 1u);
    const auto& batch = std::get<pass::triangles>(into[0]);
    EXPECT_EQ(batch.vertices.size(), 6u);
    EXPECT_EQ(batch.indices[3], 3u) << "the second batch's indices follow the first's vertices";

    event_surface::merge_pass(into, triangles(arena, event_surface::max_batch_vertices - 6, 3));
    EXPECT_EQ(into.size(), 1u) << "exactly at the vertex limit";
    event_surface::merge_pass(into, triangles(arena, 1, 3));
    EXPECT_EQ(into.size(), 2u) << "one vertex more starts a new batch";

    auto indices = make_pass_list(arena);
    event_surface::merge_pass(indices, triangles(arena, 3, event_surface::max_batch_indices - 3));
    event_surface::merge_pass(indices, triangles(arena, 3, 3));
    EXPECT_EQ(indices.size(), 2u) << "the index count must stay below the limit";
}

} // namespace
