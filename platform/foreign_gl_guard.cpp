#include "platform/foreign_gl_guard.h"

#include <epoxy/glx.h>
#include <gdk/gdk.h>
#include <gdk/gdkx.h>

namespace platform {

namespace {

/// Whether GDK holds a GLX context current on this thread.
bool gdk_holds_glx_context()
{
    GdkGLContext* current = gdk_gl_context_get_current();
    return current != nullptr && GDK_IS_X11_DISPLAY(gdk_gl_context_get_display(current));
}

} // namespace

foreign_gl_guard::foreign_gl_guard() : watching_(gdk_holds_glx_context())
{
    if (watching_)
        before_ = glXGetCurrentContext();
}

foreign_gl_guard::~foreign_gl_guard()
{
    if (watching_ && glXGetCurrentContext() != before_ && gdk_gl_context_get_current() != nullptr)
        gdk_gl_context_clear_current();
}

} // namespace platform
