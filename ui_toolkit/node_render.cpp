// A node's default look and the render walk over its subtree.
#include "ui_toolkit/node.h"

#include "ui_toolkit/render_inplace.h"
#include "ui_toolkit/settings.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

std::uint32_t premultiplied(std::uint8_t c, std::uint8_t a)
{
    return std::uint32_t(std::round(std::min(double(c) * a / 65025.0, 1.0) * 255.0));
}

color premultiply(color c)
{
    return color((std::uint32_t(c.alpha()) << 24) | (premultiplied(c.red(), c.alpha()) << 16)
                 | (premultiplied(c.green(), c.alpha()) << 8) | premultiplied(c.blue(), c.alpha()));
}

// Per-channel saturating sum, alpha included, formed in single precision.
color saturating_sum(color a, color b)
{
    const auto channel = [](std::uint8_t x, std::uint8_t y) {
        const float sum = std::min(float(x) / 255.0f + float(y) / 255.0f, 1.0f);
        return std::uint32_t(std::round(sum * 255.0f));
    };
    return color((channel(a.alpha(), b.alpha()) << 24) | (channel(a.red(), b.red()) << 16)
                 | (channel(a.green(), b.green()) << 8) | channel(a.blue(), b.blue()));
}

} // namespace

render::pass_list node::render_passes(dyn_arena& arena) const
{
    auto passes = render::make_pass_list(arena);
    if (!visible && !clip_children)
        return passes;

    const bool glow_switch = settings::glow_enabled;
    const trect<double> r
        = transform_mode == kiv::transform_mode::absolute ? bounds() : local_to_global(stored_bounds);

    auto glow_h = render::make_ops<render::op::glow_horz_rect>(arena);
    auto glow_v = render::make_ops<render::op::glow_vert_rect>(arena);
    auto glow_c = render::make_ops<render::op::glow_circle>(arena);
    auto fills = render::make_ops<render::op::fill_rect>(arena);
    auto discs = render::make_ops<render::op::fill_circle>(arena);
    auto arcs = render::make_ops<render::op::stroke_circle>(arena);

    if (r.w * r.h > 0.0)
    {
        const bool glowing = glow && glow_thickness > 0.0 && interactive();
        // Only a glowing node with the glow switched off draws the lightened border.
        const color lightened_border = glowing && !glow_switch ? border_color.with_luminosity(1.3) : border_color;
        if (glowing && glow_switch && glow_color.alpha() != 0)
        {
            const color g = premultiply(glow_color);
            render::inplace::glow_rect_horz_ops(glow_h, r, g, corner_radius, glow_thickness, border_width);
            render::inplace::glow_rect_vert_ops(glow_v, r, g, corner_radius, glow_thickness, border_width);
            render::inplace::glow_rect_corner_ops(glow_c, r, g, corner_radius, glow_thickness, border_width);
        }
        const color edge = glowing && !glow_switch ? lightened_border : border_color;
        const color hairline = glow_switch ? saturating_sum(border_color, glow_color) : lightened_border;
        const bool emphasised = selected && !glow_switch;
        const double scale = stage_ptr != nullptr ? stage_ptr->backing_scale_factor() : 1.0;

        // A fully transparent colour draws nothing under either blend: its
        // ops would only cost fill rate (a window-sized clear rect is 0.8M pixels).
        const bool fill = fill_color.alpha() != 0;
        const bool stroke = border_width > 0.0 && edge.alpha() != 0;
        const bool hair = glowing && hairline.alpha() != 0;

        if (fill)
            render::inplace::fill_rect_non_corner_ops(fills, r, corner_radius, fill_color);
        if (stroke && !emphasised)
            render::inplace::stroke_rect_non_corner_ops(fills, r, corner_radius, edge, border_width, 0.0);
        if (emphasised && edge.alpha() != 0)
            render::inplace::stroke_rect_non_corner_ops(fills, r, corner_radius, edge, 1.5 * border_width, 0.0);
        if (hair)
            render::inplace::stroke_rect_non_corner_ops(fills, r, corner_radius, hairline, 1.0 / scale,
                                                        0.5 * border_width);

        if (fill)
            render::inplace::fill_rect_corner_ops(discs, r, corner_radius, fill_color);
        if (stroke && !emphasised)
            render::inplace::stroke_rect_corner_ops(arcs, r, corner_radius, edge, border_width, 0.0);
        if (emphasised && edge.alpha() != 0)
            render::inplace::stroke_rect_corner_ops(arcs, r, corner_radius, edge, 1.5 * border_width, 0.0);
        if (hair)
            render::inplace::stroke_rect_corner_ops(arcs, r, corner_radius, hairline, 1.0 / scale,
                                                    0.5 * border_width);
    }

    if (glow_switch)
    {
        passes.emplace_back(std::move(glow_h));
        passes.emplace_back(std::move(glow_v));
        passes.emplace_back(std::move(glow_c));
    }
    passes.emplace_back(std::move(fills));
    passes.emplace_back(std::move(discs));
    passes.emplace_back(std::move(arcs));
    if (render_passes_function)
        render::append(passes, render_passes_function(arena));
    return passes;
}

render::pass_list node::render_passes_deep(dyn_arena& arena, double z, const render_state& state) const
{
    auto passes = render::make_pass_list(arena);
    const affine_transform m
        = transform_mode == kiv::transform_mode::absolute ? affine_transform {} : state.transform * transform();
    if (!visible && !clip_children)
        return passes;

    const trect<double> g = m.map(bounds());
    const double gx0 = g.x, gx1 = g.x + g.w, gy0 = g.y, gy1 = g.y + g.h;
    const trect<double> c = normalised(state.clip);
    const double cx0 = c.x, cx1 = c.x + c.w, cy0 = c.y, cy1 = c.y + c.h;
    if (gx1 < cx0 || gx0 >= cx1 || gy1 < cy0 || gy0 >= cy1)
        return passes;

    const bool clips = visible && clip_children;
    trect<double> child_clip = state.clip;
    if (clips)
    {
        passes.emplace_back(render::pass::clip_rect_begin {float(gx0), float(gy0), float(gx1 - gx0), float(gy1 - gy0)});
        const double x0 = std::max(cx0, gx0), x1 = std::min(cx1, gx1);
        const double y0 = std::max(cy0, gy0), y1 = std::min(cy1, gy1);
        child_clip = {x0, y0, x1 - x0, y1 - y0};
    }

    const double accumulated_z = z_index_ + state.z;
    if (accumulated_z == z)
        render::append(passes, render_passes(arena));

    const render_state child_state {accumulated_z, m, child_clip};
    for (const auto& child : children)
        if (child)
            render::append(passes, child->render_passes_deep(arena, z, child_state));

    if (clips)
        passes.emplace_back(render::pass::clip_rect_end {});
    return passes;
}

node& node::render_passes(passes_function f)
{
    render_passes_function = std::move(f);
    return *this;
}

node& node::render_end(render_hook f)
{
    render_end_ = std::move(f);
    return *this;
}

} // namespace kiv
