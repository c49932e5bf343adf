#include "arrangement/lanes/lane_order.h"

#include <cmath>

namespace event_surface {

int moved_lane_position(int from, int before) { return before > from ? before - 1 : before; }

int lane_after_move(int lane, int from, int before)
{
    const int to = moved_lane_position(from, before);
    if (lane == from)
        return to;
    if (from < to && lane > from && lane <= to)
        return lane - 1;
    if (to < from && lane >= to && lane < from)
        return lane + 1;
    return lane;
}

int header_drag_target(double row, int lane, int lanes)
{
    int t = std::isfinite(row) ? static_cast<int>(std::clamp(std::trunc(row), 0.0, double(std::max(0, lanes)))) : 0;
    return t > lane ? t + 1 : t;
}

float least_log_zoom_y(int lanes, double height)
{
    if (lanes <= 0 || !(height > 0.0) || height >= least_lane_height * lanes)
        return 0.0f;
    return std::log(static_cast<float>(least_lane_height * lanes / height));
}

} // namespace event_surface
