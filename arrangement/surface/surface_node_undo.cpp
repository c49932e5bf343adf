// Region undo on the surface: snapshots of lanes and the step that puts them back.
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "ui_toolkit/stage.h"

#include <algorithm>

namespace event_surface {

sequence_snapshot_t surface_node::snap_tracks(int first, int last) const
{
    first = std::clamp(first, 0, static_cast<int>(lanes_.size()));
    last = std::clamp(last, first, static_cast<int>(lanes_.size()));
    return snap_tracks(std::vector<track_node*>(lanes_.begin() + first, lanes_.begin() + last));
}

void surface_node::undoable_action(std::string label, sequence_snapshot_t before, sequence_snapshot_t after)
{
    stage_ptr->perform_undo_action(
        std::move(label), [this, after = std::move(after)] { restore_snapshot(after, lanes_); },
        [this, before = std::move(before)] { restore_snapshot(before, lanes_); }, false);
}

kiv::node* surface_node::event_destination(const kiv::event& e) const
{
    if (!interactive())
        return nullptr;
    const auto p = global_to_local(e.position);
    const int index = static_cast<int>(p.y);
    if (p.y >= 0 && index >= 0 && index < static_cast<int>(lanes_.size()))
        return lanes_[static_cast<std::size_t>(index)]->event_destination(e);
    const auto self = const_cast<surface_node*>(this);
    if (kiv::is_pointer_event(e.type))
    {
        const auto r = stored_bounds;
        if (p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h)
            return self;
        return nullptr;
    }
    if (kiv::is_key_event(e.type))
    {
        const auto& under = stage_ptr->mouse_over_nodes();
        if (std::find(under.begin(), under.end(), this) != under.end())
            return self;
    }
    return nullptr;
}

} // namespace event_surface
