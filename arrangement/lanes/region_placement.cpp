#include "arrangement/lanes/region_placement.h"

#include "arrangement/lanes/play_loop_link.h"
#include "arrangement/lanes/unique_region_name.h"
#include "model/loop.h"

#include <algorithm>
#include <utility>

namespace event_surface {

namespace {

qv::interval<double> ordered(qv::interval<double> span)
{
    // Cutting at a begin after the end would leave overlapping pieces.
    if (span.end < span.begin)
        std::swap(span.begin, span.end);
    return span;
}

/// Cuts the region to the song as any other cut does; false when the cut
/// leaves too little of it (a region within the song is kept whatever its length).
bool keep_within(Score::Region& region, const qv::interval<double>& song)
{
    const auto span = ordered(region.time());
    const double begin = std::clamp(span.begin, song.begin, std::max(song.begin, song.end));
    const double end = std::clamp(span.end, begin, std::max(begin, song.end));
    const bool cut = begin != span.begin || end != span.end;
    if (cut && end - begin < min_piece_length)
        return false;
    if (end != span.end)
        region.splice_right(end - span.begin);
    region.time({ begin, end });
    region.splice_left(begin - span.begin);
    return true;
}

} // namespace

std::optional<placement_t> place_region(const region_list_t& list, const std::shared_ptr<Score::Region>& region,
                                        Audio::Track::Type trackType, const qv::interval<double>& song)
{
    if (!keep_within(*region, ordered(song)))
        return std::nullopt;
    const auto span = region->time();
    placement_t placed { regions_until_splice(list, span.begin), 0 };
    placed.index = placed.regions.size();
    auto right = regions_from_splice(list, span.end, true);
    region_list_t others = placed.regions;
    others.insert(others.end(), right.begin(), right.end());

    region->setName(find_unique_name(others, region->name()));

    placed.regions.push_back(region);
    placed.regions.insert(placed.regions.end(), std::make_move_iterator(right.begin()),
                          std::make_move_iterator(right.end()));
    // The region is not on the lane yet, so the audio thread cannot be reading the name.
    if (auto name = play_loop_link(placed.regions, placed.index, trackType))
        static_cast<Score::Loop&>(*region).recordLoopName = std::move(*name);
    return placed;
}

region_list_t erase_time(const region_list_t& list, qv::interval<double> span)
{
    span = ordered(span);
    auto regions = regions_until_splice(list, span.begin);
    auto right = regions_from_splice(list, span.end, true);
    regions.insert(regions.end(), std::make_move_iterator(right.begin()), std::make_move_iterator(right.end()));
    return regions;
}

} // namespace event_surface
