#include "arrangement/surface/region_rows.h"

#include "model/automation_region.h"
#include "model/clip.h"
#include "model/loop.h"

#include <algorithm>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>

namespace event_surface {
namespace {

/// The toggle value of a command destination.
constexpr double toggle_value = -42.0;
/// Below this area a selection counts as empty.
constexpr double min_selection_area = 1e-5;

std::shared_ptr<Score::Region> owner_less_clone(const Score::Region& region)
{
    auto copy = region.clone();
    if (!copy)
        throw std::logic_error("a region of the selection cannot be copied");
    return copy;
}

bool is_automation(content_kind kind) noexcept
{
    return kind == content_kind::command || kind == content_kind::control;
}

std::shared_ptr<Score::Region> plain_region(const Score::Region& source, Score::Region::Type type)
{
    return Score::Region::make_region(nullptr, source.time(), type, {}, 0.0, true, false, true, 0);
}

std::shared_ptr<Score::Region> automation_copy(const Score::Automation::Region& source)
{
    auto made = plain_region(source, source.regionType());
    auto& target = dynamic_cast<Score::Automation::Region&>(*made);
    target.destinations(source.destinations());
    target.curve(source.curve());
    target.revertDestOnExit.exchange(source.revertDestOnExit.load());
    target.triggerTime.exchange(source.triggerTime.load());
    return made;
}

std::shared_ptr<Score::Region> loop_settings_copy(const Score::Loop& source, Score::Region::Type type,
                                                  std::string recordLoopName)
{
    return Score::Region::make_region(nullptr, source.time(), type, std::move(recordLoopName), source.play_offset(),
                                      source.playLooped.load(), source.locked.load(), source.tempoAdjust.load(),
                                      source.pitchChgSemis.load());
}

const Score::Loop* as_loop(const std::shared_ptr<Score::Region>& region)
{
    return dynamic_cast<const Score::Loop*>(region.get());
}

bool is_loop_lane(Audio::Track::Type type) noexcept
{
    return type != Audio::Track::command && type != Audio::Track::control;
}

} // namespace

std::pair<std::size_t, std::size_t> regions_during(const region_list_t& list, double a, double b)
{
    const auto first = std::partition_point(list.begin(), list.end(),
                                            [a](const auto& region) { return !(region->time().end > a); });
    const auto last = std::partition_point(list.begin(), list.end(),
                                           [b](const auto& region) { return region->time().begin < b; });
    const auto from = static_cast<std::size_t>(first - list.begin());
    return { from, std::max(from, static_cast<std::size_t>(last - list.begin())) };
}

region_rows_t copy_items(const std::vector<lane_region_t>& items)
{
    if (items.empty())
        return {};
    double left = std::numeric_limits<double>::infinity(), right = -left;
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    for (const auto& item : items)
    {
        const auto span = item.region->time();
        left = std::min(left, span.begin);
        right = std::max(right, span.end);
        top = std::min(top, item.lane);
        bottom = std::max(bottom, item.lane + 1);
    }
    if (!((right - left) * (bottom - top) > min_selection_area))
        return {};
    region_rows_t rows(static_cast<std::size_t>(bottom - top));
    for (const auto& item : items)
    {
        auto copy = owner_less_clone(*item.region);
        const auto span = item.region->time();
        copy->time({ span.begin - left, span.end - left });
        rows[static_cast<std::size_t>(item.lane - top)].push_back(std::move(copy));
    }
    for (auto& row : rows)
        std::stable_sort(row.begin(), row.end(),
                         [](const auto& a, const auto& b) { return a->time().begin < b->time().begin; });
    return rows;
}

region_rows_t copy_span(const std::vector<region_list_t>& lanes, qv::interval<double> span)
{
    const double t0 = std::min(span.begin, span.end), t1 = std::max(span.begin, span.end);
    region_rows_t rows;
    rows.reserve(lanes.size());
    for (const auto& lane : lanes)
    {
        region_list_t row;
        const auto [first, last] = regions_during(lane, t0, t1);
        for (auto i = first; i < last; ++i)
        {
            auto copy = owner_less_clone(*lane[i]);
            auto [b, e] = copy->time();
            if (b < t0)
            {
                copy->splice_left(t0 - b);
                b = t0;
            }
            if (e > t1)
            {
                copy->splice_right(t1 - b);
                e = t1;
            }
            copy->time({ b - t0, e - t0 });
            row.push_back(std::move(copy));
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

double rows_length(const region_rows_t& rows)
{
    double length = 0;
    for (const auto& row : rows)
        length = std::max(length, row.empty() ? 0.0 : row.back()->time().end);
    return length;
}

content_kind lane_kind(Audio::Track::Type type) noexcept
{
    switch (type)
    {
    case Audio::Track::instrument:
    case Audio::Track::midi:
        return content_kind::midi;
    case Audio::Track::command:
        return content_kind::command;
    case Audio::Track::control:
        return content_kind::control;
    default:
        return content_kind::audio;
    }
}

content_kind region_kind(const Score::Region& region)
{
    if (const auto* loop = dynamic_cast<const Score::Loop*>(&region))
    {
        auto clip = loop->current_take();
        if (!clip)
            clip = loop->panic_take();
        return clip && clip->clip_type() == 1 ? content_kind::midi : content_kind::audio;
    }
    if (const auto* automation = dynamic_cast<const Score::Automation::Region*>(&region))
    {
        if (automation->triggerTime.load() != 0)
            return content_kind::command;
        const auto destinations = automation->destinations();
        return !destinations.empty() && destinations.front().value == toggle_value ? content_kind::command
                                                                                   : content_kind::control;
    }
    return content_kind::audio;
}

std::shared_ptr<Score::Region> pasted_region(const Score::Region& copy, content_kind lane, bool special)
{
    const content_kind carried = region_kind(copy);
    std::shared_ptr<Score::Region> made;
    if (carried == lane)
        made = owner_less_clone(copy);
    else if (is_automation(lane) && is_automation(carried))
        made = automation_copy(dynamic_cast<const Score::Automation::Region&>(copy));
    else if (is_automation(lane))
        made = plain_region(copy, static_cast<Score::Region::Type>(copy.regionType() + 2));
    else if (is_automation(carried))
        made = plain_region(copy, static_cast<Score::Region::Type>(copy.regionType() - 2));
    else
    {
        const auto& loop = dynamic_cast<const Score::Loop&>(copy);
        made = loop_settings_copy(loop, loop.regionType(), loop.recordLoopName);
        made->setName(std::string(loop.name()));
    }

    if (special && made->regionType() == Score::Region::RecordLoop)
        if (const auto* record = dynamic_cast<const Score::Loop*>(made.get()))
        {
            // A new play loop in its place: it has no takes, and plays the record loop it was copied from.
            auto play = loop_settings_copy(*record, Score::Region::PlayLoop, std::string(record->name()));
            play->setName("PL");
            made = std::move(play);
        }
    return made;
}

std::vector<std::size_t> orphaned_play_loops(const region_list_t& list, double from, Audio::Track::Type type)
{
    std::vector<std::size_t> orphans;
    if (!is_loop_lane(type))
        return orphans;
    const auto first = regions_during(list, from, std::numeric_limits<double>::infinity()).first;
    for (auto i = first; i < list.size(); ++i)
    {
        const auto* loop = as_loop(list[i]);
        if (!loop || loop->regionType() != Score::Region::PlayLoop || loop->imported())
            continue;
        const double begin = loop->time().begin;
        bool fed = false;
        for (std::size_t k = 0; k < i && list[k]->time().begin < begin; ++k)
            fed = fed || list[k]->name() == loop->recordLoopName;
        if (!fed)
            orphans.push_back(i);
    }
    return orphans;
}

std::vector<std::size_t> unfed_play_loops(const region_list_t& list, Audio::Track::Type type)
{
    std::vector<std::size_t> unfed;
    if (!is_loop_lane(type))
        return unfed;
    std::set<std::string> record_loops;
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const auto* loop = as_loop(list[i]);
        if (!loop)
            continue;
        if (loop->regionType() == Score::Region::RecordLoop)
            record_loops.insert(std::string(loop->name()));
        else if (loop->regionType() == Score::Region::PlayLoop && !loop->imported() &&
                 !record_loops.contains(loop->recordLoopName))
            unfed.push_back(i);
    }
    return unfed;
}

} // namespace event_surface
