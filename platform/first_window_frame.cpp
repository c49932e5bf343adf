#include "platform/first_window_frame.h"

#include <algorithm>
#include <cmath>

namespace platform {

kiv::trect<int> first_window_frame(const kiv::trect<int>& work_area, kiv::tsize<int> wanted, kiv::tsize<int> minimum)
{
    const double scale = std::min({1.0, double(work_area.w) / wanted.w, double(work_area.h) / wanted.h});
    const int w = std::max(minimum.w, int(std::floor(wanted.w * scale + 1e-9)));
    const int h = std::max(minimum.h, int(std::floor(wanted.h * scale + 1e-9)));
    return {work_area.x + std::max(0, (work_area.w - w) / 2), work_area.y + std::max(0, (work_area.h - h) / 2), w, h};
}

} // namespace platform
