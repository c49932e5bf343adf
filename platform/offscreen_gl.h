#pragma once
// An OpenGL 3.2 core context without any window or display server (EGL's
// surfaceless Mesa platform), drawing into a framebuffer of its own that can
// be read back. The renderer's tests and benchmarks draw through it.
// Main thread only.
#include "ui_toolkit/gl_context.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class offscreen_gl final : public kiv::gpu::opengl::gl_context
{
public:
    /// A context with a width x height RGBA8 framebuffer bound; throws
    /// std::runtime_error when EGL offers no such context.
    offscreen_gl(int width, int height);
    ~offscreen_gl() override;
    offscreen_gl(const offscreen_gl&) = delete;
    offscreen_gl& operator=(const offscreen_gl&) = delete;

    void make_current() override;
    /// Binds the framebuffer as the draw target again.
    void bind_framebuffer();
    /// The framebuffer's pixels, rows top to bottom, R G B A.
    std::vector<std::uint8_t> read_pixels();
    /// Waits until every command sent has been carried out.
    void finish();

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }

private:
    struct impl;
    std::unique_ptr<impl> impl_;
    int width_;
    int height_;
};

} // namespace platform
