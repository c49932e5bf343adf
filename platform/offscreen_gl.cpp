#include "platform/offscreen_gl.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace platform {

struct offscreen_gl::impl
{
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint stencil = 0;
};

namespace {

[[noreturn]] void fail(const std::string& what)
{
    throw std::runtime_error("offscreen OpenGL: " + what + " (EGL error 0x" + [] {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", unsigned(eglGetError()));
        return std::string(hex);
    }() + ")");
}

} // namespace

offscreen_gl::offscreen_gl(int width, int height) : impl_(std::make_unique<impl>()), width_(width), height_(height)
{
    // The same pixels on every machine: Mesa's software rasteriser.
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    impl_->display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (impl_->display == EGL_NO_DISPLAY)
        fail("no surfaceless display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(impl_->display, &major, &minor))
        fail("cannot initialise the display");
    const EGLint config_attributes[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    eglChooseConfig(impl_->display, config_attributes, &config, 1, &configs);
    if (!eglBindAPI(EGL_OPENGL_API))
        fail("no desktop OpenGL");
    const EGLint context_attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 2,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};
    impl_->context = eglCreateContext(impl_->display, configs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                      context_attributes);
    if (impl_->context == EGL_NO_CONTEXT)
        fail("no 3.2 core context");
    make_current();
    glGenFramebuffers(1, &impl_->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
    glGenRenderbuffers(1, &impl_->colour);
    glBindRenderbuffer(GL_RENDERBUFFER, impl_->colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl_->colour);
    glGenRenderbuffers(1, &impl_->stencil);
    glBindRenderbuffer(GL_RENDERBUFFER, impl_->stencil);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, impl_->stencil);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        fail("incomplete framebuffer");
    glViewport(0, 0, width, height);
}

offscreen_gl::~offscreen_gl()
{
    make_current();
    glDeleteRenderbuffers(1, &impl_->stencil);
    glDeleteRenderbuffers(1, &impl_->colour);
    glDeleteFramebuffers(1, &impl_->framebuffer);
    eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(impl_->display, impl_->context);
    // The display stays initialised for the process: terminating it unloads the
    // driver, and the next context would load and initialise it again.
}

void offscreen_gl::make_current()
{
    if (eglGetCurrentContext() != impl_->context
        && !eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context))
        fail("cannot make the context current");
}

void offscreen_gl::bind_framebuffer()
{
    make_current();
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->framebuffer);
}

std::vector<std::uint8_t> offscreen_gl::read_pixels()
{
    bind_framebuffer();
    const std::size_t row = std::size_t(width_) * 4;
    std::vector<std::uint8_t> bottom_up(row * std::size_t(height_));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
    std::vector<std::uint8_t> top_down(bottom_up.size());
    for (int y = 0; y < height_; ++y)
        std::memcpy(&top_down[std::size_t(y) * row], &bottom_up[std::size_t(height_ - 1 - y) * row], row);
    return top_down;
}

void offscreen_gl::finish()
{
    make_current();
    glFinish();
}

} // namespace platform
