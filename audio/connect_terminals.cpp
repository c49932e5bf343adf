#include "audio/connect_terminals.h"

#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/track.h"

namespace Audio {

Cable* connect_terminals(Mixer& mixer, Terminal* source, Terminal* destination, std::string sourceName,
                         std::string destinationName)
{
    if (source != nullptr && destination != nullptr)
    {
        const Connectable* from = source->owner();
        auto* to = dynamic_cast<Channel*>(destination->owner());
        Track* track = to != nullptr ? to->track.load() : nullptr;
        if (from != nullptr && from->type() == Application::ObjectType::patchbay && track != nullptr
            && track->trackType() == Track::audio && !track->manualName)
        {
            const std::string name = display_name(*source);
            track->setName(name);
            to->setName(name);
        }
    }
    return mixer.connect(source, destination, std::move(sourceName), std::move(destinationName));
}

} // namespace Audio
