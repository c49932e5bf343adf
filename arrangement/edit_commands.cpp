// The Edit menu's commands on the surface's selection and caret: copy, cut,
// paste (regions, or the insert the track panel copied), delete backward and
// forward, the Select All cycle, and Escape.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/insert_clipboard.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/global_loop.h"
#include "arrangement/surface/region_clipboard.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "arrangement/surface/surface_node.h"
#include "audio/channel.h"
#include "audio/track.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <cmath>

namespace event_surface::commands {

namespace {

bool has_area(const kiv::trect<double>& r) noexcept { return r.w * r.h != 0; }

/// The rectangle's top lane (its smaller lane edge).
int top_lane(const kiv::trect<double>& r) noexcept
{
    return static_cast<int>(std::floor(std::min(r.y, r.y + r.h)));
}

void give_focus(surface_node& surface)
{
    if (surface.stage_ptr->focus_node() != &surface)
        surface.stage_ptr->focus(surface);
}

/// Copy and Cut: `take` fills the clipboard from a selection with an area;
/// the caret goes to the selection's top right.
template <class Take>
void copy_or_cut(arrangement_view& view, Take take, bool focus_after)
{
    auto& surface = view.surface();
    auto& area = *surface.selection();
    surface.end_pointer_drag();
    const auto r = area.selected_rect();
    if (has_area(r))
    {
        region_clipboard() = take(area);
        surface.caret(top_lane(r), std::max(r.x, r.x + r.w));
        surface.end_pointer_drag();
        area.forget();
        if (focus_after && surface.visible && surface.interactive_flag)
            give_focus(surface);
        surface.scroll_to_follow_caret(surface_node::both);
    }
    surface.edit_mode(surface_node::select);
}

/// Delete and Forward delete: a selection with an area goes and the caret
/// takes its top lane at the left (backward) or right edge; without one,
/// backward deletes the time back to the previous region edge, forward only
/// moves to the next one. Then the region at the caret on that side is selected.
void delete_towards(arrangement_view& view, bool forward)
{
    auto& surface = view.surface();
    auto& area = *surface.selection();
    surface.end_pointer_drag();
    const auto r = area.selected_rect();
    if (has_area(r))
    {
        area.del_(false);
        surface.caret(top_lane(r), forward ? std::max(r.x, r.x + r.w) : std::min(r.x, r.x + r.w));
    }
    else if (forward)
        surface.move_caret_right(kiv::modifier::control);
    else if (!surface.lanes().empty())
    {
        const lane_beat_t from { surface.caret_lane(), surface.caret_beat() };
        surface.move_caret_left(kiv::modifier::control);
        const lane_beat_t to { surface.caret_lane(), surface.caret_beat() };
        // The time between goes, not the regions it touches.
        area.mode = SelectionArea::rectangle_mode;
        area.select_range(to, from);
        area.del_(false);
        surface.caret(std::get<0>(to), std::get<1>(to));
    }
    area.forget();
    surface.end_pointer_drag();
    if (forward)
        surface.select_region_under_caret(0, 0.01);
    else
        surface.select_region_under_caret(-0.01, 0);
    surface.scroll_to_follow_caret(surface_node::both);
}

/// The plug-in insert on the pasteboard goes onto the lane's track: in place
/// of its first insert where it can stand there, else after the last one.
/// False when the pasteboard holds something else.
bool paste_insert_onto_lane(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (surface.lanes().empty())
        return false;
    auto& track = surface.lanes()[std::size_t(caret_panel_or_hover_lane(view, arg))]->track;
    auto* channel = track.channel();
    if (channel == nullptr)
        return false;
    const auto reading = read_insert_clipboard(*view.stage_ptr, channel->context);
    if (reading.kind == payload_kind::other)
        return false;
    const auto insert_at = [&view, &track](int slot, int id) { view.insert_insert(track, slot, id); };
    bool replaces = false;
    if (reading.kind == payload_kind::accepted && !channel->inserts.empty())
    {
        try
        {
            replaces = channel->can_emplace_insert(0, reading.insert.plugin_id, true);
        }
        catch (const std::exception&)
        {
            replaces = false;
        }
    }
    if (replaces)
    {
        view.erase_insert(track, 0);
        paste_insert(*view.stage_ptr, *channel, 0, reading, insert_at);
        return true;
    }
    paste_insert(*view.stage_ptr, *channel, static_cast<int>(channel->inserts.size()), reading, insert_at);
    return true;
}

} // namespace

void copy(arrangement_view& view)
{
    copy_or_cut(view, [](SelectionArea& area) { return area.copy_(); }, false);
}

void cut(arrangement_view& view)
{
    copy_or_cut(view, [](SelectionArea& area) { return area.cut_(false); }, true);
}

void paste(arrangement_view& view, int arg)
{
    if (paste_insert_onto_lane(view, arg))
        return;
    auto& surface = view.surface();
    surface.end_pointer_drag();
    surface.selection()->paste(false);
    surface.edit_mode(surface_node::select);
}

void paste_special(arrangement_view& view)
{
    auto& surface = view.surface();
    surface.end_pointer_drag();
    surface.selection()->paste(true);
    surface.edit_mode(surface_node::select);
}

void delete_backward(arrangement_view& view) { delete_towards(view, false); }
void delete_forward(arrangement_view& view) { delete_towards(view, true); }

void select_all(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    auto& area = *surface.selection();
    // From a menu everything at once; from the keyboard: the lane, everything, nothing.
    if (arg < 0)
        area.select_all_step = 1;
    const int step = area.select_all_step;
    area.forget();
    area.mode = SelectionArea::item_mode;
    const auto select_lane = [&area](track_node& lane) {
        for (const auto& node : lane.region_nodes())
            area.select(node, SelectionArea::select_, SelectionArea::add);
    };
    if (step == 1)
    {
        for (auto* lane : surface.lanes())
            select_lane(*lane);
        area.select_all_step = 2;
    }
    else if (step == 0)
    {
        if (!surface.lanes().empty())
            select_lane(*surface.lanes()[std::size_t(caret_or_pointer_lane(view, arg))]);
        area.select_all_step = 1;
    }
    else
        area.select_all_step = 0;
}

void clear_selection_or_loop(arrangement_view& view)
{
    auto& surface = view.surface();
    auto& area = *surface.selection();
    give_focus(surface);
    // Rectangle mode goes first, drawn or not (Copy and Cut leave it with
    // nothing drawn); the nodes it selected stay.
    if (area.mode == SelectionArea::rectangle_mode)
    {
        area.leave_rectangle_mode(SelectionArea::item_mode);
        return;
    }
    if (area.items.empty())
    {
        // Nothing is selected: the global loop goes off.
        hide_global_loop(surface);
        surface.edit_mode(surface_node::select);
        return;
    }
    area.forget();
}

} // namespace event_surface::commands
