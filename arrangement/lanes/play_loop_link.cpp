#include "arrangement/lanes/play_loop_link.h"

#include "model/loop.h"

#include <algorithm>

namespace event_surface {

namespace {

bool is_record_loop(const Score::Region& region)
{
    return region.regionType() == Score::Region::RecordLoop;
}

} // namespace

std::optional<std::string> play_loop_link(const region_list_t& list, std::size_t index, Audio::Track::Type trackType)
{
    if (index >= list.size())
        return std::nullopt;
    if (trackType != Audio::Track::audio && trackType != Audio::Track::instrument && trackType != Audio::Track::midi)
        return std::nullopt;
    const auto* loop = dynamic_cast<const Score::Loop*>(list[index].get());
    if (loop == nullptr || loop->regionType() != Score::Region::PlayLoop || loop->imported())
        return std::nullopt;
    const auto before = list.begin() + static_cast<std::ptrdiff_t>(index);
    if (!loop->recordLoopName.empty()
        && std::any_of(list.begin(), before, [&](const auto& region) {
               return is_record_loop(*region) && region->name() == loop->recordLoopName;
           }))
        return std::nullopt;
    for (auto it = before; it != list.begin();)
    {
        --it;
        if (is_record_loop(**it))
            return (*it)->name();
    }
    return std::nullopt;
}

} // namespace event_surface
