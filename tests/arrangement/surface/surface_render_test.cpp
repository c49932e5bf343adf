// Merging render passes by kind: ops join the first pass of their kind
// drawn under the same clip, triangle batches join while they fit, markers
// never merge, and what draws nothing is left out.
#include "arrangement/surface/surface_render.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/node.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <type_traits>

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

/// A pass from a token: "f3", "g3", "w3" fills, glows or waveform ops with
/// one op at x = 3; "[" and "]" a clip's begin and end; "u" a waveform upload.
pass_t pass_of(kiv::dyn_arena& arena, const std::string& token)
{
    const float x = token.size() > 1 ? std::stof(token.substr(1)) : 0;
    switch (token[0])
    {
    case 'f':
        return fills(arena, { x });
    case 'g':
    {
        auto ops = make_ops<op::glow_horz_rect>(arena);
        ops.push_back({ x, 0, 1, 1, kiv::colors::white, 1 });
        return ops;
    }
    case 'w':
    {
        auto ops = make_ops<op::wave_texture_rect>(arena);
        ops.push_back({ x, 0, 1, 1, 0, 1, 1, 0, kiv::colors::white, 0 });
        return ops;
    }
    case '[':
        return pass::clip_rect_begin { 0, 0, 10, 10 };
    case ']':
        return pass::clip_rect_end {};
    default:
        return pass::stream_waveform_texture_data { 0, 0, make_ops<std::uint8_t>(arena) };
    }
}

/// The list as tokens, an op pass with the x of each op: "f(1,3) [ g(2) ]".
std::string described(const pass_list& passes)
{
    std::string text;
    for (const auto& p : passes)
    {
        if (!text.empty())
            text += ' ';
        std::visit(
            [&](const auto& ops) {
                using P = std::decay_t<decltype(ops)>;
                if constexpr (std::is_same_v<P, pass::clip_rect_begin>)
                    text += '[';
                else if constexpr (std::is_same_v<P, pass::clip_rect_end>)
                    text += ']';
                else if constexpr (std::is_same_v<P, pass::stream_waveform_texture_data>)
                    text += 'u';
                else if constexpr (requires { ops.front().x; })
                {
                    text += std::is_same_v<P, arena_vector<op::fill_rect>> ? 'f' : std::is_same_v<P, arena_vector<op::glow_horz_rect>> ? 'g' : 'w';
                    std::string xs;
                    for (const auto& o : ops)
                        xs += (xs.empty() ? "" : ",") + std::to_string(int(o.x));
                    text += "(" + xs + ")";
                }
            },
            p);
    }
    return text;
}

TEST(SurfaceRender, OpsJoinTheFirstPassOfTheirKindThatDrawsUnderTheSameClipAndMarkersNeverMerge)
{
    struct merge_case
    {
        const char* added;
        const char* merged;
        const char* why;
    };
    for (const auto& [added, merged, why] : {
             merge_case { "f1 g2 f3", "f(1,3) g(2)", "a later fill joins the first fill pass" },
             merge_case { "f1 [ g2 ] f3 ] ]", "f(1,3) [ g(2) ] ] ]", "clips keep their places, back outside the clip" },
             merge_case { "f1 [ f2 ]", "f(1) [ f(2) ]", "inside a clip, not into a pass outside it" },
             merge_case { "[ w1 ] [ w2 ]", "[ w(1) ] [ w(2) ]", "not into another clip: it would cut them away" },
             merge_case { "[ f1 [ f2 ] f3 ]", "[ f(1,3) [ f(2) ] ]", "back in the outer clip, into its pass" },
             merge_case { "w1 u w2", "w(1) u w(2)", "waveform ops stay after an upload they may read" },
             merge_case { "f1 u f2", "f(1,2) u", "other ops pass an upload" },
         })
    {
        kiv::dyn_arena arena;
        auto into = make_pass_list(arena);
        std::istringstream tokens(added);
        for (std::string token; tokens >> token;)
            event_surface::merge_pass(into, pass_of(arena, token));
        EXPECT_EQ(described(into), merged) << added << ": " << why;
    }
}

TEST(SurfaceRender, ANodesOwnPassesLeaveOutWhatDrawsNothing)
{
    vyr::test::surface_harness h({ Audio::Track::audio });
    kiv::node plain(h.stage(), nullptr), filled(h.stage(), nullptr);
    for (auto* n : { &plain, &filled })
    {
        n->transform_mode = kiv::transform_mode::absolute;
        n->set_bounds({ 10, 10, 40, 20 });
        n->corner_radius = 4;
    }
    filled.fill_color = kiv::color(0x80ffffff);
    kiv::dyn_arena arena;
    auto into = make_pass_list(arena);
    event_surface::merge_own_passes(into, plain, arena);
    EXPECT_EQ(described(into), "") << "a node without fill or border";
    event_surface::merge_own_passes(into, filled, arena);
    ASSERT_EQ(into.size(), 2u) << "the filled node's rectangles and corners";
    EXPECT_EQ(std::get<arena_vector<op::fill_rect>>(into[0]).size(), 5u);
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
