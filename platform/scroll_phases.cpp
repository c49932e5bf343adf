#include "platform/scroll_phases.h"

#include "platform/key_translation.h"

namespace platform {
namespace {

kiv::event scroll_event(const gdk_scroll_input& input, kiv::event_phase phase, kiv::tpoint<double> delta)
{
    kiv::event e;
    e.type = kiv::event_type::mouse_scroll;
    e.phase = phase;
    e.modifiers = modifiers_from_gdk(input.state);
    e.position = input.position;
    e.delta = delta;
    e.wheel = input.is_wheel();
    return e;
}

void push(scroll_events& out, const kiv::event& e)
{
    out.events[out.count++] = e;
}

// The toolkit's deltas are positive upwards and leftwards, as the wheel turns
// away from the user; GDK's are the other way round.
kiv::tpoint<double> toolkit_delta(const gdk_scroll_input& input)
{
    constexpr double line = scroll_phaser::points_per_line;
    using d = gdk_scroll_input::direction_t;
    kiv::tpoint<double> delta;
    switch (input.direction)
    {
    case d::up: delta = { 0, line }; break;
    case d::down: delta = { 0, -line }; break;
    case d::left: delta = { line, 0 }; break;
    case d::right: delta = { -line, 0 }; break;
    case d::smooth: delta = { -input.delta_x * line, -input.delta_y * line }; break;
    }
    // A wheel turned with Shift held scrolls sideways, as desktops have it.
    if (input.is_wheel() && (modifiers_from_gdk(input.state) & kiv::modifier::shift) != 0 && delta.x == 0)
        delta = { delta.y, 0 };
    return delta;
}

} // namespace

scroll_events scroll_phaser::translate(const gdk_scroll_input& input, clock::time_point now)
{
    scroll_events out;
    const auto delta = toolkit_delta(input);

    if (input.direction != gdk_scroll_input::direction_t::smooth)
    {
        if (in_burst_)
            push(out, end_burst_());
        push(out, scroll_event(input, kiv::event_phase::began, {}));
        push(out, scroll_event(input, kiv::event_phase::momentum, delta));
        push(out, scroll_event(input, kiv::event_phase::ended, {}));
        return out;
    }

    if (input.is_stop)
    {
        if (in_burst_)
        {
            if (delta != kiv::tpoint<double> {})
                push(out, scroll_event(input, kiv::event_phase::changed, delta));
            last_event_ = scroll_event(input, kiv::event_phase::ended, {});
            push(out, end_burst_());
        }
        return out;
    }

    if (in_burst_ && now - last_ >= burst_pause)
        push(out, end_burst_());
    if (!in_burst_)
    {
        // The first event of a burst begins the gesture and then carries its
        // own delta, since nodes take no distance from the beginning.
        push(out, scroll_event(input, kiv::event_phase::began, {}));
        in_burst_ = true;
    }
    last_event_ = scroll_event(input, kiv::event_phase::changed, delta);
    last_ = now;
    push(out, last_event_);
    return out;
}

std::optional<kiv::event> scroll_phaser::expire(clock::time_point now)
{
    if (!in_burst_ || now - last_ < burst_pause)
        return std::nullopt;
    return end_burst_();
}

std::optional<scroll_phaser::clock::time_point> scroll_phaser::deadline() const noexcept
{
    if (!in_burst_)
        return std::nullopt;
    return last_ + burst_pause;
}

kiv::event scroll_phaser::end_burst_()
{
    in_burst_ = false;
    kiv::event e = last_event_;
    e.phase = kiv::event_phase::ended;
    e.delta = {};
    return e;
}

} // namespace platform
