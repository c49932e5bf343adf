// The View menu's zoom commands: a step of the surface's logarithmic zoom
// about the caret, in (argument not 0, "<up>" or a menu) or out (0, "<down>").
// They act during a drag too.
#include "arrangement/arrangement_view.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/surface_node.h"

namespace event_surface::commands {

namespace {

// The steps as the sums 0.15 * 3, 0.1 * 3 and 0.3 * 3 give them in doubles.
constexpr double time_step = 0.44999999999999996;
constexpr double lane_step = 0.30000000000000004;
constexpr double combined_time_step = 0.8999999999999999;

void zoom_by(arrangement_view& view, int arg, double dx, double dy)
{
    auto& surface = view.surface();
    const double sign = arg != 0 ? 1.0 : -1.0;
    surface.zoomCaret({ surface.camera().log_zoom_x + sign * dx, surface.camera().log_zoom_y + sign * dy });
}

} // namespace

void zoom_time(arrangement_view& view, int arg) { zoom_by(view, arg, time_step, 0); }
void zoom_vertical(arrangement_view& view, int arg) { zoom_by(view, arg, 0, lane_step); }
void zoom_combined(arrangement_view& view, int arg) { zoom_by(view, arg, combined_time_step, lane_step); }

} // namespace event_surface::commands
