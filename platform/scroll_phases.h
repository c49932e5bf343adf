#pragma once
// The desktop reports scrolling without gesture phases; the toolkit's nodes
// expect a gesture that begins, changes and ends. This turns GDK scroll
// events into such gestures: a burst of smooth scroll events is one gesture
// that begins with its first event and ends at GDK's stop event or after a
// pause; a wheel click is one whole gesture of its own. Every event of a
// wheel is marked as a wheel step, so that nodes move by its delta rather
// than treating it as a trackpad gesture. Plain values in and out; the
// window arms a timer for `deadline()` and calls `expire`.
#include "ui_toolkit/event.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace platform {

/// What the phase maker reads of a GDK scroll event.
struct gdk_scroll_input
{
    enum class direction_t { up, down, left, right, smooth };
    direction_t direction = direction_t::smooth;
    /// GDK's deltas of a smooth event, in lines, positive downwards and rightwards.
    double delta_x = 0;
    double delta_y = 0;
    /// GDK's end of a touchpad scroll.
    bool is_stop = false;
    /// The source device is a mouse: its smooth deltas are a wheel's, not a
    /// touchpad's or a trackpoint's.
    bool from_mouse = false;

    /// A mouse wheel: discrete steps, or smooth deltas from a mouse.
    bool is_wheel() const noexcept { return direction != direction_t::smooth || from_mouse; }
    /// GDK modifier state.
    std::uint32_t state = 0;
    kiv::tpoint<double> position {};
};

/// Up to four scroll events (the end of a burst and a whole wheel click), in
/// the order they are to be routed.
struct scroll_events
{
    std::array<kiv::event, 4> events {};
    std::size_t count = 0;

    const kiv::event* begin() const noexcept { return events.data(); }
    const kiv::event* end() const noexcept { return events.data() + count; }
};

/// Makes the scroll gestures of one window. Main thread.
class scroll_phaser
{
public:
    using clock = std::chrono::steady_clock;

    /// A burst of smooth events ends when none came for this long.
    static constexpr std::chrono::milliseconds burst_pause { 150 };
    /// Points per line: the toolkit measures scrolling in points.
    static constexpr double points_per_line = 40;

    /// The events for one GDK scroll event arriving at `now`.
    scroll_events translate(const gdk_scroll_input& input, clock::time_point now);

    /// The end of the current burst, when its pause has passed by `now`.
    std::optional<kiv::event> expire(clock::time_point now);

    /// When the current burst ends if nothing more comes; nothing when no burst is going on.
    std::optional<clock::time_point> deadline() const noexcept;

private:
    kiv::event end_burst_();

    bool in_burst_ = false;
    clock::time_point last_ {};
    kiv::event last_event_ {};
};

} // namespace platform
