#include "ui_toolkit/image_node.h"

#include "ui_toolkit/image_library.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <cmath>

namespace kiv {

image_node::image_node(kiv::stage& stage, node* parent, kiv::image picture)
    : fluent_node_base(stage, parent), image_(std::move(picture))
{
    take_size_();
}

image_node::~image_node() = default;

void image_node::take_size_()
{
    const auto size = image_.size();
    const auto b = bounds();
    set_bounds({b.x, b.y, double(size.w), double(size.h)});
}

image_node& image_node::image(kiv::image picture)
{
    image_ = std::move(picture);
    take_size_();
    return *this;
}

bool image_node::currently_visible() const { return visible; }

render::pass_list image_node::render_passes(dyn_arena& arena) const
{
    auto passes = node::render_passes(arena);
    const auto* named = std::get_if<named_image_t>(&image_);
    if (!visible || named == nullptr || named->library == nullptr)
        return passes;
    const auto& entry = named->library->entries.at(std::size_t(named->index));
    const trect<double> R = local_to_global(bounds());
    const double scale = stage_ptr != nullptr ? stage_ptr->backing_scale_factor() : 1.0;
    const bool one_x = scale == 1.0;
    const library::sprite_frame_t& f = one_x ? entry.at_1x : entry.at_2x;
    const double r = one_x ? 1.0 : 2.0;
    const double AW = double(named->library->atlas.width()), AH = double(named->library->atlas.height());

    double x, y, w, h;
    if (scale_mode != stretch)
    {
        x = R.x + f.offset_x / r;
        y = R.y + f.offset_y / r;
        w = std::trunc(f.frame_w / r);
        h = std::trunc(f.frame_h / r);
    }
    else
    {
        x = R.x + (f.frame_w != 0 ? f.offset_x * R.w / f.frame_w : 0.0);
        y = R.y + (f.frame_h != 0 ? f.offset_y * R.h / f.frame_h : 0.0);
        w = std::trunc(R.w);
        h = std::trunc(R.h);
    }
    const float u = AW > 0 ? float(f.frame_x / AW) : 0.0f, v = AH > 0 ? float(f.frame_y / AH) : 0.0f;
    const float du = AW > 0 ? float(f.frame_w / AW) : 0.0f, dv = AH > 0 ? float(f.frame_h / AH) : 0.0f;
    if (named->color == colors::transparent)
    {
        auto ops = render::make_ops<render::op::texture_rect>(arena);
        ops.push_back({float(x), float(y), float(w), float(h), u, v, du, dv});
        passes.emplace_back(std::move(ops));
    }
    else
    {
        auto ops = render::make_ops<render::op::col_texture_rect>(arena);
        ops.push_back({float(x), float(y), float(w), float(h), u, v, du, dv, named->color});
        passes.emplace_back(std::move(ops));
    }
    return passes;
}

} // namespace kiv
