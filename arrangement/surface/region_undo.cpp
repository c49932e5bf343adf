#include "arrangement/surface/region_undo.h"

#include "audio/track.h"

namespace event_surface {

region_list_t snap_track_regions(Audio::Track& track)
{
    region_list_t shown;
    {
        Score::RegionSequence::Locker locker(track.regions);
        shown = locker.elements();
    }
    // The copies are made outside the lock: the audio thread waits on it while it plays.
    return copy_regions(shown);
}

} // namespace event_surface
