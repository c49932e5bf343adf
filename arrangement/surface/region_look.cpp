#include "arrangement/surface/region_look.h"

#include <algorithm>
#include <cmath>

namespace event_surface::region_look {

kiv::color darkened(kiv::color c) noexcept
{
    const kiv::color grey = kiv::colors::grey;
    const auto mix = [](double a, double b) { return 0.7 * a + 0.3 * b; };
    return kiv::color(mix(c.red_fraction(), grey.red_fraction()), mix(c.green_fraction(), grey.green_fraction()),
                      mix(c.blue_fraction(), grey.blue_fraction()), mix(c.alpha_fraction(), grey.alpha_fraction()));
}

kiv::color fill(kiv::color track_color) noexcept
{
    return kiv::hsva(track_color.hue(), track_color.saturation(), track_color.value() * 0.22, 179.0 / 255.0);
}

kiv::color content(kiv::color track_color) noexcept
{
    return kiv::hsva(track_color.hue(), track_color.saturation() * 0.55, 0.92, 0.62);
}

kiv::color outline(Audio::Track::Type track_type, Score::Region::Type region_type) noexcept
{
    if (track_type == Audio::Track::command || track_type == Audio::Track::control)
        return region_type == Score::Region::AutomationCapture ? yellow : blue;
    return region_type == Score::Region::RecordLoop ? red : green;
}

double corner_radius(double width) noexcept
{
    return std::min(std::round(0.2 * width), 10.0);
}

bool in_resize_zone(const kiv::trect<double>& node, kiv::tpoint<double> point) noexcept
{
    if (node.w < min_resizable_width)
        return false;
    if (point.x < node.x || point.x >= node.x + node.w || point.y < node.y || point.y >= node.y + node.h)
        return false;
    const double edge = std::min(node.w / 3, 20.0);
    return point.x - node.x <= edge || node.x + node.w - point.x <= edge;
}

} // namespace event_surface::region_look
