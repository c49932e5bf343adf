#pragma once
// What the calling thread allocates and frees while it runs some blocks of
// the device callback, as the audio device's thread would.
#include "tests/support/realtime_probe.h"

#include <functional>
#include <string>

namespace vyr::test {

struct callback_tally
{
    std::uint64_t allocations = 0;
    std::uint64_t frees = 0;
    /// Where the first allocation or free happened, for a failure message.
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
    return { seen.allocations, seen.frees, first ? probe::describe(first.stack) : std::string() };
}

} // namespace vyr::test
