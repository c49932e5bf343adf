#pragma once
// A render pass is one batch of ops of one kind, or a marker; a node's passes
// and everything inside them live in the frame arena. The alternative index
// is the contract with the renderer.
#include "ui_toolkit/dyn_arena.h"
#include "ui_toolkit/render_ops.h"

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <variant>
#include <vector>

namespace kiv::render {

template <class T>
using arena_vector = std::vector<T, dyn_arena_alloc<T>>;

namespace pass {
struct triangles
{
    arena_vector<op::triangle_vertex> vertices;
    arena_vector<std::uint32_t> indices;
};
struct clip_rect_begin { float x, y, w, h; };
struct clip_rect_end {};
struct stream_waveform_texture_data
{
    std::uint32_t row = 0;
    std::uint32_t column = 0;
    arena_vector<std::uint8_t> samples;
};
} // namespace pass

using pass_t = std::variant<
    arena_vector<op::fill_rect>,         // 0
    arena_vector<op::glow_horz_rect>,    // 1
    arena_vector<op::glow_vert_rect>,    // 2
    arena_vector<op::fill_circle>,       // 3
    arena_vector<op::stroke_circle>,     // 4
    arena_vector<op::glow_circle>,       // 5
    arena_vector<op::stroke_glyph>,      // 6
    arena_vector<op::texture_rect>,      // 7
    arena_vector<op::col_texture_rect>,  // 8
    arena_vector<op::wave_texture_rect>, // 9
    pass::triangles,                     // 10
    pass::clip_rect_begin,               // 11
    pass::clip_rect_end,                 // 12
    pass::stream_waveform_texture_data>; // 13

using pass_list = boost::container::small_vector<pass_t, 10, dyn_arena_alloc<pass_t>>;

/// An empty op vector drawing from the arena.
template <class Op>
arena_vector<Op> make_ops(dyn_arena& arena)
{
    return arena_vector<Op>(dyn_arena_alloc<Op>(arena));
}

inline pass_list make_pass_list(dyn_arena& arena)
{
    return pass_list(pass_list::allocator_type(dyn_arena_alloc<pass_t>(arena)));
}

/// Moves every pass of `from` to the end of `to`.
inline void append(pass_list& to, pass_list&& from)
{
    for (auto& p : from)
        to.push_back(std::move(p));
}

} // namespace kiv::render
