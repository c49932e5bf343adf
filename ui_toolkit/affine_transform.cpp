#include "ui_toolkit/affine_transform.h"

#include <algorithm>

namespace kiv {
namespace {

tpoint<double> apply(const glm::dmat3& m, tpoint<double> p) noexcept
{
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0], m[0][1] * p.x + m[1][1] * p.y + m[2][1]};
}

tsize<double> apply_linear(const glm::dmat3& m, tsize<double> s) noexcept
{
    return {m[0][0] * s.w + m[1][0] * s.h, m[0][1] * s.w + m[1][1] * s.h};
}

trect<double> apply_rect(const glm::dmat3& m, const trect<double>& r) noexcept
{
    const trect<double> n = normalised(r);
    const tpoint<double> a = apply(m, {n.x, n.y});
    const tpoint<double> b = apply(m, {n.x + n.w, n.y + n.h});
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
}

} // namespace

affine_transform affine_transform::translation(double dx, double dy) noexcept
{
    glm::dmat3 m(1.0), i(1.0);
    m[2][0] = dx;
    m[2][1] = dy;
    i[2][0] = -dx;
    i[2][1] = -dy;
    return {m, i};
}

affine_transform affine_transform::scaling(double sx, double sy) noexcept
{
    glm::dmat3 m(1.0), i(1.0);
    m[0][0] = sx;
    m[1][1] = sy;
    i[0][0] = 1.0 / sx;
    i[1][1] = 1.0 / sy;
    return {m, i};
}

tpoint<double> affine_transform::map(tpoint<double> p) const noexcept { return apply(matrix_, p); }
tpoint<double> affine_transform::map_inverse(tpoint<double> p) const noexcept { return apply(inverse_, p); }
tsize<double> affine_transform::map(tsize<double> s) const noexcept { return apply_linear(matrix_, s); }
tsize<double> affine_transform::map_inverse(tsize<double> s) const noexcept { return apply_linear(inverse_, s); }
trect<double> affine_transform::map(const trect<double>& r) const noexcept { return apply_rect(matrix_, r); }
trect<double> affine_transform::map_inverse(const trect<double>& r) const noexcept { return apply_rect(inverse_, r); }

trect<double> normalised(const trect<double>& r) noexcept
{
    return {std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h), std::abs(r.w), std::abs(r.h)};
}

bool is_empty_rect(const trect<double>& r) noexcept
{
    return r.x == 0.0 && r.y == 0.0 && r.w == 0.0 && r.h == 0.0;
}

trect<double> union_of(const trect<double>& a, const trect<double>& b) noexcept
{
    const trect<double> n = normalised(a), m = normalised(b);
    const double x0 = std::min(n.x, m.x), y0 = std::min(n.y, m.y);
    const double x1 = std::max(n.x + n.w, m.x + m.w), y1 = std::max(n.y + n.h, m.y + m.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace kiv
