#include "ui_toolkit/circle_node.h"

namespace kiv {

render::pass_list circle_node::render_passes(dyn_arena& arena) const
{
    auto passes = render::make_pass_list(arena);
    const auto R = local_to_global(bounds());
    const float cx = float(R.x + R.w / 2), cy = float(R.y + R.h / 2);
    auto disc = render::make_ops<render::op::fill_circle>(arena);
    disc.push_back({float(R.x), float(R.y), float(R.w), float(R.h), cx, cy, fill_color, float(radius)});
    auto ring = render::make_ops<render::op::stroke_circle>(arena);
    if (float(border_width) > 0.0f)
        ring.push_back({float(R.x), float(R.y), float(R.w), float(R.h), cx, cy, border_color, float(radius),
                        float(border_width)});
    passes.emplace_back(std::move(disc));
    passes.emplace_back(std::move(ring));
    return passes;
}

} // namespace kiv
