#include "arrangement/loop_locking.h"

#include "model/loop.h"

#include <algorithm>

namespace event_surface {

namespace {

Score::Loop* record_loop(const std::shared_ptr<Score::Region>& region)
{
    auto* loop = dynamic_cast<Score::Loop*>(region.get());
    return loop != nullptr && loop->regionType() == Score::Region::RecordLoop ? loop : nullptr;
}

} // namespace

bool lock_selected_record_loops(const region_list_t& selected)
{
    const bool lock = std::any_of(selected.begin(), selected.end(), [](const auto& region) {
        const auto* loop = record_loop(region);
        return loop != nullptr && !loop->locked.load();
    });
    for (const auto& region : selected)
        if (auto* loop = record_loop(region))
            loop->locked.exchange(lock);
    return lock;
}

} // namespace event_surface
