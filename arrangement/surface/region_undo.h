#pragma once
// The unit of region undo: the regions of a few lanes, copied before or after
// an edit, named by their tracks. An edit snapshots the lanes it may change
// before and after it and records one undo step that puts back the one or the
// other. Tracks are named by id, not address: a step whose track has been
// deleted skips it, and never reaches a track created later in its place; a
// track that Save As gave a new id still answers to the one the step holds.
#include "arrangement/lanes/region_splice.h"
#include "audio/track.h"
#include "model/object.h"

#include <cstddef>
#include <functional>
#include <type_traits>
#include <vector>

namespace event_surface {

/// The regions of some lanes: for entry i, the id of the lane's track and deep
/// copies of its regions in lane order. Copying a snapshot shares the copies.
struct sequence_snapshot_t
{
    std::vector<Application::uuid> tracks;
    std::vector<region_list_t> regions;
};

/// Deep copies of the track's regions in lane order, belonging to no track.
/// Main thread.
region_list_t snap_track_regions(Audio::Track& track);

namespace details {
template <class T>
decltype(auto) lane_of(T&& item)
{
    using plain = std::remove_cvref_t<T>;
    if constexpr (std::is_pointer_v<plain>)
        return *item;
    else if constexpr (requires { item.get(); })
        return item.get();
    else
        return std::forward<T>(item);
}
} // namespace details

/// One entry per lane of the range, in its order. A lane is anything with a
/// `track` (an Audio::Track&) and `snap_regions()`; the range may hold lanes,
/// pointers to them or reference wrappers. Main thread.
template <class LaneRange>
sequence_snapshot_t snap_tracks(LaneRange&& lanes)
{
    sequence_snapshot_t snapshot;
    for (auto&& item : lanes)
    {
        auto& lane = details::lane_of(item);
        snapshot.tracks.push_back(lane.track.id());
        snapshot.regions.push_back(lane.snap_regions());
    }
    return snapshot;
}

/// Puts the snapshot back: each entry onto the first of `lanes` (pointers to
/// lanes with `track` and `restore_regions`) that shows the same track; an
/// entry whose track has no lane any more is skipped. The lanes take the
/// snapshot's own region objects. Returns how many entries were restored.
/// Main thread.
template <class Lanes>
std::size_t restore_snapshot(const sequence_snapshot_t& snapshot, Lanes&& lanes)
{
    std::size_t restored = 0;
    const std::size_t count = std::min(snapshot.tracks.size(), snapshot.regions.size());
    for (std::size_t i = 0; i < count; ++i)
        for (auto&& item : lanes)
        {
            auto& lane = details::lane_of(item);
            if (lane.track.known_as(snapshot.tracks[i]))
            {
                lane.restore_regions(snapshot.regions[i]);
                ++restored;
                break;
            }
        }
    return restored;
}

} // namespace event_surface
