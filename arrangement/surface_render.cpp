#include "arrangement/surface_render.h"

#include <variant>

namespace event_surface {
namespace {

constexpr std::size_t triangles_kind = 10;

} // namespace

void merge_pass(kiv::render::pass_list& into, kiv::render::pass_t&& pass)
{
    const std::size_t kind = pass.index();
    if (kind < triangles_kind)
    {
        for (auto& existing : into)
            if (existing.index() == kind)
            {
                std::visit(
                    [&existing](auto& ops) {
                        using ops_t = std::decay_t<decltype(ops)>;
                        if constexpr (requires { ops.begin(); ops.size(); })
                        {
                            auto& target = std::get<ops_t>(existing);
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
        for (auto& existing : into)
            if (auto* target = std::get_if<kiv::render::pass::triangles>(&existing))
                if (target->vertices.size() + batch.vertices.size() <= max_batch_vertices &&
                    target->indices.size() + batch.indices.size() < max_batch_indices)
                {
                    const auto offset = static_cast<std::uint32_t>(target->vertices.size());
                    for (const auto index : batch.indices)
                        target->indices.push_back(index + offset);
                    target->vertices.insert(target->vertices.end(), batch.vertices.begin(), batch.vertices.end());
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

} // namespace event_surface
