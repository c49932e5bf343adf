#pragma once
// Putting an imported loop on its lane's track: the song's end grows to hold
// it (within the song-length limit), whatever lies under it is cut, it gets a
// name unique on the lane, and the track's region list takes the result.
// Main thread.
#include <memory>

namespace Score {
class Region;
}

namespace event_surface {

class surface_node;
class track_node;

/// False when too little of the loop lies within the song to place it.
bool place_imported_loop(surface_node& surface, track_node& lane, const std::shared_ptr<Score::Region>& loop);

} // namespace event_surface
