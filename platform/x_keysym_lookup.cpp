#include "platform/x_key_codes.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace platform {

std::uint32_t x_keycode_of_keysym(std::uint32_t keysym) noexcept
{
    GdkDisplay* display = gdk_display_get_default();
    if (keysym == 0 || display == nullptr || !GDK_IS_X11_DISPLAY(display))
        return 0;
    return XKeysymToKeycode(gdk_x11_display_get_xdisplay(display), keysym);
}

} // namespace platform
