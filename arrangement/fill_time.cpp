#include "arrangement/fill_time.h"

#include "model/loop.h"

#include <algorithm>

namespace event_surface {

namespace {

std::shared_ptr<Score::Loop> fill_loop(Score::RegionSequence* sequence, const qv::interval<double>& gap,
                                       const std::string& recordLoopName)
{
    return std::make_shared<Score::Loop>(Application::Object::genRandomId(), fill_loop_name, sequence, gap,
                                         Score::Region::PlayLoop, recordLoopName, 0.0, true, false, true, 0);
}

} // namespace

std::optional<placement_t> fill_after(const region_list_t& list, double beat, const qv::interval<double>& song,
                                      Audio::Track::Type trackType, Score::RegionSequence* sequence)
{
    const auto after = std::partition_point(list.begin(), list.end(),
                                            [&](const auto& region) { return region->time().begin < beat; });
    if (after == list.begin())
        return std::nullopt;
    const auto found = std::prev(after);
    const auto span = (*found)->time();
    const auto next = std::find_if(found + 1, list.end(), [&](const auto& region) {
        const auto other = region->time();
        return other.end > span.end && other.begin < song.end;
    });
    const double fillEnd = next != list.end() ? (*next)->time().begin : song.end;
    // A region reaching past the song's end or the next region has no gap after it.
    if (!(fillEnd > span.end))
        return std::nullopt;

    if ((*found)->regionType() == Score::Region::RecordLoop)
        return place_region(list, fill_loop(sequence, { span.end, fillEnd }, (*found)->name()), trackType, song);

    placement_t filled { copy_regions(list), static_cast<std::size_t>(found - list.begin()) };
    filled.regions[filled.index]->time({ span.begin, fillEnd });
    return filled;
}

} // namespace event_surface
