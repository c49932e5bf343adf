#include "ui_toolkit/rotary_slider.h"

#include "ui_toolkit/value_scroll.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double start_angle = 3 * pi / 4;
constexpr double sweep = 3 * pi / 2;
constexpr double reset_tolerance = 0.0005;
constexpr auto poll_interval = std::chrono::nanoseconds(200000000);

double angle_of(double fraction) { return start_angle + fraction * sweep; }

struct band_builder
{
    render::pass::triangles& out;
    double cx, cy;

    tpoint<double> at(double r, double theta) const { return {cx + r * std::cos(theta), cy + r * std::sin(theta)}; }

    void segment(double a, double b, double r_in, double r_out, color c)
    {
        const tpoint<double> corners[] = {at(r_in, a), at(r_out, a), at(r_in, b), at(r_out, a), at(r_in, b), at(r_out, b)};
        for (const auto& p : corners)
        {
            out.indices.push_back(std::uint32_t(out.vertices.size()));
            out.vertices.push_back({float(p.x), float(p.y), c});
        }
    }

    /// Segments of `step` from a to b and a closing one to exactly b, coloured by `colour_at(end angle)`.
    template <class ColourAt>
    void band(double a, double b, double r_in, double r_out, double step, ColourAt colour_at)
    {
        double previous = a;
        for (double theta = a + step; theta <= b; theta += step)
        {
            segment(previous, theta, r_in, r_out, colour_at(theta));
            previous = theta;
        }
        segment(previous, b, r_in, r_out, colour_at(a));
    }

    void band(double a, double b, double r_in, double r_out, double step, color c)
    {
        band(a, b, r_in, r_out, step, [c](double) { return c; });
    }
};

color mix(color a, color b, double t)
{
    const auto channel = [t](std::uint8_t x, std::uint8_t y) {
        return std::uint32_t(std::lround(std::clamp(((1 - t) * x + t * y) / 255.0, 0.0, 1.0) * 255.0));
    };
    return color((channel(a.alpha(), b.alpha()) << 24) | (channel(a.red(), b.red()) << 16)
                 | (channel(a.green(), b.green()) << 8) | channel(a.blue(), b.blue()));
}

} // namespace

rotary_slider::rotary_slider(kiv::stage& stage, node* parent) : node(stage, parent) {}

rotary_slider::~rotary_slider() = default;

void rotary_slider::show_(double v)
{
    value = std::clamp(v, min, max);
    if (set_value)
        set_value(value);
}

void rotary_slider::on_update()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - last_refresh > poll_interval && !interacting && get_value)
    {
        value = get_value();
        last_refresh = now;
    }
}

void rotary_slider::on_mouse_down(const event& e)
{
    if (e.button != 1)
        return;
    const double v = get_value();
    value = std::abs(v - reset_value) < reset_tolerance ? reset_alternate : reset_value;
    set_value(value);
    e.handled = true;
}

void rotary_slider::on_mouse_drag(const event& e)
{
    if (e.phase == event_phase::began)
    {
        interacting = true;
        // With Command held the previous drag's anchor stays, for fine adjustment.
        if ((e.modifiers & modifier::command) == 0)
        {
            drag_start_y = e.position.y;
            drag_start_value = value;
        }
    }
    if (e.phase == event_phase::ended)
        interacting = false;
    const double y = double(float(e.position.y));
    show_(drag_start_value + (drag_start_y - y) / drag_divisor);
    e.handled = true;
}

void rotary_slider::on_mouse_scroll(const event& e)
{
    const scroll_action action = value_scroll_action(e, scrolling);
    if (action == scroll_action::ignore)
        return;
    e.handled = true;
    if (action != scroll_action::step)
    {
        scrolling = interacting = action == scroll_action::start;
        return;
    }
    show_(value + double(float(value_scroll_raise(e, false))) / scroll_divisor);
}

render::pass_list rotary_slider::render_passes(dyn_arena& arena) const
{
    auto passes = render::make_pass_list(arena);
    const auto R = local_to_global(bounds());
    if (!visible || R.w * R.h == 0)
        return passes;
    render::pass::triangles tris {render::make_ops<render::op::triangle_vertex>(arena),
                                  render::make_ops<std::uint32_t>(arena)};
    band_builder b {tris, R.x + R.w / 2, R.y + R.h / 2};
    const double D = std::min(R.w, R.h);
    const double ro = 0.475 * D;
    const double ri = double(std::round(float(0.3325 * D)));
    const double bw = border_width;
    const auto fraction = [this](double x) { return (x - min) / (max - min); };
    const auto finite = [](double f) { return std::isinf(f) || std::isnan(f) ? 0.0 : f; };
    const double end_angle = start_angle + sweep;

    b.band(start_angle, end_angle, ri, ro, std::min(pi / ro, sweep), fill_color);

    const double fo = finite(fraction(origin));
    const double fs = std::clamp(finite(double(float(fraction(get_secondary ? get_secondary() : origin)))), 0.0, 1.0);
    if (std::abs(angle_of(fs) - angle_of(fo)) >= 1e-10)
    {
        const double lo = std::min(angle_of(fs), angle_of(fo)), hi = std::max(angle_of(fs), angle_of(fo));
        const color green = colors::green.with_alpha(0x99), red = colors::red.with_alpha(0xE6);
        b.band(lo, hi, ri, ro, std::min(hi - lo, pi / ro), [&](double theta) {
            return theta == lo ? green : mix(green, red, (theta - lo) / sweep);
        });
    }

    const double fv = finite(double(float(fraction(value))));
    if (std::abs(angle_of(fv) - angle_of(fo)) >= 1e-10)
    {
        const double lo = std::min(angle_of(fv), angle_of(fo)), hi = std::max(angle_of(fv), angle_of(fo));
        const color band_colour
            = hsva(border_color.hue(), 0.8 * border_color.saturation(), 1.3 * border_color.value(), 1.0).with_alpha(0x66);
        b.band(lo, hi, ri, ro, std::min(hi - lo, pi / ro), band_colour);
    }

    b.band(start_angle, end_angle, ro, ro + bw, std::min(pi / (ro + bw), sweep), border_color);
    b.band(start_angle, end_angle, ri, ri + bw, std::min(pi / (ri + bw), sweep), border_color);
    const double cap = ri > 0 ? bw / ri : 0.0;
    if (cap >= 1e-10)
    {
        b.band(start_angle - cap / 2, start_angle + cap / 2, ri, ro, cap, border_color);
        b.band(end_angle - cap / 2, end_angle + cap / 2, ri, ro, cap, border_color);
    }
    if (origin != min)
    {
        const double tick = 2 * std::max(bw, 1.0) / ri;
        b.band(angle_of(fo) - tick / 2, angle_of(fo) + tick / 2, ri, ro, tick, border_color);
    }
    passes.emplace_back(std::move(tris));
    return passes;
}

} // namespace kiv
