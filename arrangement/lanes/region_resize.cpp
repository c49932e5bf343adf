#include "arrangement/lanes/region_resize.h"

#include "model/region.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace event_surface {

namespace {

constexpr double narrowest_node = 6;
constexpr double widest_zone = 20;

} // namespace

double edge_zone_width(double w) { return std::min(w / 3.0, widest_zone); }

int grabbed_edge(double px, double x0, double w)
{
    if (w < narrowest_node || px < x0 || px >= x0 + w)
        return -1;
    const double zone = edge_zone_width(w);
    if (px - x0 <= zone)
        return 0;
    if (x0 + w - px <= zone)
        return 1;
    return -1;
}

qv::interval<double> resized_span(const qv::interval<double>& span, bool right_edge, double x, double g, bool snap,
                                  double song_start, double song_end)
{
    const double b = span.begin, e = span.end;
    const bool stepped = snap && g > 0 && std::isfinite(g);
    if (right_edge)
    {
        double ne = stepped ? std::ceil(x / g) * g : x;
        if (ne - b < g)
            ne = b + g;
        // Within the song once it has tried to grow; never shorter than a step for it.
        if (ne > song_end)
            ne = std::max(song_end, std::min(ne, b + g));
        return { b, ne };
    }
    double nb = stepped ? std::floor(x / g) * g : x;
    nb = std::max(nb, song_start);
    if (e - nb < g)
        nb = e - g;
    // The minimum length wins only inside the song: no region begins before its start.
    nb = std::max(nb, std::min(song_start, b));
    return { nb, e };
}

region_list_t resized_regions(const region_list_t& before, int index, const qv::interval<double>& span)
{
    if (index < 0 || index >= int(before.size()))
        return copy_regions(before);
    const auto& grabbed = before[std::size_t(index)];
    auto resized = grabbed->clone();
    if (resized == nullptr)
        throw std::logic_error("a region that cannot be copied");
    const auto old = grabbed->time();
    resized->time(span);
    const double lo = std::min(old.begin, span.begin);
    const double hi = std::max(old.end, span.end);
    const region_list_t left(before.begin(), before.begin() + index);
    const region_list_t right(before.begin() + index + 1, before.end());
    region_list_t list = regions_until_splice(left, lo);
    list.push_back(resized);
    const auto after = regions_from_splice(right, hi, grabbed->regionType() != Score::Region::RecordLoop);
    list.insert(list.end(), after.begin(), after.end());
    return list;
}

} // namespace event_surface
