#include "ui_toolkit/slider_node.h"

#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"
#include "ui_toolkit/value_scroll.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr double scroll_factor = 0.2;
constexpr double handle_height = 5.0;

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

// A colour between c1 (t = 0) and c2 (t = 1), channel by channel.
color blend(color c1, color c2, double t)
{
    const auto channel = [t](std::uint8_t a, std::uint8_t b) {
        const double mixed = ((1 - t) * a + t * b) / 255.0;
        return std::uint32_t(std::lround(std::clamp(mixed, 0.0, 1.0) * 255.0));
    };
    return color((channel(c1.alpha(), c2.alpha()) << 24) | (channel(c1.red(), c2.red()) << 16)
                 | (channel(c1.green(), c2.green()) << 8) | channel(c1.blue(), c2.blue()));
}

} // namespace

struct slider_node::geometry
{
    trect<double> R;
    double bw, cr, s, top, bottom, left;
    double x0, y0, W, H, inset_bottom;
};

slider_node::slider_node(kiv::stage& stage, node* parent, kiv::orientation direction)
    : fluent_node_base(stage, parent), orientation(direction),
      fill_bottom_color(colors::vantor_blue.with_alpha(0x80)), fill_top_color(colors::vantor_blue.with_alpha(0xCC)),
      meter_low_color(scaled_luminosity(colors::green, 1.05).with_alpha(0xB3)),
      meter_high_color(scaled_luminosity(colors::red, 1.075).with_alpha(0xE6))
{
    fill_node = &add_child<node>();
    meter_node = &add_child<node>();
    handle_node = &add_child<node>();
    set_bounds({0, 0, 1, 1});
    const auto bar = [this](node& child) { fit_bar_(child); };
    fill_node->update = bar;
    handle_node->update = bar;
    fill_node->render_passes([this](dyn_arena& a) { return value_passes_(a); });
    meter_node->render_passes([this](dyn_arena& a) { return meter_passes_(a); });
    handle_node->render_passes([this](dyn_arena& a) { return handle_passes_(a); });
}

slider_node::~slider_node() = default;

slider_node::geometry slider_node::measure_() const
{
    geometry g;
    g.R = local_to_global(bounds());
    g.bw = border_width;
    g.cr = corner_radius;
    g.s = stage_ptr != nullptr ? stage_ptr->backing_scale_factor() : 1.0;
    g.top = std::min(g.R.y, g.R.y + g.R.h);
    g.bottom = std::max(g.R.y, g.R.y + g.R.h);
    g.left = std::min(g.R.x, g.R.x + g.R.w);
    g.x0 = g.R.x + g.bw;
    g.y0 = g.R.y + g.bw;
    g.W = g.R.w - 2 * g.bw;
    g.H = g.R.h - 2 * g.bw;
    g.inset_bottom = std::max(g.y0 + g.H, g.y0);
    return g;
}

void slider_node::write_(double value)
{
    set_value(std::clamp(value, double(min), double(max)));
}

void slider_node::on_mouse_down(const event& e)
{
    e.handled = true;
    if (e.button == 1)
    {
        const double v = get_value();
        write_(v == double(reset_value) ? reset_alternate : reset_value);
        return;
    }
    const auto g = measure_();
    const double f = orientation == kiv::orientation::horizontal ? (e.position.x - g.left) / g.R.w
                                                                  : 1 - (e.position.y - g.top) / g.R.h;
    write_(min + (max - min) * f);
}

void slider_node::on_mouse_drag(const event& e) { on_mouse_down(e); }

void slider_node::on_mouse_up(const event& e) { e.handled = true; }

void slider_node::on_mouse_click(const event& e)
{
    node::on_mouse_click(e);
    e.handled = true;
}

void slider_node::on_mouse_scroll(const event& e)
{
    const scroll_action action = value_scroll_action(e, scrolling);
    if (action == scroll_action::ignore)
        return;
    e.handled = true;
    if (action != scroll_action::step)
    {
        scrolling = action == scroll_action::start;
        return;
    }
    const auto g = measure_();
    const bool horizontal = orientation == kiv::orientation::horizontal;
    const double d = value_scroll_raise(e, horizontal) * scroll_factor / (horizontal ? g.R.w : g.R.h);
    write_(get_value() + (max - min) * d);
}

void slider_node::fit_bar_(node& child) const
{
    if (orientation != kiv::orientation::horizontal)
        return;
    const auto g = measure_();
    const double v = finite_or_zero(get_value());
    const double e = (v - min) / (max - min);
    const double t = 2 * (g.cr - g.bw);
    child.stored_bounds = child.global_to_local(trect<double> {g.x0, g.y0, t + e * (g.W - t), g.H});
    child.corner_radius = g.cr - g.bw;
}

namespace {

using row_ops = render::arena_vector<render::op::fill_rect>;

// One device row of a rounded end: inset by the circle of radius cr.
double rounding_inset(double cr, double q) { return cr - std::sqrt(std::max(0.0, cr * cr - q * q)); }

struct capsule_box
{
    double x0, y0, W, H, bottom, cr, s;
};

// The gradient capsule for a fraction of the box: bottom cap rows, the middle as
// one quad, and the top cap rows once the fill reaches it.
void draw_capsule(row_ops& rows, render::pass::triangles& quad, const capsule_box& b, double fraction, color c1,
                  color c2)
{
    const auto colour_at = [&](double y) { return blend(c1, c2, (b.bottom - y) / b.H); };
    const auto cap_row = [&](double y, double q) {
        const double inset = rounding_inset(b.cr, q);
        rows.push_back({float(b.x0 + inset), float(y), float(b.W - 2 * inset), float(1 / b.s), colour_at(y)});
    };
    const double fill = fraction * b.H;
    const int n = int(std::trunc(std::min(fill, b.cr) * b.s));
    double yb = b.bottom;
    for (int i = 0; i < n; ++i)
    {
        yb = float(b.bottom - i / b.s);
        cap_row(yb, b.cr - i / b.s);
    }
    if (fill > b.cr)
    {
        const double yt = std::max(b.y0 + (1 - fraction) * b.H, b.y0 + b.cr);
        const auto base = std::uint32_t(quad.vertices.size());
        quad.vertices.push_back({float(b.x0), float(yb), colour_at(yb)});
        quad.vertices.push_back({float(b.x0 + b.W), float(yb), colour_at(yb)});
        quad.vertices.push_back({float(b.x0), float(yt), colour_at(yt)});
        quad.vertices.push_back({float(b.x0 + b.W), float(yt), colour_at(yt)});
        for (std::uint32_t i : {0u, 1u, 2u, 1u, 2u, 3u})
            quad.indices.push_back(base + i);
    }
    if (fill >= b.H - b.cr)
    {
        const int k = int(std::trunc(std::min((1 - fraction) * b.H, b.cr) * b.s));
        for (int j = k; j < b.s * b.cr; ++j)
            cap_row(b.y0 + j / b.s, b.cr - j / b.s);
    }
}

// A row at y across r, inset where it crosses r's rounded ends.
void rounded_row(row_ops& rows, const trect<double>& r, double y, double cr, double s, color c)
{
    const double r_top = std::min(r.y, r.y + r.h), r_bottom = std::max(r.y, r.y + r.h);
    double inset = 0.0;
    if (r_bottom - y < cr)
    {
        const double q = r_bottom - y;
        if (q <= 0)
            return;
        inset = rounding_inset(cr, cr - q);
    }
    else if (y - r_top < cr)
    {
        const double q = y - r_top;
        if (q <= 0)
            return;
        inset = rounding_inset(cr, cr - q);
    }
    rows.push_back({float(std::min(r.x, r.x + r.w) + inset), float(y), float(r.w - 2 * inset), float(1 / s), c});
}

render::pass::triangles make_triangles(dyn_arena& arena)
{
    return {render::make_ops<render::op::triangle_vertex>(arena), render::make_ops<std::uint32_t>(arena)};
}

} // namespace

render::pass_list slider_node::value_passes_(dyn_arena& arena) const
{
    auto passes = render::make_pass_list(arena);
    if (orientation == kiv::orientation::horizontal || !get_value)
        return passes;
    const auto g = measure_();
    const double v = finite_or_zero(get_value());
    const double e = std::clamp((v - min) / (max - min), 0.0, 1.0);
    auto rows = render::make_ops<render::op::fill_rect>(arena);
    auto quad = make_triangles(arena);
    draw_capsule(rows, quad, {g.x0, g.y0, g.W, g.H, g.bottom, g.cr, g.s}, e, fill_bottom_color.with_alpha(0x0D),
                 fill_top_color.with_alpha(0x20));
    passes.emplace_back(std::move(rows));
    passes.emplace_back(std::move(quad));
    return passes;
}

render::pass_list slider_node::meter_passes_(dyn_arena& arena) const
{
    auto passes = render::make_pass_list(arena);
    if (orientation == kiv::orientation::horizontal || !get_meter)
        return passes;
    const auto g = measure_();
    const double m = finite_or_zero(double(float(get_meter())));
    auto rows = render::make_ops<render::op::fill_rect>(arena);
    auto quad = make_triangles(arena);
    draw_capsule(rows, quad, {g.x0, g.y0, g.W, g.H, g.bottom, g.cr, g.s}, std::clamp((m - min) / (max - min), 0.0, 1.0),
                 meter_low_color, meter_high_color);

    // The level line, one point of device rows, in a desaturated shade of the level's colour.
    const double hl = (std::clamp(m, double(min), double(max)) - min) / (max - min) * g.H;
    const color level = blend(meter_low_color, meter_high_color, hl / g.H);
    const color line = hsva(hover_shade(level).hue(), 0.3, 0.7, 1.0);
    for (int i = 0; i < g.s; ++i)
    {
        const double y = g.bottom - hl + i / g.s;
        if (g.y0 < y && y < g.inset_bottom)
            rounded_row(rows, {g.R.x, g.y0, g.R.w, g.H}, y, g.cr, g.s, line);
    }
    passes.emplace_back(std::move(rows));
    passes.emplace_back(std::move(quad));
    return passes;
}

render::pass_list slider_node::handle_passes_(dyn_arena& arena) const
{
    auto passes = render::make_pass_list(arena);
    if (orientation == kiv::orientation::horizontal || !get_value)
        return passes;
    const auto g = measure_();
    auto rows = render::make_ops<render::op::fill_rect>(arena);
    // Every fourth device row is darkened; the top edge's own row is skipped.
    const color tick = colors::black.with_alpha(0x4D);
    for (int i = 4;; i += 4)
    {
        const double y = g.top + (i - 4) / g.s;
        if (g.top < y && y < g.bottom)
            rounded_row(rows, {g.x0, g.y0, g.W, g.H}, y, g.cr, g.s, tick);
        if (g.R.h * g.s <= i)
            break;
    }
    const double v = finite_or_zero(get_value());
    const double e = (std::clamp(v, double(min), double(max)) - min) / (max - min);
    const double start = g.bottom - handle_height / 2 - g.R.h * e;
    for (int i = 0; i < handle_height * g.s; ++i)
    {
        const double y = start + i / g.s;
        if (g.top < y && y < g.bottom)
            rounded_row(rows, g.R, y, g.cr, g.s, border_color);
    }
    passes.emplace_back(std::move(rows));
    return passes;
}

} // namespace kiv
