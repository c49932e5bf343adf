#pragma once
// The clip stack of the renderer as OpenGL scissor boxes: nested clip
// rectangles intersect, and each rectangle in window points (origin top left)
// becomes a box in framebuffer pixels (origin bottom left).
#include "ui_toolkit/geometry.h"

#include <vector>

namespace kiv::gpu::opengl {

struct scissor_box
{
    int left = 0, bottom = 0, width = 0, height = 0;
    friend bool operator==(const scissor_box&, const scissor_box&) = default;
};

struct opengl_scissors
{
    /// The view's size in points and its pixels per point on each axis.
    tsize<float> view_size;
    tsize<float> px_per_pt;
    std::vector<trect<double>> clip_stack;

    /// The box of a rectangle in points, truncated towards zero.
    scissor_box box_of(const trect<double>& r) const noexcept;
    /// Pushes the rectangle, intersected with the clip in force; returns the new top's box.
    scissor_box push(const trect<double>& r);
    /// Pops the top; the box of the clip now in force, or nothing when the stack emptied
    /// (an unbalanced end on an empty stack also gives nothing).
    bool pop(scissor_box& now_in_force);
};

/// The overlap of two rectangles whose extents may be negative; a size of 0 where they miss.
trect<double> intersect(const trect<double>& a, const trect<double>& b) noexcept;

} // namespace kiv::gpu::opengl
