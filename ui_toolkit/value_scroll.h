#pragma once
// How the value widgets read scroll events: a trackpad gesture moves the value
// between its began and ended phases, and a mouse wheel step (marked as one,
// or a step that no gesture began) moves it once.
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

} // namespace kiv
