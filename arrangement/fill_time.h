#pragma once
// Filling the empty time after a region of a lane: a play loop or automation
// region grows to the next region (or the song's end); after a record loop a
// new play loop "PL" that plays it is laid into the gap.
#include "arrangement/lanes/region_placement.h"

#include <optional>

namespace event_surface {

/// The name of the play loop laid after a record loop, before the lane makes it unique.
inline constexpr const char* fill_loop_name = "PL";

/// Fills the time after the last region of `list` that begins before `beat`,
/// up to the next region or the end of `song`: the lane's new list with the
/// grown region or the new play loop (owned by `sequence`, the lane's track's
/// region list, placed through place_region) at the returned index. None when
/// there is nothing to fill: no region begins before `beat`, or the region
/// already reaches the next region or the song's end. Main thread.
std::optional<placement_t> fill_after(const region_list_t& list, double beat, const qv::interval<double>& song,
                                      Audio::Track::Type trackType, Score::RegionSequence* sequence);

} // namespace event_surface
