#include "arrangement/surface/global_loop.h"

#include "application/document.h"
#include "arrangement/surface/surface_node.h"
#include "audio/transport.h"

namespace event_surface {

namespace {

// Where the marker first lies in the ruler, in window points; the surface's
// frame update then keeps it in the ruler at its own height.
constexpr double marker_top = 2;
constexpr double marker_height = 10;

} // namespace

bool global_loop_shown(const surface_node& surface)
{
    return surface.global_loop_marker().visible;
}

void show_global_loop(surface_node& surface, const qv::interval<double>& span)
{
    auto& transport = *surface.document().transport;
    // Off while both ends change: a block that finds the loop off ignores the range.
    transport.cycleEnabled.store(false);
    transport.cycleStart.store(span.begin);
    transport.cycleEnd.store(span.end);
    transport.cycleEnabled.store(true);

    const double start_x = surface.local_to_global(kiv::tpoint<double> { span.begin, 0 }).x;
    const double end_x = surface.local_to_global(kiv::tpoint<double> { span.end, 0 }).x;
    surface.global_loop_marker().set_bounds(
        surface.global_to_local(kiv::trect<double> { start_x, marker_top, end_x - start_x, marker_height }));
    surface.global_loop_marker().visible = true;
}

void hide_global_loop(surface_node& surface)
{
    surface.global_loop_marker().visible = false;
    surface.document().transport->cycleEnabled.store(false);
}

} // namespace event_surface
