// The lane's undoable toggles of its track: solo, power and the lock of its
// record loops. Each records one step whose actions act only while the lane
// is still on its surface, and ends in the select mode.
#include "arrangement/lanes/track_node.h"

#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_power.h"
#include "arrangement/lanes/track_toggles.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"
#include "ui_toolkit/stage.h"

#include <algorithm>

namespace event_surface {

namespace {

/// The lane, while it is still one of its surface's lanes.
track_node* listed_lane(const std::weak_ptr<kiv::node>& weak)
{
    auto held = weak.lock();
    auto* lane = dynamic_cast<track_node*>(held.get());
    auto* surface = lane != nullptr ? dynamic_cast<surface_node*>(lane->parent) : nullptr;
    if (surface == nullptr)
        return nullptr;
    const auto& lanes = surface->lanes();
    return std::find(lanes.begin(), lanes.end(), lane) != lanes.end() ? lane : nullptr;
}

} // namespace

void track_node::toggle_solo()
{
    const std::weak_ptr<kiv::node> self = weak_from_this();
    // Every entry of the solo list toggles its lane: the undo is the same toggle once more.
    const auto flip = [self] {
        track_node* lane = listed_lane(self);
        if (lane == nullptr)
            return;
        auto& surface = lane->surface();
        auto* view = surface.view();
        if (view == nullptr)
            return;
        view->solo.toggle(lane->track, view->document());
    };
    stage_ptr->perform_undo_action(solo_toggle_label(track.solo.load(), track.name()), flip, flip, true);
    surface().edit_mode(surface_node::select);
}

void track_node::toggle_power()
{
    const bool was_on = read_track_power(track).on;
    const std::weak_ptr<kiv::node> self = weak_from_this();
    const auto power = [self](bool on) {
        if (track_node* lane = listed_lane(self))
            (void)set_track_power(lane->track, on);
    };
    stage_ptr->perform_undo_action(power_toggle_label(was_on, track.name()), [power, was_on] { power(!was_on); },
                                   [power, was_on] { power(was_on); }, true);
    surface().edit_mode(surface_node::select);
}

void track_node::toggle_lock()
{
    const bool all_locked = all_record_loops_locked(track);
    const std::weak_ptr<kiv::node> self = weak_from_this();
    const auto lock = [self](bool locked) {
        if (track_node* lane = listed_lane(self))
            set_record_loops_locked(lane->track, locked);
    };
    stage_ptr->perform_undo_action(lock_toggle_label(all_locked, track.name()), [lock, all_locked] { lock(!all_locked); },
                                   [lock, all_locked] { lock(all_locked); }, true);
    surface().edit_mode(surface_node::select);
}

} // namespace event_surface
