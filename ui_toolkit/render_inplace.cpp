#include "ui_toolkit/render_inplace.h"

#include "ui_toolkit/glyph_layout.h"

#include <algorithm>

namespace kiv::render {
namespace {

op::fill_rect rect_op(double x, double y, double w, double h, color c)
{
    return {float(x), float(y), float(w), float(h), c};
}

} // namespace

namespace inplace {

void fill_rect_non_corner_ops(arena_vector<op::fill_rect>& ops, const trect<double>& r, double radius, color c)
{
    if (radius == 0.0)
    {
        ops.push_back(rect_op(r.x, r.y, r.w, r.h, c));
        return;
    }
    const double right = std::max(r.x + r.w, r.x), bottom = std::max(r.y + r.h, r.y);
    ops.push_back(rect_op(r.x + radius, r.y, r.w - 2 * radius, radius, c));
    ops.push_back(rect_op(r.x + radius, bottom - radius, r.w - 2 * radius, radius, c));
    ops.push_back(rect_op(r.x, r.y + radius, radius, r.h - 2 * radius, c));
    ops.push_back(rect_op(right - radius, r.y + radius, radius, r.h - 2 * radius, c));
    ops.push_back(rect_op(r.x + radius, r.y + radius, r.w - 2 * radius, r.h - 2 * radius, c));
}

void fill_rect_corner_ops(arena_vector<op::fill_circle>& ops, const trect<double>& r, double radius, color c)
{
    if (!(radius > 0.0))
        return;
    const double right = std::max(r.x + r.w, r.x), bottom = std::max(r.y + r.h, r.y);
    const auto disc = [&](double x, double y, double cx, double cy) {
        ops.push_back({float(x), float(y), float(radius), float(radius), float(cx), float(cy), c, float(radius)});
    };
    disc(r.x, r.y, r.x + radius, r.y + radius);
    disc(right - radius, r.y, right - radius, r.y + radius);
    disc(right - radius, bottom - radius, right - radius, bottom - radius);
    disc(r.x, bottom - radius, r.x + radius, bottom - radius);
}

void stroke_rect_non_corner_ops(arena_vector<op::fill_rect>& ops, const trect<double>& r, double radius, color c,
                                double width, double inset)
{
    const double ix = r.x + inset, iy = r.y + inset, iw = r.w - 2 * inset, ih = r.h - 2 * inset;
    const double right = std::max(ix + iw, ix), bottom = std::max(iy + ih, iy);
    ops.push_back(rect_op(r.x + radius, iy, r.w - 2 * radius, width, c));
    ops.push_back(rect_op(r.x + radius, bottom - width, r.w - 2 * radius, width, c));
    ops.push_back(rect_op(ix, r.y + radius, width, r.h - 2 * radius, c));
    ops.push_back(rect_op(right - width, r.y + radius, width, r.h - 2 * radius, c));
}

void stroke_rect_corner_ops(arena_vector<op::stroke_circle>& ops, const trect<double>& r, double radius, color c,
                            double width, double inset)
{
    const auto d = float(radius - inset);
    if (!(d > 0.0f))
        return;
    const double ix = r.x + inset, iy = r.y + inset, iw = r.w - 2 * inset, ih = r.h - 2 * inset;
    const double right = std::max(ix + iw, ix), bottom = std::max(iy + ih, iy);
    const auto arc = [&](double x, double y, double cx, double cy) {
        ops.push_back({float(x), float(y), d, d, float(cx), float(cy), c, d, float(width)});
    };
    arc(ix, iy, ix + d, iy + d);
    arc(right - d, iy, right - d, iy + d);
    arc(right - d, bottom - d, right - d, bottom - d);
    arc(ix, bottom - d, ix + d, bottom - d);
}

void glow_rect_horz_ops(arena_vector<op::glow_horz_rect>& ops, const trect<double>& r, color c, double radius,
                        double t, double border_width)
{
    if (!(t > 0.0))
        return;
    ops.reserve(std::max<std::size_t>(ops.capacity(), 2));
    const double hb = border_width / 2, bottom = std::max(r.y + r.h, r.y), cy = r.y + r.h / 2;
    const double y1 = r.y - t + hb;
    const double h1 = cy < y1 + 2 * t ? r.h / 2 + t - hb : 2 * t;
    ops.push_back({float(r.x + radius), float(y1), float(r.w - 2 * radius), float(h1), c, float(t)});
    const double y2 = bottom - t - hb;
    const double top2 = y2 < cy ? cy : y2;
    const double h2 = y2 < cy ? 2 * t - (cy - y2) : 2 * t;
    ops.push_back({float(r.x + radius), float(top2), float(r.w - 2 * radius - hb), float(h2), c, float(t)});
}

void glow_rect_vert_ops(arena_vector<op::glow_vert_rect>& ops, const trect<double>& r, color c, double radius,
                        double t, double border_width)
{
    if (!(t > 0.0))
        return;
    ops.reserve(std::max<std::size_t>(ops.capacity(), 2));
    const double hb = border_width / 2, right = std::max(r.x + r.w, r.x);
    const double h = r.h - 2 * radius - hb;
    ops.push_back({float(r.x + hb - t), float(r.y + radius), float(2 * t), float(h), c, float(t)});
    ops.push_back({float(right - hb - t), float(r.y + radius), float(2 * t), float(h), c, float(t)});
}

void glow_rect_corner_ops(arena_vector<op::glow_circle>& ops, const trect<double>& r, color c, double radius,
                          double t, double border_width)
{
    ops.reserve(std::max<std::size_t>(ops.capacity(), 4));
    const double hb = border_width / 2;
    const double right = std::max(r.x + r.w, r.x), bottom = std::max(r.y + r.h, r.y);
    const auto ring = [&](double x, double y, double w, double h, double cx, double cy) {
        ops.push_back({float(x), float(y), float(w), float(h), float(cx), float(cy), float(radius), float(t), c});
    };
    ring(r.x + hb - t, r.y + hb - t, t + radius - hb, t + radius - hb, r.x + hb + radius, r.y + hb + radius);
    ring(r.x + hb - t, bottom - radius - hb, t + radius - hb, t + radius, r.x + hb + radius, bottom - hb - radius);
    ring(right - radius, r.y + hb - t, t + radius - hb, t + radius - hb, right - hb - radius, r.y + hb + radius);
    ring(right - radius - hb, bottom - radius - hb, t + radius, t + radius, right - hb - radius,
         bottom - hb - radius);
}

} // namespace inplace

void string_at_ops_in_place(arena_vector<op::stroke_glyph>& ops, const trect<double>& r, std::string_view text,
                            const font::font_descr_t& font, color c, double size, double advance_scale,
                            double kerning_scale)
{
    if (text.empty())
        return;
    thread_local std::vector<font::glyph_descr> glyphs;
    font::inplace::glyph_descrs(glyphs, text, font, size, advance_scale, kerning_scale);
    const double left = std::min(r.x + r.w, r.x), baseline = std::max(r.y + r.h, r.y);
    for (const auto& g : glyphs)
        ops.push_back({float(left + g.quad.x), float(baseline + g.quad.y), float(g.quad.w), float(g.quad.h),
                       g.atlas[0], g.atlas[1], g.atlas[2], g.atlas[3], c});
}

} // namespace kiv::render
