// The surface's own collection of render passes. The toolkit's recursion
// would walk every region node of every lane and hand back several small
// passes per node; the surface visits only the region nodes within the
// visible beats and merges the passes of like nodes by kind, so that, for
// example, the fills of all region nodes of a lane draw in one pass.
#include "arrangement/surface/surface_node.h"

#include "arrangement/lanes/track_leader.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_render.h"
#include "ui_toolkit/stage.h"

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <algorithm>

namespace event_surface {
namespace {

/// Region descendants and header subtrees are merged level by level down to
/// this depth; whatever lies deeper is collected as the toolkit does.
constexpr int merged_levels = 9;

/// A node reached by for_children_at, with the accumulated z and the
/// matrix to window coordinates of its own space.
struct reached_node
{
    const kiv::node& node;
    double z;
    const glm::dmat3& matrix;
};

/// Walks `depth` levels down from `node` and calls `visit` on every node
/// reached at that depth, leaving out, with their subtrees, the nodes that
/// are hidden, whose accumulated z is not `z_target` (the stage draws
/// those in their own layers) or that lie wholly outside the window. Returns
/// how many nodes were visited.
template <class F>
int for_children_at(int depth, double z_target, double z_above, const glm::dmat3& parent_matrix,
                    const kiv::node& node, kiv::tsize<double> window, F&& visit)
{
    if (!node.visible)
        return 0;
    const double z = z_above + node.z_index();
    if (z != z_target)
        return 0;
    const auto r = node.bounds();
    glm::dmat3 m(1.0);
    double x0 = r.x, y0 = r.y, x1 = r.x + r.w, y1 = r.y + r.h;
    if (node.transform_mode != kiv::transform_mode::absolute)
    {
        m = parent_matrix * node.transform().matrix();
        const glm::dvec3 a = m * glm::dvec3(x0, y0, 1.0), b = m * glm::dvec3(x1, y1, 1.0);
        x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    }
    if (std::max(x0, x1) < 0 || std::min(x0, x1) >= window.w || std::max(y0, y1) < 0 || std::min(y0, y1) >= window.h)
        return 0;
    if (depth < 1)
    {
        visit(reached_node { node, z, m });
        return 1;
    }
    int visited = 0;
    for (const auto& child : node.children)
        if (child)
            visited += for_children_at(depth - 1, z_target, z, m, *child, window, visit);
    return visited;
}

/// The passes of some subtrees from `first_level` below their roots down,
/// in the order of kinds: each level of all of them merged into one
/// accumulator appended to `result`, then what lies below the last merged
/// level, each subtree whole as the toolkit collects it. `for_each_root`
/// calls its argument with each root, its z target and its parent's matrix.
template <class ForEachRoot>
void merge_level_by_level(kiv::render::pass_list& result, kiv::dyn_arena& arena, int first_level, double z_above,
                          kiv::tsize<double> window, const kiv::trect<double>& clip, ForEachRoot&& for_each_root)
{
    for (int level = first_level; level <= merged_levels; ++level)
    {
        auto accumulator = kiv::render::make_pass_list(arena);
        int reached = 0;
        for_each_root([&](const kiv::node& root, double z_target, const glm::dmat3& parent) {
            reached += for_children_at(level, z_target, z_above, parent, root, window,
                                       [&](const reached_node& n) { merge_own_passes(accumulator, n.node, arena); });
        });
        kiv::render::append(result, std::move(accumulator));
        if (reached == 0)
            return;
    }
    for_each_root([&](const kiv::node& root, double z_target, const glm::dmat3& parent) {
        for_children_at(merged_levels, z_target, z_above, parent, root, window, [&](const reached_node& n) {
            if (n.node.children.empty())
                return;
            const kiv::render_state below { n.z, kiv::affine_transform(n.matrix, glm::inverse(n.matrix)), clip };
            for (const auto& child : n.node.children)
                if (child)
                    kiv::render::append(result, child->render_passes_deep(arena, z_target, below));
        });
    });
}

} // namespace

kiv::render::pass_list surface_node::render_passes_deep(kiv::dyn_arena& arena, double z,
                                                        const kiv::render_state& state) const
{
    auto result = kiv::render::make_pass_list(arena);
    const double z_self = z_index() + state.z;
    // Everything the surface draws itself belongs to its own layer.
    if (!visible || z != z_self || stage_ptr == nullptr)
        return result;
    if (last_pass_count_ > static_cast<int>(result.capacity()))
        result.reserve(static_cast<std::size_t>(last_pass_count_));

    const auto window = content_size();
    const auto left = global_to_local(kiv::tpoint<double> { 0, 0 });
    const auto right = global_to_local(kiv::tpoint<double> { window.w, window.h });
    const double begin = std::min(left.x, right.x), end = std::max(left.x, right.x);

    // The lanes' tints under everything else, all in one accumulator.
    const glm::dmat3 surface_global = global_transform().matrix();
    auto lane_looks = kiv::render::make_pass_list(arena);
    for (const auto* lane : lanes_)
        for_children_at(0, z, z_self, surface_global, *lane, window,
                        [&](const reached_node& n) { merge_own_passes(lane_looks, n.node, arena); });
    kiv::render::append(result, std::move(lane_looks));

    // The region looks, lane by lane; off-screen lanes too: their nodes draw outside the window.
    for (const auto* lane : lanes_)
    {
        auto accumulator = kiv::render::make_pass_list(arena);
        const auto [first, last] = lane->regions_during(begin, end);
        for (auto it = first; it != last; ++it)
            merge_own_passes(accumulator, **it, arena);
        kiv::render::append(result, std::move(accumulator));
    }

    // Their descendants, level by level across all lanes: the labels of every region in one pass.
    merge_level_by_level(result, arena, 1, z_self, window, state.clip, [&](auto&& visit) {
        for (const auto* lane : lanes_)
        {
            const glm::dmat3 lane_global = surface_global * lane->transform().matrix();
            const auto [first, last] = lane->regions_during(begin, end);
            for (auto it = first; it != last; ++it)
                visit(**it, z, lane_global);
        }
    });

    // The headers of the lanes on screen, each with its own z as the target:
    // they are drawn here, in the surface's layer, only while that is layer 0.
    const glm::dmat3 surface_matrix = transform().matrix();
    merge_level_by_level(result, arena, 0, z_self, window, state.clip, [&](auto&& visit) {
        for (const auto* lane : lanes_)
        {
            const auto& header = lane->header();
            if (header.z_index() == hovered_header_z)
                continue;
            const glm::dmat3 combined = surface_matrix * lane->transform().matrix();
            const auto r = lane->bounds();
            const glm::dvec3 a = combined * glm::dvec3(r.x, r.y, 1.0);
            const glm::dvec3 b = combined * glm::dvec3(r.x + r.w, r.y + r.h, 1.0);
            const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
            const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            if (x1 - x0 > 0 && y1 - y0 > 0 && x0 < window.w && y0 < window.h && x1 > 0 && y1 > 0)
                visit(header, header.z_index(), combined);
        }
    });

    last_pass_count_ = static_cast<int>(result.size());
    return result;
}

} // namespace event_surface
