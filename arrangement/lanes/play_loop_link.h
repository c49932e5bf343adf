#pragma once
// Which record loop a play loop placed on a lane plays: the one it names when
// that stands before it, otherwise the nearest record loop before it.
#include "arrangement/lanes/region_splice.h"
#include "audio/track.h"

#include <cstddef>
#include <optional>
#include <string>

namespace event_surface {

/// The record-loop name to give the region at `index` of a lane's new list,
/// or none when its recordLoopName stays as it is: always none unless the
/// track is an audio, instrument or midi track and the region a play loop
/// without a take of its own; none when a record loop of the name it already
/// bears stands before it, or when no record loop stands before it. Main thread.
std::optional<std::string> play_loop_link(const region_list_t& list, std::size_t index, Audio::Track::Type trackType);

} // namespace event_surface
