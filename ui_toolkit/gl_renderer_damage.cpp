// Drawing only what changed: the frame's ops with the pixels each can touch,
// and the passes drawn again inside one box of changed pixels.
#include "ui_toolkit/gl_renderer.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace kiv::gpu::opengl {
namespace {

constexpr std::size_t triangles_index = 10;

pixel_box box_of(const scissor_box& s) noexcept
{
    return {s.left, s.bottom, s.left + s.width, s.bottom + s.height};
}

/// The pixels a quad in points can touch, a pixel wider on every side than
/// its rasterised area, so that rounding never leaves a touched pixel out.
/// A quad that is not a number touches anything.
pixel_box pixels_of(double x0, double y0, double x1, double y1, const opengl_scissors& s) noexcept
{
    const double sx = s.px_per_pt.w, sy = s.px_per_pt.h, h = s.view_size.h;
    const double left = std::floor(std::min(x0, x1) * sx) - 1, right = std::ceil(std::max(x0, x1) * sx) + 1;
    const double bottom = std::floor((h - std::max(y0, y1)) * sy) - 1, top = std::ceil((h - std::min(y0, y1)) * sy) + 1;
    static constexpr double far = 1 << 30;
    if (!(std::isfinite(left) && std::isfinite(right) && std::isfinite(bottom) && std::isfinite(top)))
        return {-int(far), -int(far), int(far), int(far)};
    const auto clamp = [](double v) { return int(std::clamp(v, -far, far)); };
    return {clamp(left), clamp(bottom), clamp(right), clamp(top)};
}

template <class Op>
pixel_box pixels_of(const Op& op, const opengl_scissors& s) noexcept
{
    return pixels_of(op.x, op.y, double(op.x) + op.w, double(op.y) + op.h, s);
}

pixel_box pixels_of(const render::pass::triangles& t, const opengl_scissors& s) noexcept
{
    if (t.vertices.empty() || t.indices.empty())
        return {};
    float x0 = t.vertices[0].x, x1 = x0, y0 = t.vertices[0].y, y1 = y0;
    for (const auto& v : t.vertices)
    {
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    return pixels_of(x0, y0, x1, y1, s);
}

/// Walks the passes with the clip in force (in pixels) beside each pass.
template <class F>
void for_each_clipped_pass(const render::pass_list& passes, opengl_scissors s, const pixel_box& view, F&& f)
{
    pixel_box clip = view;
    for (const auto& pass : passes)
    {
        if (const auto* begin = std::get_if<render::pass::clip_rect_begin>(&pass))
            clip = intersection(box_of(s.push({begin->x, begin->y, begin->w, begin->h})), view);
        else if (std::holds_alternative<render::pass::clip_rect_end>(pass))
        {
            scissor_box now;
            clip = s.pop(now) ? intersection(box_of(now), view) : view;
        }
        f(pass, clip, s);
    }
}

} // namespace

opengl_scissors renderer::frame_scissors_() const
{
    opengl_scissors s;
    s.view_size = {float(view_size_.w), float(view_size_.h)};
    s.px_per_pt = {float(uniforms_.view_size_px.w / std::max(view_size_.w, 1e-9)),
                   float(uniforms_.view_size_px.h / std::max(view_size_.h, 1e-9))};
    return s;
}

pixel_box renderer::view_pixels_() const noexcept
{
    return {0, 0, int(uniforms_.view_size_px.w), int(uniforms_.view_size_px.h)};
}

void renderer::keep_pixels_between_frames(bool on) noexcept
{
    keep_pixels_ = on;
    target_holds_last_ = false;
}

void renderer::clear_(color c)
{
    glClearColor(c.red() / 255.0f, c.green() / 255.0f, c.blue() / 255.0f, c.alpha() / 255.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

bool renderer::record_(const render::pass_list& passes, frame_ops& into) const
{
    into.clear();
    bool boxable = true;
    for_each_clipped_pass(passes, frame_scissors_(), view_pixels_(), [&](const render::pass_t& pass, const pixel_box& clip, const auto& sc) {
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, render::pass::triangles>)
                {
                    if (const auto box = intersection(pixels_of(p, sc), clip); !box.empty())
                    {
                        into.add(triangles_index, p.vertices.data(),
                                 std::uint32_t(p.vertices.size() * sizeof(p.vertices[0])), clip, box);
                        into.add(triangles_index, p.indices.data(),
                                 std::uint32_t(p.indices.size() * sizeof(p.indices[0])), clip, box);
                    }
                }
                else if constexpr (std::is_same_v<P, render::pass::stream_waveform_texture_data>)
                    boxable = false;
                else if constexpr (std::is_same_v<P, render::pass::clip_rect_begin>
                                   || std::is_same_v<P, render::pass::clip_rect_end>)
                {
                }
                else
                    for (const auto& op : p)
                        if (const auto box = intersection(pixels_of(op, sc), clip); !box.empty())
                            into.add(std::uint32_t(pass.index()), &op, sizeof(op), clip, box);
            },
            pass);
    });
    return boxable;
}

void renderer::render_box_(const render::pass_list& passes, const pixel_box& box)
{
    auto& arena = kiv::detail::impl_of(*stage_).arena;
    auto kept = render::make_pass_list(arena);
    for_each_clipped_pass(passes, frame_scissors_(), view_pixels_(), [&](const render::pass_t& pass, const pixel_box& clip, const auto& sc) {
        const pixel_box reach = intersection(clip, box);
        std::visit(
            [&](const auto& p) {
                using P = std::decay_t<decltype(p)>;
                if constexpr (std::is_same_v<P, render::pass::triangles>)
                {
                    if (pixels_of(p, sc).intersects(reach))
                        kept.push_back(pass);
                }
                else if constexpr (std::is_same_v<P, render::pass::clip_rect_begin>
                                   || std::is_same_v<P, render::pass::clip_rect_end>)
                    kept.push_back(pass);
                else if constexpr (std::is_same_v<P, render::pass::stream_waveform_texture_data>)
                {
                }
                else
                {
                    P inside {typename P::allocator_type(arena)};
                    for (const auto& op : p)
                        if (pixels_of(op, sc).intersects(reach))
                            inside.push_back(op);
                    if (!inside.empty())
                        kept.emplace_back(std::move(inside));
                }
            },
            pass);
    });
    box_ = scissor_box {box.left, box.bottom, box.right - box.left, box.top - box.bottom};
    glEnable(GL_SCISSOR_TEST);
    glScissor(box_->left, box_->bottom, box_->width, box_->height);
    clear_(clear_color_);
    render(kept);
    box_.reset();
    glDisable(GL_SCISSOR_TEST);
    ++counters_.boxes;
    counters_.box_pixels += std::uint64_t(box.area());
}

} // namespace kiv::gpu::opengl
