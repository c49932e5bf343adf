#include "arrangement/surface/surface_render.h"

#include "ui_toolkit/node.h"

#include <variant>
#include <vector>

namespace event_surface {
namespace {

constexpr std::size_t waveform_kind = 9;
constexpr std::size_t triangles_kind = 10;
constexpr std::size_t clip_begin_kind = 11;
constexpr std::size_t clip_end_kind = 12;
constexpr std::size_t upload_kind = 13;

/// The earliest pass of `kind` that `fits` and that a pass added at the end
/// of `into` may join: one drawn under the clip open at the end, not inside
/// a clip closed since (ops moved into another clip would be cut by it), and
/// for waveform ops after every texture upload (they may read what it uploads).
template <class Fits>
kiv::render::pass_t* first_joinable(kiv::render::pass_list& into, std::size_t kind, Fits fits)
{
    kiv::render::pass_t* found = nullptr;
    int closed = 0;
    for (auto it = into.rbegin(); it != into.rend(); ++it)
    {
        const std::size_t k = it->index();
        if (k == upload_kind && kind == waveform_kind)
            break;
        if (k == clip_end_kind)
            ++closed;
        else if (k == clip_begin_kind)
        {
            if (closed == 0)
                break;
            --closed;
        }
        else if (closed == 0 && k == kind && fits(*it))
            found = &*it;
    }
    return found;
}

/// Drops the fills and circles in a colour of alpha 0, which change no pixel
/// (the renderer blends by the source's alpha): the default look of a node
/// without fill or border, such as a label's, is made of them.
template <class Op>
void drop_transparent(kiv::render::pass_t& pass)
{
    if (auto* ops = std::get_if<kiv::render::arena_vector<Op>>(&pass))
        std::erase_if(*ops, [](const Op& op) { return op.color.alpha() == 0; });
}

void drop_transparent_ops(kiv::render::pass_t& pass)
{
    drop_transparent<kiv::render::op::fill_rect>(pass);
    drop_transparent<kiv::render::op::fill_circle>(pass);
    drop_transparent<kiv::render::op::stroke_circle>(pass);
}

bool draws_nothing(const kiv::render::pass_t& pass)
{
    return std::visit(
        [](const auto& p) {
            if constexpr (requires { p.empty(); })
                return p.empty();
            else
                return false;
        },
        pass);
}

} // namespace

void merge_pass(kiv::render::pass_list& into, kiv::render::pass_t&& pass)
{
    const std::size_t kind = pass.index();
    if (kind < triangles_kind)
    {
        if (auto* existing = first_joinable(into, kind, [](const auto&) { return true; }))
        {
            std::visit(
                [existing](auto& ops) {
                    using ops_t = std::decay_t<decltype(ops)>;
                    if constexpr (requires { ops.begin(); ops.size(); })
                    {
                        auto& target = std::get<ops_t>(*existing);
                        target.insert(target.end(), ops.begin(), ops.end());
                    }
                },
                pass);
            return;
        }
    }
    else if (kind == triangles_kind)
    {
        auto& batch = std::get<kiv::render::pass::triangles>(pass);
        const auto room = [&batch](const kiv::render::pass_t& existing) {
            const auto& target = std::get<kiv::render::pass::triangles>(existing);
            return target.vertices.size() + batch.vertices.size() <= max_batch_vertices
                && target.indices.size() + batch.indices.size() < max_batch_indices;
        };
        if (auto* existing = first_joinable(into, kind, room))
        {
            auto& target = std::get<kiv::render::pass::triangles>(*existing);
            const auto offset = static_cast<std::uint32_t>(target.vertices.size());
            for (const auto index : batch.indices)
                target.indices.push_back(index + offset);
            target.vertices.insert(target.vertices.end(), batch.vertices.begin(), batch.vertices.end());
            return;
        }
    }
    into.push_back(std::move(pass));
}

void merge_passes(kiv::render::pass_list& into, kiv::render::pass_list&& passes)
{
    for (auto& pass : passes)
        merge_pass(into, std::move(pass));
}

void merge_own_passes(kiv::render::pass_list& into, const kiv::node& node, kiv::dyn_arena& arena)
{
    for (auto& pass : node.render_passes(arena))
    {
        drop_transparent_ops(pass);
        if (!draws_nothing(pass))
            merge_pass(into, std::move(pass));
    }
}

} // namespace event_surface
