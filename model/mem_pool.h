#pragma once
// A pool of fixed-size items over segments of preallocated storage that are
// never given back while the pool lives. Taking and returning items is
// lock-free and safe from any thread, the audio thread included; a pool grows
// by one segment as large as everything it holds, but never on a real-time
// thread (there, an exhausted pool answers null).
#include "model/realtime_thread.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include <sched.h>

namespace Utility {

template <class T, std::size_t ItemSize = sizeof(T)>
class MemPool
{
    static_assert(ItemSize >= sizeof(T));

public:
    /// A pool with one segment of `initialCount` free items.
    explicit MemPool(std::int32_t initialCount) { addSegment_(initialCount); }

    ~MemPool()
    {
        for (int i = 0, n = segmentCount_.load(); i < n; ++i)
            delete segments_[i].load();
    }

    MemPool(const MemPool&) = delete;
    MemPool& operator=(const MemPool&) = delete;

    /// Raw storage for one item (not constructed), or null when the pool is
    /// exhausted and may not grow here.
    void* take()
    {
        for (;;)
        {
            if (void* item = tryTake())
                return item;
            if (isRealtimeThread())
                return nullptr;
            growIfEmpty_();
        }
    }

    /// Raw storage for one item without ever growing; null when none is free.
    void* tryTake() noexcept
    {
        for (int i = 0, n = segmentCount_.load(std::memory_order_acquire); i < n; ++i)
            if (void* item = segments_[i].load(std::memory_order_acquire)->pop())
                return item;
        return nullptr;
    }

    /// Returns an item to the segment that holds it; an item of no segment is ignored.
    void give(void* item) noexcept
    {
        for (int i = 0, n = segmentCount_.load(std::memory_order_acquire); i < n; ++i)
        {
            Segment* segment = segments_[i].load(std::memory_order_acquire);
            if (segment->contains(item))
            {
                segment->push(item);
                return;
            }
        }
    }

    /// Grows by one segment when less than a third of the items are free; true when it grew.
    /// Never grows on a real-time thread.
    bool reserveMemory()
    {
        if (isRealtimeThread())
            return false;
        std::lock_guard lock(growMutex_);
        const auto total = totalCount();
        const float quotient = static_cast<float>(freeCount()) / static_cast<float>(total);
        if (static_cast<double>(quotient) >= 1.0 / 3.0)
            return false;
        addSegment_(total);
        return true;
    }

    std::int32_t freeCount() const noexcept
    {
        std::int32_t free = 0;
        for (int i = 0, n = segmentCount_.load(std::memory_order_acquire); i < n; ++i)
            free += segments_[i].load(std::memory_order_acquire)->freeItems.load(std::memory_order_relaxed);
        return free;
    }

    std::int32_t totalCount() const noexcept
    {
        std::int32_t total = 0;
        for (int i = 0, n = segmentCount_.load(std::memory_order_acquire); i < n; ++i)
            total += segments_[i].load(std::memory_order_acquire)->count;
        return total;
    }

    int segmentCount() const noexcept { return segmentCount_.load(std::memory_order_acquire); }

    /// Calls f(storage, bytes) for each segment's item storage.
    template <class F>
    void forEachSegment(F&& f) const
    {
        for (int i = 0, n = segmentCount_.load(std::memory_order_acquire); i < n; ++i)
        {
            const Segment* segment = segments_[i].load(std::memory_order_acquire);
            f(static_cast<const void*>(segment->storage), std::size_t(segment->count) * ItemSize);
        }
    }

private:
    // The head packs a change counter (high 32 bits) with the index of the
    // first free item plus one (low 32 bits, 0 for none); the counter changes
    // on every successful pop and push, so a stale head never matches (no ABA).
    // Links live beside the items, not inside them, so reading a link never
    // races with the owner of an item that was just taken.
    struct Segment
    {
        explicit Segment(std::int32_t n)
            : storage(static_cast<std::byte*>(::operator new(std::size_t(n) * ItemSize, alignment))),
              next(new std::atomic<std::uint32_t>[std::size_t(n)]), count(n)
        {
            for (std::int32_t k = 0; k < n; ++k)
                next[k].store(k + 1 < n ? std::uint32_t(k + 2) : 0u, std::memory_order_relaxed);
            freeItems.store(n, std::memory_order_relaxed);
            head.store(1, std::memory_order_release);
        }
        ~Segment() { ::operator delete(storage, alignment); }

        bool contains(const void* item) const noexcept
        {
            const auto* p = static_cast<const std::byte*>(item);
            return p >= storage && p < storage + std::size_t(count) * ItemSize;
        }

        void* pop() noexcept
        {
            std::uint64_t h = head.load(std::memory_order_acquire);
            for (;;)
            {
                const auto index1 = static_cast<std::uint32_t>(h);
                if (index1 == 0)
                    return nullptr;
                const std::uint32_t following = next[index1 - 1].load(std::memory_order_relaxed);
                const std::uint64_t replacement = ((h >> 32) + 1) << 32 | following;
                if (head.compare_exchange_weak(h, replacement, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
                {
                    freeItems.fetch_sub(1, std::memory_order_relaxed);
                    return storage + std::size_t(index1 - 1) * ItemSize;
                }
            }
        }

        void push(void* item) noexcept
        {
            const auto index = static_cast<std::uint32_t>((static_cast<std::byte*>(item) - storage) / ItemSize);
            std::uint64_t h = head.load(std::memory_order_acquire);
            for (int attempts = 0;; )
            {
                next[index].store(static_cast<std::uint32_t>(h), std::memory_order_relaxed);
                const std::uint64_t replacement = ((h >> 32) + 1) << 32 | (index + 1);
                if (head.compare_exchange_weak(h, replacement, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
                {
                    freeItems.fetch_add(1, std::memory_order_relaxed);
                    return;
                }
                if (attempts < 1000)
                    ++attempts;
                else
                {
                    attempts = 0;
                    sched_yield();
                }
            }
        }

        static constexpr std::align_val_t alignment { 64 };
        std::atomic<std::uint64_t> head { 0 };
        std::byte* storage;
        std::unique_ptr<std::atomic<std::uint32_t>[]> next;
        std::int32_t count;
        std::atomic<std::int32_t> freeItems { 0 };
    };

    void growIfEmpty_()
    {
        std::lock_guard lock(growMutex_);
        if (freeCount() == 0)
            addSegment_(totalCount());
    }

    // Called with growMutex_ held, or from the constructor. Segment slots
    // never move, so concurrent walkers stay valid while the pool grows.
    void addSegment_(std::int32_t n)
    {
        const int index = segmentCount_.load(std::memory_order_relaxed);
        if (index == maxSegments || n <= 0)
            throw std::bad_alloc();
        segments_[index].store(new Segment(n), std::memory_order_release);
        segmentCount_.store(index + 1, std::memory_order_release);
    }

    // Each segment doubles the pool, so this many can never be reached.
    static constexpr int maxSegments = 31;
    std::array<std::atomic<Segment*>, maxSegments> segments_ {};
    std::atomic<int> segmentCount_ { 0 };
    std::mutex growMutex_;
};

} // namespace Utility
