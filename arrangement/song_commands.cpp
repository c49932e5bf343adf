// The Song menu's Fill time and Lock commands, the global loop toggle and
// the lock of a lane's loops. The edit, loop and zoom commands have files of
// their own (edit_commands, loop_commands, view_commands).
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/fill_time.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "audio/transport.h"
#include "model/loop.h"
#include "model/region.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_impl.h"

#include <algorithm>

namespace event_surface {

namespace {

region_list_t regions_of(Audio::Track& track)
{
    Score::RegionSequence::Locker locker(track.regions);
    return locker.elements();
}

/// Clones of the lane's regions, so that an undo puts back what was there.
region_list_t clones_of(const region_list_t& regions)
{
    region_list_t copies;
    copies.reserve(regions.size());
    for (const auto& region : regions)
        if (auto copy = region->clone())
            copies.push_back(std::move(copy));
    return copies;
}

/// Records a change of one lane's regions as an undo step; the change is made already.
void record_lane_change(arrangement_view& view, const std::string& label, const Audio::Track& track,
                        region_list_t before, region_list_t after)
{
    const auto restore = [weak = view.weak_from_this(), id = track.id()](const region_list_t& regions) {
        auto held = weak.lock();
        auto* v = dynamic_cast<arrangement_view*>(held.get());
        if (v == nullptr)
            return;
        for (auto* t : v->surface().lane_tracks())
            if (t->id() == id)
                t->restore_regions(clones_of(regions));
    };
    view.stage_ptr->perform_undo_action(
        label, [restore, after = std::move(after)] { restore(after); },
        [restore, before = std::move(before)] { restore(before); }, false);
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
    const int lane = caret_or_pointer_lane(view, arg);
    double beat = surface.caret_beat();
    if (arg != -2 && !surface.keyboard_navigation)
        beat = surface.global_transform().map_inverse(view.stage_ptr->impl->last_pointer_position).x;
    auto& track = surface.lanes()[std::size_t(lane)]->track;
    auto& song = view.document();
    const auto before = regions_of(track);
    const auto snapshot = clones_of(before);
    if (const auto filled = fill_after(before, beat, { song.startBeats.load(), song.endBeats.load() },
                                       track.trackType(), &track.regions))
        track.restore_regions(filled->regions);
    // The step is recorded even when nothing was filled.
    record_lane_change(view, "Fill time", track, snapshot, clones_of(regions_of(track)));
}

void lock_regions(arrangement_view& view, int arg)
{
    auto& surface = view.surface();
    if (surface.lanes().empty())
        return;
    surface.lanes()[std::size_t(caret_or_pointer_lane(view, arg))]->toggle_lock();
}

void show_primary_plugin_ui(arrangement_view&, int) {}

void toggle_global_loop(arrangement_view& view, int)
{
    auto& transport = *view.document().transport;
    auto& song = view.document();
    if (transport.cycleEnabled.load())
    {
        transport.cycleEnabled.store(false);
        return;
    }
    // Nothing selected: the whole song. The audio thread reads the span only while enabled.
    transport.cycleStart.store(song.startBeats.load());
    transport.cycleEnd.store(song.endBeats.load());
    transport.cycleEnabled.store(true);
}

} // namespace commands

} // namespace event_surface
