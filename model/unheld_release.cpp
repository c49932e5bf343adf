#include "model/unheld_release.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Utility {

namespace {

// Never taken by the audio thread.
std::mutex keptLock;
std::vector<std::shared_ptr<const void>> kept;

} // namespace

void release_when_unheld(std::shared_ptr<const void> object)
{
    // Out of the model, an object gains no new holders: one that has no
    // other now never will.
    if (object == nullptr || object.use_count() == 1)
        return;
    const std::lock_guard lock(keptLock);
    kept.push_back(std::move(object));
}

void release_unheld()
{
    std::vector<std::shared_ptr<const void>> unheld;
    {
        const std::lock_guard lock(keptLock);
        if (kept.empty())
            return;
        const auto gone = std::stable_partition(kept.begin(), kept.end(), [](const auto& object) { return object.use_count() > 1; });
        unheld.assign(std::make_move_iterator(gone), std::make_move_iterator(kept.end()));
        kept.erase(gone, kept.end());
    }
    // Released here, after the lock: a release may free a whole region's takes.
}

std::size_t kept_until_unheld()
{
    const std::lock_guard lock(keptLock);
    return kept.size();
}

} // namespace Utility
