#include "ui_toolkit/scrollbar_node.h"

#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <algorithm>

namespace kiv {
namespace {
constexpr double bar_corner_radius = 6.0;
constexpr double minimum_extra = 5.0;
} // namespace

color scrollbar_node::gripper_border() { return pressed_shade(colors::vantor_blue); }

namespace detail {

scrollbar_gripper::scrollbar_gripper(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent)
{
    fill_color = colors::black;
    border_color = scrollbar_node::gripper_border();
    border_width = 1;
    corner_radius = bar_corner_radius;
}

scrollbar_gripper::~scrollbar_gripper() = default;

scrollbar_node& scrollbar_gripper::bar_() const { return static_cast<scrollbar_node&>(*parent); }

void scrollbar_gripper::on_mouse_down(const event& e) { e.handled = true; }

void scrollbar_gripper::on_mouse_up(const event& e)
{
    bar_().dragging = false;
    e.handled = true;
}

void scrollbar_gripper::on_hover_enter(const event& e)
{
    border_color = colors::vantor_blue;
    e.handled = true;
}

void scrollbar_gripper::on_hover_exit(const event& e)
{
    border_color = scrollbar_node::gripper_border();
    e.handled = true;
}

void scrollbar_gripper::on_mouse_drag(const event& e)
{
    e.handled = true;
    scrollbar_node& bar = bar_();
    const tpoint<double> p = global_to_local(e.position);
    const trect<double> g = bounds();
    if (!bar.dragging)
    {
        border_color = colors::vantor_blue;
        bar.border_width = 0;
        grab_offset = {p.x - g.x, p.y - g.y};
        bar.dragging = true;
    }
    const trect<double> b = bar.bounds();
    if (b.w == 0 || b.h == 0)
        return;
    double thumb_position, thumb_size;
    if (bar.orientation == kiv::orientation::vertical)
    {
        thumb_position = (p.y - grab_offset.y - b.y) / b.h;
        thumb_size = g.h / b.h;
    }
    else
    {
        thumb_position = (p.x - grab_offset.x - b.x) / b.w;
        thumb_size = g.w / b.w;
    }
    if (bar.scroll_callback)
        bar.scroll_callback(thumb_position, thumb_size);
}

} // namespace detail

scrollbar_node::scrollbar_node(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent)
{
    auto made = std::make_shared<detail::scrollbar_gripper>(stage, this);
    gripper = made.get();
    add_child_node(std::move(made));
    fill_color = colors::black.with_alpha(0x60);
    border_color = pressed_shade(pressed_shade(colors::vantor_blue));
    border_width = 0;
    corner_radius = bar_corner_radius;
}

scrollbar_node::~scrollbar_node() = default;

double scrollbar_node::device_pixel_() const
{
    return 1.0 / (stage_ptr != nullptr ? stage_ptr->backing_scale_factor() : 1.0);
}

scrollbar_node& scrollbar_node::scroll(double thumb_position, double thumb_size)
{
    trect<double> r = bounds();
    position = thumb_position;
    size = thumb_size;
    const bool vertical = orientation == kiv::orientation::vertical;
    if (vertical)
    {
        r.y += thumb_position * r.h;
        r.h = thumb_size * r.h;
    }
    else
    {
        r.x += thumb_position * r.w;
        r.w = thumb_size * r.w;
    }
    const double minimum = 2 * corner_radius + minimum_extra;
    const trect<double> in_window = local_to_global(r);
    if ((vertical ? in_window.h : in_window.w) < minimum)
    {
        const tsize<double> local = global_to_local(vertical ? tsize<double> {1, minimum} : tsize<double> {minimum, 1});
        (vertical ? r.h : r.w) = vertical ? local.h : local.w;
    }
    const double px = device_pixel_();
    gripper->set_bounds({r.x + px, r.y + px, r.w - 2 * px, r.h - 2 * px});
    return *this;
}

scrollbar_node& scrollbar_node::scroll(std::function<void(double, double)> callback)
{
    scroll_callback = std::move(callback);
    return *this;
}

void scrollbar_node::on_mouse_down(const event& e)
{
    const tpoint<double> p = global_to_local(e.position);
    const trect<double> g = gripper->bounds();
    const bool beyond = orientation == kiv::orientation::horizontal ? p.x > std::max(g.x + g.w, g.x)
                                                                    : p.y > std::max(g.y + g.h, g.y);
    if (page_callback)
        page_callback(beyond ? 1 : -1);
    e.handled = true;
}

void scrollbar_node::on_mouse_click(const event& e) { e.handled = true; }

void scrollbar_node::on_hover_enter(const event& e)
{
    border_width = device_pixel_();
    e.handled = true;
}

void scrollbar_node::on_hover_exit(const event& e)
{
    border_width = 0;
    e.handled = true;
}

} // namespace kiv
