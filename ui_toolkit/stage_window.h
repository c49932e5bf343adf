#pragma once
// What the stage needs of its window; the platform layer's window provides it.
#include "ui_toolkit/geometry.h"

#include <string>

namespace kiv {

class stage_window
{
public:
    virtual ~stage_window() = default;
    virtual void set_title(const std::string& title) = 0;
    virtual std::string title() const = 0;
    /// The window's frame in screen points: x, y its lower-left corner with y
    /// growing upwards from the primary screen's bottom edge.
    virtual trect<double> frame() const = 0;
    virtual void set_frame(const trect<double>& frame) = 0;
    /// The primary screen's size in points; 0 by 0 without one.
    virtual tsize<double> screen_size() const = 0;
    /// Enters full screen, or leaves it.
    virtual void toggle_full_screen() = 0;
    virtual bool minimized() const = 0;
    /// Minimizes the window, or brings a minimized one back.
    virtual void set_minimized(bool minimized) = 0;
    /// Switches between the largest frame the screen allows and the one before.
    virtual void zoom() = 0;
    /// Stops the frame clock and releases the renderer with its context current.
    virtual void close() = 0;
};

} // namespace kiv
