#pragma once
// Putting a region on a lane and removing a span of time from it, as new
// region lists: a lane snapshots its regions, calls these and installs the
// list they return. Nothing here records undo or touches the lane itself.
#include "arrangement/lanes/region_splice.h"
#include "audio/track.h"
#include "model/interval.h"

#include <cstddef>
#include <optional>

namespace event_surface {

/// A lane's new region list and the position in it of the region placed or changed.
struct placement_t
{
    region_list_t regions;
    std::size_t index = 0;
};

/// Makes room for `region` on a lane whose regions are `list`: it is first
/// kept within `song` (the song's span after the lane tried to grow the song
/// to the region's end), then whatever lies under it is cut or removed, it
/// takes a name no other region of the lane bears (through setName, so its
/// owner's naming rule applies too) and, when it is a play loop on an audio,
/// instrument or midi track, the name of the record loop it shall play.
/// The region goes into the list as the same object, every other region as a
/// new copy. None when less than the minimum piece length of the region lies
/// within the song, and the lane is to stay as it is. Main thread.
std::optional<placement_t> place_region(const region_list_t& list, const std::shared_ptr<Score::Region>& region,
                                        Audio::Track::Type trackType, const qv::interval<double>& song);

/// The lane's regions with `span` left empty: regions within it removed, those
/// reaching into it cut at its edges, all the others copied unchanged. Main thread.
region_list_t erase_time(const region_list_t& list, qv::interval<double> span);

} // namespace event_surface
