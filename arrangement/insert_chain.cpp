// The three changes of a track's insert chain that the paste, the track
// panel and the lanes make: none records an undo step or autosaves; the
// track's panel shows the new chain.
#include "application/document.h"
#include "arrangement/arrangement_view.h"
#include "audio/channel.h"
#include "audio/insert.h"

#include <stdexcept>

namespace event_surface {

void arrangement_view::erase_insert(Audio::Track& track, int slot)
{
    Audio::Channel* channel = track.channel();
    if (channel == nullptr || slot < 0 || static_cast<std::size_t>(slot) >= channel->inserts.size())
        return;
    channel->erase_insert(&channel->inserts[static_cast<std::size_t>(slot)]);
    refresh_panel(track);
}

void arrangement_view::insert_insert(Audio::Track& track, int slot, int plugin)
{
    Audio::Channel* channel = track.channel();
    if (channel == nullptr)
        return;
    channel->emplace_insert(slot, std::make_unique<Audio::Insert>(channel, plugin, document_->engine));
    refresh_panel(track);
}

void arrangement_view::append_insert(Audio::Track& track, int plugin)
{
    if (Audio::Channel* channel = track.channel())
        insert_insert(track, static_cast<int>(channel->inserts.size()), plugin);
}

} // namespace event_surface
