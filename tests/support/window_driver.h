#pragma once
// Drives a stage's real window from outside with xdotool, as a user's mouse
// and keyboard would, while the test's main loop keeps running.
#include <chrono>
#include <string>

namespace kiv {
class stage;
}

namespace vyr::test {

/// Empty when a window can be driven here; otherwise why not ("no X display", "no xdotool").
std::string why_no_window_driving();

class window_driver
{
public:
    /// Reads where the stage's shown content area sits on the screen.
    explicit window_driver(kiv::stage& stage);

    /// Runs one line of xdotool commands while the main loop goes on; false when
    /// it could not start or did not end within `limit`.
    bool run(const std::string& commands, std::chrono::seconds limit = std::chrono::seconds(30)) const;

    /// "mousemove" arguments for a point of the content, in points.
    std::string over(double x, double y) const;

    int origin_x = 0, origin_y = 0;
};

} // namespace vyr::test
