#include "arrangement/lanes/region_splice.h"

#include "model/region.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace event_surface {

namespace {

std::shared_ptr<Score::Region> copy_of(const Score::Region& region)
{
    auto copy = region.clone();
    // Leaving a region out would lose it from the lane without a word.
    if (!copy)
        throw std::logic_error("A region of the lane cannot be copied");
    return copy;
}

bool long_enough(const Score::Region& piece)
{
    const auto span = piece.time();
    return std::abs(span.end - span.begin) >= min_piece_length;
}

} // namespace

region_list_t copy_regions(const region_list_t& list)
{
    region_list_t copies;
    copies.reserve(list.size());
    for (const auto& region : list)
        copies.push_back(copy_of(*region));
    return copies;
}

region_list_t regions_until_splice(const region_list_t& list, double t)
{
    region_list_t pieces;
    for (const auto& region : list)
    {
        const auto span = region->time();
        if (!(span.begin < t))
            break;
        auto copy = copy_of(*region);
        if (span.end > t)
            copy->splice_right(t - span.begin);
        copy->time({ span.begin, std::min(span.end, t) });
        if (long_enough(*copy))
            pieces.push_back(std::move(copy));
    }
    return pieces;
}

region_list_t regions_from_splice(const region_list_t& list, double t, bool shift)
{
    const auto first = std::find_if(list.begin(), list.end(), [&](const auto& region) { return region->time().end > t; });
    region_list_t pieces;
    for (auto it = first; it != list.end(); ++it)
    {
        const auto span = (*it)->time();
        auto copy = copy_of(**it);
        const double begin = std::max(t, span.begin);
        copy->time({ begin, span.end });
        if (shift)
            copy->splice_left(begin - span.begin);
        if (long_enough(*copy))
            pieces.push_back(std::move(copy));
    }
    return pieces;
}

} // namespace event_surface
