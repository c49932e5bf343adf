// "Show primary plugin UI...": the editor window of the first insert of the
// current track, on top and in front without taking the keyboard focus.
// Built-in instruments have no window of their own.
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/panel/plugin_editor_window.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel.h"
#include "audio/track.h"

namespace event_surface::commands {

void show_primary_plugin_ui(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (surface.lanes().empty())
        return;
    const int lane = view.open_panel_index >= 0 ? view.open_panel_index
                     : arg == -2                ? surface.caret_lane()
                                                : surface.hover_lane();
    auto& track = surface.lanes()[std::size_t(clamp_lane(view, lane))]->track;
    auto* channel = track.channel();
    if (channel == nullptr || channel->inserts.empty())
        return;
    plugin_editor_window::show_for_insert(channel->inserts[0], *view.stage_ptr, track.name());
}

} // namespace event_surface::commands
