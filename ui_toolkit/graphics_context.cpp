#include "ui_toolkit/graphics_context.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

std::array<tpoint<double>, 4> mapped_corners(const trect<double>& r, const affine_transform& t)
{
    using P = tpoint<double>;
    return {t.map(P {r.x, r.y}), t.map(P {r.x + r.w, r.y}), t.map(P {r.x + r.w, r.y + r.h}), t.map(P {r.x, r.y + r.h})};
}

double length(tsize<double> v)
{
    return std::hypot(v.w, v.h);
}

} // namespace

std::array<tpoint<double>, 4> round_points(std::array<tpoint<double>, 4> p, double lw, double scale)
{
    if (p[0].y != p[1].y && p[0].y != p[3].y)
        return p;
    for (auto& q : p)
    {
        q.x = std::round(q.x * scale) / scale - lw / 2;
        q.y = std::round(q.y * scale) / scale - lw / 2;
    }
    return p;
}

graphics_context::graphics_context(drawing_surface& s, double scale) : surface(s), device_scale(std::max(1.0, scale))
{
    transforms.push_back({});
}

graphics_context& graphics_context::push_transform(const context_transform& t)
{
    if (transforms.empty())
        transforms.push_back(t);
    else
        transforms.push_back({transforms.back().transform * t.transform, false});
    return *this;
}

graphics_context& graphics_context::pop_transform()
{
    if (transforms.size() > 1)
        transforms.pop_back();
    return *this;
}

graphics_context& graphics_context::fill_rect(const trect<double>& r)
{
    const auto& t = current();
    if (t.snap)
        surface.fill_polygon(round_points(mapped_corners(r, t.transform), line_width, device_scale), colour);
    else
        surface.fill_rect(t.transform.map(r), colour);
    return *this;
}

graphics_context& graphics_context::glow_enabled(bool on)
{
    if (on == glow_enabled_)
        return *this;
    glow_enabled_ = on;
    if (on)
    {
        surface.save();
        surface.set_shadow(glow_thickness_, glow_colour);
    }
    else
        surface.restore();
    return *this;
}

graphics_context& graphics_context::glow_thickness(double t)
{
    glow_thickness_ = t;
    surface.set_shadow(t, glow_colour);
    return *this;
}

graphics_context& graphics_context::draw_string(tpoint<double> at, const std::string& text, color c, const font_t& font)
{
    surface.draw_text(current().transform.map(at), text, c, font);
    return *this;
}

void add_transformed_rounded_rect_path(drawing_surface& s, const trect<double>& r, const affine_transform& t,
                                       double radius, double lw, double scale)
{
    auto p = mapped_corners(r, t);
    radius = std::min({radius, length(t.map(tsize<double> {r.w, 0})), length(t.map(tsize<double> {0, r.h}))});
    s.new_path();
    if (radius < 2)
    {
        p = round_points(p, lw, scale);
        s.move_to(p[0]);
        for (int i = 1; i < 4; ++i)
            s.line_to(p[std::size_t(i)]);
    }
    else
    {
        // Start at the corner with the smallest x, keeping the cyclic order.
        const auto first = std::min_element(p.begin(), p.end(), [](auto& a, auto& b) { return a.x < b.x; });
        std::rotate(p.begin(), first, p.end());
        p = round_points(p, lw, scale);
        const auto down = [lw](tpoint<double> q) { return tpoint<double> {q.x, q.y + lw}; };
        const auto right = [lw](tpoint<double> q) { return tpoint<double> {q.x + lw, q.y}; };
        const auto right_down = [lw](tpoint<double> q) { return tpoint<double> {q.x + lw, q.y + lw}; };
        const tpoint<double> start {(p[0].x + p[1].x) / 2, (p[0].y + p[1].y) / 2 + lw};
        s.move_to(start);
        s.arc_to(down(p[1]), p[2], radius);
        s.arc_to(p[2], right(p[3]), radius);
        s.arc_to(right(p[3]), right_down(p[0]), radius);
        s.arc_to(right_down(p[0]), p[1], radius);
        s.line_to(start);
    }
    s.close_path();
}

} // namespace kiv
