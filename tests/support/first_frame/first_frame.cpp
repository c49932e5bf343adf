// Times a program's start-up as the desktop sees it, with nothing inside the
// program: it starts the command, finds the program's window by its PID and
// title in the window manager's client list, and reads the window's pixels
// until they are not one flat colour. It prints, in milliseconds from the
// start, when the window appeared, was mapped and showed its first frame,
// then closes the window as the close button does and waits for the exit.
// Usage: vyr_first_frame <title regex> <command> [arguments...]
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int ignoreErrors(Display*, XErrorEvent*)
{
    return 0; // windows come and go while they are read
}

/// A window property's items (long-sized for 32-bit properties, as Xlib
/// hands them out), or none when the window lacks it.
template <class Item>
std::vector<Item> property(Display* display, Window window, const char* name, Atom type)
{
    Atom actual {};
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<Item> items;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type, &actual, &format,
                           &count, &after, &data) == Success && data != nullptr)
        items.assign(reinterpret_cast<const Item*>(data), reinterpret_cast<const Item*>(data) + count);
    if (data != nullptr)
        XFree(data);
    return items;
}

std::vector<Window> clients(Display* display)
{
    return property<Window>(display, DefaultRootWindow(display), "_NET_CLIENT_LIST", XA_WINDOW);
}

std::optional<long> pidOf(Display* display, Window window)
{
    const auto pid = property<long>(display, window, "_NET_WM_PID", XA_CARDINAL);
    return pid.size() == 1 ? std::optional<long>(pid[0]) : std::nullopt;
}

std::string titleOf(Display* display, Window window)
{
    const auto title = property<char>(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return { title.begin(), title.end() };
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes {};
    return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

/// Whether the window holds more than one colour.
bool drawn(Display* display, Window window)
{
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width <= 0 || attributes.height <= 0)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    const unsigned long first = XGetPixel(image, 0, 0) & 0xffffff;
    bool differs = false;
    for (int y = 0; y < image->height && !differs; ++y)
        for (int x = 0; x < image->width; ++x)
            if ((XGetPixel(image, x, y) & 0xffffff) != first)
            {
                differs = true;
                break;
            }
    XDestroyImage(image);
    return differs;
}

void closeWindow(Display* display, Window window)
{
    XEvent message {};
    message.xclient.type = ClientMessage;
    message.xclient.window = window;
    message.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    message.xclient.format = 32;
    message.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    message.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &message);
    XSync(display, False);
}

/// Waits up to `seconds` for the child to exit; true when it did.
bool reaped(pid_t child, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until)
    {
        if (waitpid(child, nullptr, WNOHANG) == child)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <title regex> <command> [arguments...]\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(ignoreErrors);
    const std::regex title(argv[1]);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0)
    {
        execvp(argv[2], argv + 2);
        std::perror("exec");
        _exit(127);
    }
    if (child < 0)
    {
        std::perror("fork");
        return 1;
    }

    std::optional<double> appeared, mapped;
    Window window = 0;
    int status = 1;
    while (since(start) < 180000.0)
    {
        if (waitpid(child, nullptr, WNOHANG) == child)
        {
            std::fprintf(stderr, "the program ended before its first frame\n");
            return 1;
        }
        if (window == 0)
            for (const Window candidate : clients(display))
                if (pidOf(display, candidate) == child && std::regex_match(titleOf(display, candidate), title))
                {
                    window = candidate;
                    appeared = since(start);
                    break;
                }
        if (window != 0 && !mapped && viewable(display, window))
            mapped = since(start);
        if (mapped && drawn(display, window))
        {
            std::printf("window_ms %.1f mapped_ms %.1f first_frame_ms %.1f\n", *appeared, *mapped, since(start));
            std::fflush(stdout);
            status = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (status != 0)
        std::fprintf(stderr, "no first frame within three minutes\n");

    if (window != 0)
        closeWindow(display, window);
    if (!reaped(child, 30.0))
    {
        kill(child, SIGTERM);
        if (!reaped(child, 5.0))
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }
    XCloseDisplay(display);
    return status;
}
