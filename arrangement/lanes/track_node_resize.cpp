// Resizing a region by dragging one of its edges. Every step rebuilds the
// lane from the regions of the drag's start, so nothing holds a region node
// across steps (each step replaces them all), and a neighbour cut on the way
// comes back whole when the edge retreats.
#include "arrangement/lanes/track_node.h"

#include "application/document.h"
#include "arrangement/lanes/region_resize.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/surface_camera.h"
#include "arrangement/surface/surface_node.h"
#include "model/region.h"
#include "ui_toolkit/stage.h"

#include <algorithm>
#include <cmath>

namespace event_surface {

namespace {

/// The part of the lane's height, from the top, where a press may grab an edge.
constexpr double grabbing_height = 0.75;
/// Share of the pointer's distance that the song end and the view follow per frame.
constexpr double follow_share = 0.2;

kiv::trect<double> normalized(const kiv::trect<double>& r)
{
    return { std::min(r.x, r.x + r.w), std::min(r.y, r.y + r.h), std::abs(r.w), std::abs(r.h) };
}

} // namespace

void track_node::on_mouse_drag(const kiv::event& e)
{
    if (e.phase == kiv::event_phase::began)
    {
        region_resize_begin_(e);
        if (!e.handled)
            kiv::node::on_mouse_drag(e);
        return;
    }
    if (resize_state == nullptr)
    {
        kiv::node::on_mouse_drag(e);
        return;
    }
    if (e.phase == kiv::event_phase::ended)
        region_resize_end_();
    else
        region_resize_update(e.position);
    e.handled = true;
}

void track_node::region_resize_begin_(const kiv::event& e)
{
    const auto local = global_to_local(e.position);
    if (local.y > grabbing_height)
        return;
    RegionNode* node = region_at(local.x);
    if (resize_state != nullptr)
    {
        e.handled = true;
        return;
    }
    if (node == nullptr)
        return;
    const auto shown = normalized(node->local_to_global(node->bounds()));
    if (e.position.y < shown.y || e.position.y >= shown.y + shown.h)
        return;
    if (grabbed_edge(e.position.x, shown.x, shown.w) < 0)
        return;

    pending_undo_group = kiv::undo_group_t(*stage_ptr, "Resize region");
    auto state = std::make_shared<details::resize_op_state_t>();
    state->before = snap_regions();
    const auto nodes = region_nodes();
    state->index = static_cast<int>(std::find_if(nodes.begin(), nodes.end(),
                                                 [node](const auto& n) { return n.get() == node; })
                                    - nodes.begin());
    // The edge on the pointer's side of the node's middle moves.
    const auto b = normalized(node->bounds());
    state->right_edge = local.x > b.x + 0.5 * b.w ? 1 : 0;
    resize_state = std::move(state);
    e.handled = true;
}

void track_node::region_resize_update(const kiv::tpoint<double>& position)
{
    if (resize_state == nullptr)
        return;
    const auto& state = *resize_state;
    if (state.index < 0 || state.index >= static_cast<int>(state.before.size()))
        return;
    auto& owner = surface();
    const auto& song = owner.document();
    const double x = global_to_local(kiv::tpoint<double> { position.x, 0 }).x;
    // The fine grid step is both the snap step and the least length.
    const double g = fine_grid_step(owner.time_signature(), { 1, 8 }, owner.grid_level());
    const auto span = resized_span(state.before[std::size_t(state.index)]->time(), state.right_edge == 1, x, g,
                                   owner.snap_to_grid(), song.startBeats.load(), song.endBeats.load());
    restore_regions(resized_regions(state.before, state.index, span));
}

void track_node::region_resize_follow_()
{
    auto& owner = surface();
    const auto p = stage_ptr->last_pointer_position();
    const auto area = lane_area(owner.content_size());
    const double a = owner.global_to_local(kiv::tpoint<double> { area.x, area.y }).x;
    const double z = owner.global_to_local(kiv::tpoint<double> { area.x + area.w, area.y }).x;
    const double left = std::min(a, z), right = std::max(a, z);
    const double m = owner.global_to_local(kiv::tpoint<double> { p.x, 1 }).x;
    const double end = owner.document().endBeats.load();
    if (m > end)
        owner.document_end_beats(end + follow_share * (m - end));
    if (m > right)
        owner.pan(follow_share * (p.x - (area.x + area.w)), 0);
    else if (m < left)
        owner.pan(follow_share * (p.x - area.x), 0);
    region_resize_update(p);
}

void track_node::region_resize_end_()
{
    auto after = snap_regions();
    auto before = std::move(resize_state->before);
    const std::weak_ptr<kiv::node> self = weak_from_this();
    const auto restore = [self](const region_list_t& list) {
        if (auto held = self.lock())
            static_cast<track_node&>(*held).restore_regions(list);
    };
    // The lane shows the result already: nothing runs now.
    stage_ptr->perform_undo_action(
        "Resize Region", [restore, after = std::move(after)] { restore(after); },
        [restore, before = std::move(before)] { restore(before); }, false);
    pending_undo_group.commit();
    resize_state.reset();
}

} // namespace event_surface
