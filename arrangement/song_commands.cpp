// The Song menu's Fill time and Lock commands, the global loop toggle and
// the lock of a lane's loops. The edit, loop and zoom commands have files of
// their own (edit_commands, loop_commands, view_commands).
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/fill_time.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/loop_locking.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/global_loop.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_node.h"
#include "audio/transport.h"
#include "model/region.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace event_surface {

namespace {

/// Fills the time after the last region of the lane that begins before `beat`.
void fill_lane_after(arrangement_view& view, track_node& lane, double beat)
{
    auto& song = view.document();
    if (const auto filled = fill_after(lane.region_list(), beat, { song.startBeats.load(), song.endBeats.load() },
                                       lane.track.trackType(), &lane.track.regions))
        lane.restore_regions(filled->regions);
}

int lane_index(const surface_node& surface, const track_node* lane)
{
    const auto& lanes = surface.lanes();
    const auto found = std::find(lanes.begin(), lanes.end(), lane);
    return found == lanes.end() ? -1 : static_cast<int>(found - lanes.begin());
}

} // namespace

namespace commands {

state draw_record_loop(arrangement_view& view, state s)
{
    return view.surface().handle_key_draw_step(surface_node::red_pen, std::move(s));
}

state draw_play_loop(arrangement_view& view, state s)
{
    return view.surface().handle_key_draw_step(surface_node::green_pen, std::move(s));
}

void fill_time(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (surface.lanes().empty())
        return;
    const int current = caret_or_pointer_lane(view, arg);
    double beat = surface.caret_beat();
    if (arg != -2 && !surface.keyboard_navigation())
        beat = surface.global_transform().map_inverse(view.stage_ptr->last_pointer_position()).x;

    // Where to fill is read first: filling a lane rebuilds its nodes and
    // leaves nothing selected.
    std::vector<std::pair<int, double>> after_selected;
    for (const auto& node : surface.selection()->items)
        if (const int lane = lane_index(surface, node->lane); lane >= 0)
            after_selected.emplace_back(lane, node->region()->time().end);
    std::vector<int> touched;
    for (const auto& [lane, end] : after_selected)
        touched.push_back(lane);
    touched.push_back(current);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    std::vector<track_node*> lanes;
    for (const int lane : touched)
        lanes.push_back(surface.lanes()[std::size_t(lane)]);

    auto before = surface.snap_tracks(lanes);
    for (const auto& [lane, end] : after_selected)
        fill_lane_after(view, *surface.lanes()[std::size_t(lane)], end);
    fill_lane_after(view, *surface.lanes()[std::size_t(current)], beat);
    surface.selection()->forget();
    // The step is recorded even when nothing was filled.
    surface.undoable_action("Fill time", std::move(before), surface.snap_tracks(lanes));
}

void lock_regions(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (surface.lanes().empty())
        return;
    const auto& selected = surface.selection()->items;
    if (selected.empty())
    {
        surface.lanes()[std::size_t(caret_or_pointer_lane(view, arg))]->toggle_lock();
        return;
    }
    region_list_t regions;
    for (const auto& node : selected)
        regions.push_back(node->region());
    lock_selected_record_loops(regions);
}

void toggle_global_loop(arrangement_view& view, int)
{
    auto& surface = view.surface();
    const auto& transport = *view.document().transport;
    const qv::interval<double> current { transport.cycleStart.load(), transport.cycleEnd.load() };
    const bool on = global_loop_shown(surface);
    const auto r = surface.selection()->selected_rect();
    qv::interval<double> span { view.document().startBeats.load(), view.document().endBeats.load() };
    if (r.w * r.h == 0)
    {
        if (on)
        {
            hide_global_loop(surface);
            return;
        }
    }
    else
    {
        span = { std::min(r.x, r.x + r.w), std::max(r.x, r.x + r.w) };
        if (on && span == current)
        {
            hide_global_loop(surface);
            return;
        }
    }
    show_global_loop(surface, span);
    surface.selection()->forget();
}

} // namespace commands

} // namespace event_surface
