#include "application/window_frame.h"

#include <cmath>
#include <cstdio>

namespace Application {

std::string window_rect_text(const kiv::trect<double>& frame)
{
    char text[4 * 32];
    std::snprintf(text, sizeof text, "%.*g,%.*g,%.*g,%.*g", 17, frame.x, 17, frame.y, 17, frame.w, 17, frame.h);
    return text;
}

std::optional<kiv::trect<double>> restorable_window_rect(const std::string& text, const kiv::tsize<double>& screen)
{
    double x = 0, y = 0, w = 0, h = 0;
    char separators[4];
    // The last number needs no separator after it.
    const int read = std::sscanf(text.c_str(), " %lf %c %lf %c %lf %c %lf", &x, &separators[0], &y, &separators[1],
                                 &w, &separators[2], &h);
    if (read != 7 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h))
        return std::nullopt;
    if (!(x > 50 - w && x < screen.w - 50 && y > 50 - h && h >= 480 && w >= 640 && y < screen.h - 50))
        return std::nullopt;
    return kiv::trect<double> { x, y, w, h };
}

} // namespace Application
