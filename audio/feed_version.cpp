#include "audio/feed_version.h"

#include <atomic>

namespace Audio {

namespace {

std::atomic<std::uint64_t> version { 0 };

} // namespace

void feeds_changed() noexcept
{
    version.fetch_add(1, std::memory_order_release);
}

std::uint64_t feeds_version() noexcept
{
    return version.load(std::memory_order_acquire);
}

} // namespace Audio
