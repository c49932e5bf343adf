// Opening, closing and switching the track panels of the panel column, and
// cancelling every solo from a panel's strip.
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/track_panel.h"
#include "arrangement/surface/surface_node.h"

namespace event_surface {

namespace {

void show_headers(surface_node& surface, bool shown)
{
    for (auto* lane : surface.lanes())
    {
        lane->header().visible = shown;
        lane->header().interactive_flag = shown;
    }
}

} // namespace

void arrangement_view::toggle_track_panel(int index)
{
    if (index < 0 || static_cast<int>(children.size()) <= panel_column_child)
        return;
    auto& panels = panel_column().children;
    if (index >= static_cast<int>(panels.size()))
        return;
    const auto panel = [&](int i) -> track_panel& { return static_cast<track_panel&>(*panels[static_cast<std::size_t>(i)]); };
    const int n = static_cast<int>(surface().lanes().size());
    const int open = open_panel_index;
    if (open < 0 || open >= static_cast<int>(panels.size()))
    {
        show_headers(surface(), false);
        panel(index).start_slide(true, false, false);
        surface().hover_lane(index);
        open_panel_index = index;
    }
    else if (open == index)
    {
        show_headers(surface(), true);
        panel(index).start_slide(false, false, false);
        surface().hover_lane(index);
        open_panel_index = -1;
    }
    else
    {
        show_headers(surface(), false);
        // Forward brings the new panel up from below; from the last lane to the first counts as forward.
        const bool forward = (open < index || (index == 0 && open == n - 1)) && !(index == n - 1 && open == 0);
        panel(open).start_slide(false, true, forward);
        panel(index).start_slide(true, true, forward);
        surface().hover_lane(index);
        open_panel_index = index;
    }
}

} // namespace event_surface
