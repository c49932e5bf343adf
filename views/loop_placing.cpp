#include "views/loop_placing.h"

#include "application/document.h"
#include "arrangement/region_placement.h"
#include "arrangement/surface_node.h"
#include "arrangement/track_node.h"
#include "audio/track.h"
#include "audio/transport.h"
#include "model/region.h"
#include "model/tempo.h"

#include <algorithm>

namespace event_surface {

namespace {

/// The longest song, in seconds.
constexpr double longest_song_seconds = 17999;

} // namespace

bool place_imported_loop(surface_node& surface, track_node& lane, const std::shared_ptr<Score::Region>& loop)
{
    Application::Document& song = surface.document;
    const double bpm = song.transport != nullptr ? Score::sanitize_tempo(song.transport->bpm.load()) : Score::defaultTempo;
    const double limit = song.startBeats.load() + longest_song_seconds * bpm / 60.0;
    const double end = loop->time().end;
    if (end > song.endBeats.load())
        song.endBeats.store(std::min(end, std::max(limit, song.endBeats.load())));
    region_list_t current;
    {
        Score::RegionSequence::Locker locker(lane.track.regions);
        current = locker.elements();
    }
    const auto placed = place_region(current, loop, lane.track.trackType(), { song.startBeats.load(), song.endBeats.load() });
    if (!placed)
        return false;
    lane.track.restore_regions(placed->regions);
    return true;
}

} // namespace event_surface
