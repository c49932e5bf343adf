#include "ui_toolkit/scroll_area.h"

#include "ui_toolkit/settings.h"

#include <algorithm>
#include <cmath>

namespace kiv {
namespace {

constexpr double lane_width = 10.0;
constexpr double overscroll = 30.0;
constexpr double vertical_slack = 9.0;
constexpr double gesture_factor = 0.25;
constexpr double page_share = 0.9;
constexpr auto fade_delay = std::chrono::seconds(5);

double step_factor() { return settings::fps_limited ? 0.5375 : 0.075; }

std::uint8_t alpha_for(double share) { return std::uint8_t(std::lround(std::clamp(share, 0.0, 1.0) * 255)); }

} // namespace

scroller_lane::scroller_lane(kiv::stage& stage, node* parent, kiv::orientation direction)
    : node(stage, parent), orientation(direction)
{
    fill_color = colors::black.with_alpha(0x4d);
    border_color = colors::grey.with_alpha(0x66);
    corner_radius = 5;
    thumb = &add_child<node>();
    thumb->transform_mode = kiv::transform_mode::relative;
    thumb->fill_color = colors::dark_grey.with_alpha(0xcc);
    thumb->border_color = colors::grey.with_alpha(0xcc);
    thumb->border_width = 0.5;
    thumb->corner_radius = 5;
}

scroller_lane::~scroller_lane() = default;

scroll_area::scroll_area(kiv::stage& stage, node* parent) : fluent_node_base(stage, parent)
{
    add_child<node>();
    auto& v = add_child<scroller_lane>(kiv::orientation::vertical);
    auto& h = add_child<scroller_lane>(kiv::orientation::horizontal);
    content().transform_mode = kiv::transform_mode::matrix;
    v.transform_mode = kiv::transform_mode::relative;
    h.transform_mode = kiv::transform_mode::relative;
    clip_children = true;

    v.thumb->mouse_drag = [this](const event& e) { on_scroller_mouse_drag(true, e); };
    h.thumb->mouse_drag = [this](const event& e) { on_scroller_mouse_drag(false, e); };
    for (scroller_lane* lane : {&v, &h})
    {
        const auto waking = [this](const event&) { wake(); };
        lane->mouse_enter = waking;
        lane->mouse_exit = waking;
        lane->mouse_move = waking;
        lane->mouse_down = [this](const event& e) { on_scroller_page(true, e); };
        const auto swallow = [](const event& e) { e.handled = true; };
        lane->mouse_click = swallow;
        lane->thumb->mouse_down = swallow;
        lane->thumb->mouse_click = swallow;
    }
    set_bounds({0, 0, 100, 100});
}

scroll_area::~scroll_area() = default;

scroller_lane& scroll_area::vertical_lane() const { return static_cast<scroller_lane&>(*children.at(1)); }
scroller_lane& scroll_area::horizontal_lane() const { return static_cast<scroller_lane&>(*children.at(2)); }

void scroll_area::wake()
{
    last_activity = std::chrono::steady_clock::now();
    if (fade_state == fade_state_t::fading_out || fade_state == fade_state_t::hidden)
    {
        fade_state = fade_state_t::fading_in;
        fade_factor = 1.0;
    }
}

void scroll_area::enable_vertical(bool on)
{
    scroll_vertical = on;
    for (node* n : {static_cast<node*>(&vertical_lane()), vertical_lane().thumb})
    {
        n->visible = on;
        n->interactive_flag = on;
    }
}

void scroll_area::enable_horizontal(bool on)
{
    scroll_horizontal = on;
    for (node* n : {static_cast<node*>(&horizontal_lane()), horizontal_lane().thumb})
    {
        n->visible = on;
        n->interactive_flag = on;
    }
}

void scroll_area::set_bounds(const trect<double>& r) noexcept
{
    node::set_bounds(r);
    vertical_lane().set_bounds({r.w - lane_width, 0, lane_width, r.h});
    horizontal_lane().set_bounds({0, r.h - lane_width, r.w, lane_width});
    if (scroll_state == scroll_state_t::idle)
        scroll_pos(position);
}

double scroll_area::thumb_height_() const
{
    const trect<double> a = bounds(), c = content().deep_bounds();
    // Empty content shows a lane-long thumb rather than dividing by zero.
    const double content_h = c.h > 0 ? c.h : a.h;
    return std::max(a.h * a.h / content_h, 2 * vertical_lane().thumb->corner_radius);
}

void scroll_area::lay_out_thumb_()
{
    const trect<double> a = bounds(), c = content().deep_bounds();
    node& thumb = *vertical_lane().thumb;
    const double h = thumb_height_();
    // The thumb's travel spans the content's: at the last point it touches the
    // lane's end, also when its height was raised to the minimum.
    const double y = c.h > a.h ? position.y / (c.h - a.h) * (a.h - h) : position.y * a.h / (c.h > 0 ? c.h : a.h);
    const double top = std::max(0.0, std::min(y, y + h));
    const double bottom = std::max({y + h, y, top});
    thumb.set_bounds({0, top, lane_width, std::min(a.h, bottom) - top});
    thumb.corner_radius = 5;
}

void scroll_area::place_content_()
{
    const trect<double> a = bounds();
    content().stored_transform = affine_transform::translation(a.x - position.x, a.y - position.y);
}

scroll_area& scroll_area::scroll_pos(const tpoint<double>& p)
{
    scroll_state = scroll_state_t::idle;
    position = p;
    lay_out_thumb_();
    last_activity = std::chrono::steady_clock::now();
    place_content_();
    return *this;
}

void scroll_area::wheel_step_(const event& e)
{
    // A wheel notch outside a gesture: move by the delta, within the content, no rubber band.
    const trect<double> a = bounds(), c = content().deep_bounds();
    wake();
    tpoint<double> p = position;
    if (scroll_vertical)
        p.y = std::clamp(p.y - e.delta.y, 0.0, std::max(0.0, c.h - a.h));
    if (scroll_horizontal)
        p.x = std::clamp(p.x - e.delta.x, 0.0, std::max(0.0, c.w - a.w));
    position = target = p;
    lay_out_thumb_();
    place_content_();
}

void scroll_area::on_mouse_scroll(const event& e)
{
    if (capture_scroll)
        e.handled = true;
    const trect<double> a = bounds(), c = content().deep_bounds();
    const auto phase = e.phase;
    if (e.wheel)
    {
        // A wheel moves by its steps, never by the gesture's scaled and
        // rubber-banded deltas, whatever phases the desktop layer gave it.
        if (phase == event_phase::momentum || phase == event_phase::changed || phase == event_phase::none)
        {
            wheel_step_(e);
            e.handled = true;
        }
        return;
    }
    if (phase == event_phase::momentum_ended || phase == event_phase::ended || phase == event_phase::cancelled)
    {
        bool settles = false;
        if (scroll_horizontal && position.x < 0)
            target = {0, 0}, settles = true;
        else if (scroll_horizontal && position.x + a.w > c.w)
            target = {c.w - a.w, 0}, settles = true;
        if (!settles && scroll_vertical)
        {
            if (position.y < 0)
                target = {0, 0}, settles = true;
            else if (position.y + a.h > c.h)
                target = {0, c.h - a.h}, settles = true;
        }
        scroll_state = settles ? scroll_state_t::settling : scroll_state_t::idle;
        if (!settles)
            target = position;
        animation_factor = 1;
        return;
    }
    if (phase == event_phase::began || phase == event_phase::may_begin)
    {
        scroll_state = scroll_state_t::gesture;
        gesture_delta = {0, 0};
        return;
    }
    if (scroll_state != scroll_state_t::gesture)
    {
        if ((phase == event_phase::momentum || phase == event_phase::none) && scroll_state == scroll_state_t::idle)
        {
            wheel_step_(e);
            e.handled = true;
        }
        return;
    }
    wake();
    gesture_delta.x += e.delta.x;
    gesture_delta.y += e.delta.y;
    double dx = e.delta.x, dy = e.delta.y;
    if (std::abs(gesture_delta.x) > std::abs(gesture_delta.y))
        dy = 0;
    else
        dx = 0;
    if (!scroll_horizontal)
        dx = 0;
    if (!scroll_vertical)
        dy = 0;
    tpoint<double> p {position.x - gesture_factor * dx, position.y - gesture_factor * dy};
    p.x = p.x < -overscroll ? -overscroll : std::min(p.x, std::max(0.0, c.w - a.w) + overscroll);
    p.y = p.y < -overscroll ? -overscroll : std::min(p.y, std::max(vertical_slack, c.h - a.h) + overscroll);
    position = p;
    lay_out_thumb_();
    last_activity = std::chrono::steady_clock::now();
    place_content_();
    target = position;

    if (phase != event_phase::momentum)
        return;
    // Momentum does not overscroll: past an edge it turns into settling.
    bool settles = false;
    if (std::abs(gesture_delta.y) > std::abs(gesture_delta.x))
    {
        if (scroll_vertical && position.y < 0)
            target = {0, 0}, settles = true;
        else if (scroll_vertical && position.y + a.h > c.h)
            target = {0, c.h - a.h}, settles = true;
    }
    else if (scroll_horizontal)
    {
        if (position.x < 0)
            target = {0, 0}, settles = true;
        else if (position.x + a.w > c.w)
            target = {c.w - a.w, 0}, settles = true;
    }
    if (settles)
    {
        scroll_state = scroll_state_t::settling;
        animation_factor = 1;
    }
}

void scroll_area::set_lane_alpha_(double v)
{
    for (scroller_lane* lane : {&vertical_lane(), &horizontal_lane()})
    {
        lane->fill_color = lane->fill_color.with_alpha(alpha_for(0.3 * v));
        lane->thumb->fill_color = lane->thumb->fill_color.with_alpha(alpha_for(0.8 * v));
        lane->thumb->border_color = lane->thumb->border_color.with_alpha(alpha_for(0.8 * v));
    }
}

void scroll_area::on_update()
{
    const double k = step_factor();
    if (std::chrono::steady_clock::now() - last_activity > fade_delay && fade_state == fade_state_t::shown)
    {
        fade_state = fade_state_t::fading_out;
        fade_factor = 1;
    }
    if (fade_state == fade_state_t::fading_out || fade_state == fade_state_t::fading_in)
    {
        fade_factor *= 1 - k;
        set_lane_alpha_(fade_state == fade_state_t::fading_out ? fade_factor : 1 - fade_factor);
        if (fade_factor < 0.01)
        {
            fade_factor = 0;
            if (fade_state == fade_state_t::fading_out)
            {
                fade_state = fade_state_t::hidden;
                return;
            }
            fade_state = fade_state_t::shown;
        }
    }
    if (scroll_state == scroll_state_t::paging || scroll_state == scroll_state_t::settling)
    {
        animation_factor *= 1 - k;
        position = {position.x * (1 - k) + target.x * k, position.y * (1 - k) + target.y * k};
        lay_out_thumb_();
        last_activity = std::chrono::steady_clock::now();
        place_content_();
        if (animation_factor < 0.01)
        {
            animation_factor = 1;
            last_activity = std::chrono::steady_clock::now();
            scroll_state = scroll_state_t::idle;
            position = target;
        }
    }
}

void scroll_area::on_scroller_page(bool, const event& e)
{
    e.handled = true;
    const trect<double> c = content().deep_bounds(), a = bounds();
    node& thumb = *vertical_lane().thumb;
    const trect<double> t = thumb.bounds();
    const double y = thumb.global_to_local(e.position).y;
    const double step = y > std::max(t.y + t.h, t.y) ? page_share * t.h : -page_share * t.h;
    double ny = std::max(0.0, t.y + step);
    if (ny + t.h > a.h)
        ny = a.h - t.h;
    const double travel = a.h - t.h;
    target = {0, travel > 0 ? (c.h - a.h) * ny / travel : 0.0};
    animation_factor = 1;
    scroll_state = scroll_state_t::paging;
}

void scroll_area::on_scroller_mouse_drag(bool vertical, const event& e)
{
    wake();
    if (e.phase == event_phase::began)
    {
        scroll_state = scroll_state_t::thumb_drag;
        const auto t = vertical_lane().thumb->bounds();
        drag_thumb_start = {t.x, t.y};
        drag_pointer_start = e.position;
    }
    else if (e.phase == event_phase::changed)
    {
        if (scroll_state == scroll_state_t::thumb_drag && vertical)
        {
            // Held at the lane's ends, so that the thumb's whole travel reaches
            // the content's first and last points however fast the pointer moves.
            const trect<double> a = bounds(), c = content().deep_bounds();
            const double h = thumb_height_();
            const double travel = a.h - h;
            if (travel > 0 && c.h > a.h)
            {
                const double ny = std::clamp(drag_thumb_start.y + (e.position.y - drag_pointer_start.y), 0.0, travel);
                vertical_lane().thumb->set_bounds({0, ny, lane_width, h});
                position = {0, ny / travel * (c.h - a.h)};
                place_content_();
            }
        }
    }
    else if (scroll_state != scroll_state_t::idle)
    {
        scroll_state = scroll_state_t::idle;
        last_activity = std::chrono::steady_clock::now();
        target = position;
    }
    e.handled = true;
}

} // namespace kiv
