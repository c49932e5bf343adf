#pragma once
// What the calling thread allocates, frees and locks while it runs some
// blocks of the device callback, or of a part of it, as the audio device's
// thread would.
#include "tests/support/realtime_probe.h"

#include <functional>
#include <string>

namespace vyr::test {

struct callback_tally
{
    std::uint64_t allocations = 0;
    std::uint64_t frees = 0;
    /// Mutex locks that may wait.
    std::uint64_t locks = 0;
    /// Where the first allocation, free or lock happened, for a failure message.
    std::string where;
};

inline callback_tally tally_of(const std::function<void()>& blocks)
{
    namespace probe = realtime_probe;
    auto& self = probe::thread::current();
    (void)self.take();
    {
        const probe::watching watched(self);
        blocks();
    }
    const probe::tally seen = self.take();
    const auto& first = seen.firstAllocation ? seen.firstAllocation : seen.firstFree;
    std::string where = first ? probe::describe(first.stack) : std::string();
    if (where.empty() && !seen.lockUses.empty())
        where = probe::describe(seen.lockUses.front().stack);
    return { seen.allocations, seen.frees, seen.locks, where };
}

} // namespace vyr::test
