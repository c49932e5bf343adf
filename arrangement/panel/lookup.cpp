#include "arrangement/panel/lookup.h"

#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "arrangement/lanes/track_node.h"
#include "arrangement/surface/surface_node.h"
#include "audio/track.h"

#include <mutex>

namespace event_surface {

track_node* lane_of_track(arrangement_view* view, const Application::uuid& track_id)
{
    if (view == nullptr)
        return nullptr;
    for (auto* lane : view->surface().lanes())
        if (lane->track.known_as(track_id))
            return lane;
    return nullptr;
}

Audio::Track* track_of(arrangement_view& view, const Application::uuid& track_id)
{
    auto& tracks = view.document().tracks;
    const std::lock_guard lock(tracks.mutex);
    for (auto& t : tracks)
        if (t->id() == track_id)
            return t.get();
    return nullptr;
}

} // namespace event_surface
