#pragma once
// How the value widgets read scroll events: a trackpad gesture moves the value
// between its began and ended phases, and a mouse wheel step (marked as one,
// or a step that no gesture began) moves it once. Upwards and rightwards
// raise a value, as a desktop's wheel does: the toolkit's deltas are positive
// upwards and leftwards (the way content scrolls), so the sideways one turns.
#include "ui_toolkit/event.h"

namespace kiv {

enum class scroll_action { start, stop, step, ignore };

inline scroll_action value_scroll_action(const event& e, bool scrolling) noexcept
{
    if (e.phase == event_phase::began)
        return scroll_action::start;
    if (e.phase == event_phase::ended)
        return scroll_action::stop;
    const bool wheel_step = e.wheel || e.phase == event_phase::momentum || e.phase == event_phase::none;
    return scrolling || wheel_step ? scroll_action::step : scroll_action::ignore;
}

/// How far a scroll step raises a value, in points: the upward delta, or for a
/// horizontal control the rightward one; a plain wheel, which has no sideways
/// delta, moves a horizontal control by its upward delta.
inline double value_scroll_raise(const event& e, bool horizontal) noexcept
{
    if (!horizontal)
        return e.delta.y;
    return e.delta.x != 0 || !e.wheel ? -e.delta.x : e.delta.y;
}

} // namespace kiv
