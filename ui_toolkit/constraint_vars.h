#pragma once
// Groups of solver variables for the constraint layouts: a point, a size, a
// rectangle and one child's rectangle.
#include "ui_toolkit/geometry.h"
#include "ui_toolkit/linear_constraint.h"

namespace kiv::var {

struct point
{
    cassowary::variable x;
    cassowary::variable y;
};

struct size
{
    cassowary::variable w;
    cassowary::variable h;
};

struct rect
{
    var::point origin;
    var::size extent;

    cassowary::variable& x() noexcept { return origin.x; }
    cassowary::variable& y() noexcept { return origin.y; }
    cassowary::variable& w() noexcept { return extent.w; }
    cassowary::variable& h() noexcept { return extent.h; }
    /// The variables' current values.
    trect<double> value() const noexcept
    {
        return {origin.x.value(), origin.y.value(), extent.w.value(), extent.h.value()};
    }
};

/// The four variables of one child of a constraint layout.
struct node : rect
{
};

} // namespace kiv::var
