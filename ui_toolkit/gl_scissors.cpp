#include "ui_toolkit/gl_scissors.h"

#include <algorithm>

namespace kiv::gpu::opengl {

trect<double> intersect(const trect<double>& a, const trect<double>& b) noexcept
{
    const auto axis = [](double a0, double as, double b0, double bs, double& start, double& size) {
        const double lo = std::max(std::min(a0, a0 + as), std::min(b0, b0 + bs));
        const double hi = std::min(std::max(a0, a0 + as), std::max(b0, b0 + bs));
        start = lo;
        size = std::max(0.0, hi - lo);
    };
    trect<double> r;
    axis(a.x, a.w, b.x, b.w, r.x, r.w);
    axis(a.y, a.h, b.y, b.h, r.y, r.h);
    return r;
}

scissor_box opengl_scissors::box_of(const trect<double>& r) const noexcept
{
    const double sx = px_per_pt.w, sy = px_per_pt.h, h = view_size.h;
    return {int(r.x * sx), int((h - r.y - r.h) * sy), int(r.w * sx), int(r.h * sy)};
}

scissor_box opengl_scissors::push(const trect<double>& r)
{
    clip_stack.push_back(clip_stack.empty() ? r : intersect(r, clip_stack.back()));
    return box_of(clip_stack.back());
}

bool opengl_scissors::pop(scissor_box& now_in_force)
{
    if (clip_stack.empty())
        return false;
    clip_stack.pop_back();
    if (clip_stack.empty())
        return false;
    now_in_force = box_of(clip_stack.back());
    return true;
}

} // namespace kiv::gpu::opengl
