// Counts the frames a window shows, as the X server sees them. A GL window
// hands the server each frame as one image of its whole area (split into
// bands when it is large), so every time the damage reported for the window
// (its children included) adds up to half its area, a frame has arrived.
// Nothing inside the measured program is involved.
// Prints "frames N seconds S" for the window counted over `seconds`.
// Usage: vyr_frame_counter <window id> <seconds>
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <window id> <seconds>\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const double seconds = std::atof(argv[2]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    int eventBase = 0, errorBase = 0;
    if (!XDamageQueryExtension(display, &eventBase, &errorBase))
    {
        std::fprintf(stderr, "the X server has no DAMAGE extension\n");
        return 1;
    }
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.c_class != InputOutput)
    {
        std::fprintf(stderr, "no window %lu that shows anything\n", window);
        return 1;
    }
    const long half = long(attributes.width) * attributes.height / 2;
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XSync(display, False);

    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long frames = 0, damaged = 0;
    for (;;)
    {
        while (XPending(display) > 0)
        {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != eventBase + XDamageNotify)
                continue;
            const auto& area = reinterpret_cast<const XDamageNotifyEvent&>(event).area;
            damaged += long(area.width) * area.height;
            if (damaged >= half)
            {
                ++frames;
                damaged = 0;
            }
        }
        const auto now = Clock::now();
        if (now >= end)
            break;
        pollfd descriptor { ConnectionNumber(display), POLLIN, 0 };
        poll(&descriptor, 1, int(std::chrono::duration<double, std::milli>(end - now).count()) + 1);
    }
    std::printf("frames %ld seconds %.3f\n", frames, std::chrono::duration<double>(Clock::now() - start).count());
    XCloseDisplay(display);
    return 0;
}
