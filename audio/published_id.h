#pragma once
// An object id that the main thread may change while the audio thread reads
// it: Save As gives every object of the song a fresh id while audio runs.
#include <boost/uuid/uuid.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace Audio {

/// A sequence-counted copy of an id: the writer never waits, and a reader
/// that overlaps a write reads again, so it never sees half of each id.
class published_id
{
public:
    /// Main thread.
    void publish(const boost::uuids::uuid& id) noexcept
    {
        std::array<std::uint64_t, 2> words {};
        std::memcpy(words.data(), id.data, sizeof words);
        const auto version = version_.load(std::memory_order_relaxed);
        version_.store(version + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        words_[0].store(words[0], std::memory_order_relaxed);
        words_[1].store(words[1], std::memory_order_relaxed);
        version_.store(version + 2, std::memory_order_release);
    }

    /// Any thread; never blocks (a write takes a few stores).
    boost::uuids::uuid read() const noexcept
    {
        std::array<std::uint64_t, 2> words {};
        for (;;)
        {
            const auto before = version_.load(std::memory_order_acquire);
            words[0] = words_[0].load(std::memory_order_relaxed);
            words[1] = words_[1].load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if ((before & 1u) == 0 && version_.load(std::memory_order_relaxed) == before)
                break;
        }
        boost::uuids::uuid id {};
        std::memcpy(id.data, words.data(), sizeof words);
        return id;
    }

private:
    std::atomic<std::uint32_t> version_ { 0 };
    std::array<std::atomic<std::uint64_t>, 2> words_ {};
};

static_assert(sizeof(boost::uuids::uuid) == 2 * sizeof(std::uint64_t));

} // namespace Audio
