// Opening and closing a lane's track panel.
#include "arrangement/arrangement_view.h"

#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "arrangement/track_panel.h"

namespace event_surface {

void arrangement_view::toggle_track_panel(int lane_index)
{
    const auto& lanes = surface().lanes();
    if (lane_index < 0 || lane_index >= int(lanes.size()))
        return;
    const bool closing = open_panel_index == lane_index;
    open_panel_index = closing ? -1 : lane_index;
    auto& column = panel_column();
    for (std::size_t i = 0; i < column.children.size(); ++i)
        if (auto* panel = dynamic_cast<track_panel*>(column.children[i].get()))
            panel->target_open = int(i) == open_panel_index ? 1 : 0;
    for (auto* lane : lanes)
    {
        lane->header().visible = closing;
        lane->header().interactive_flag = closing;
    }
}

} // namespace event_surface
