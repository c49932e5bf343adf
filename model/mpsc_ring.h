#pragma once
// A bounded ring of commands with many producers and one consumer, lock-free
// on both sides. A producer reserves a slot by compare-and-swap on the
// reservation counter and publishes it through the slot's own sequence
// number; the consumer takes slots strictly in reservation order and stops at
// the first one not yet published, so commands are seen in the order they
// were reserved. Nobody ever waits: a producer that finds the ring full is
// told so and its command is not queued; an unread slot is never overwritten.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace Utility {

template <class T, std::size_t Capacity>
class MpscRing
{
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "capacity must be a power of two");
    static_assert(std::is_nothrow_move_assignable_v<T>);

public:
    static constexpr std::size_t capacity = Capacity;

    MpscRing() noexcept
    {
        for (std::size_t i = 0; i < Capacity; ++i)
            slots_[i].sequence.store(static_cast<std::int64_t>(i), std::memory_order_relaxed);
    }

    MpscRing(const MpscRing&) = delete;
    MpscRing& operator=(const MpscRing&) = delete;

    /// Any thread, the audio thread included: queues the value; false when the
    /// ring is full (the value is then dropped). Never blocks or allocates.
    [[nodiscard]] bool push(T value) noexcept
    {
        std::int64_t position = reserveCounter_.load(std::memory_order_relaxed);
        Slot* slot = nullptr;
        for (;;)
        {
            slot = &slots_[static_cast<std::size_t>(position) & mask];
            const std::int64_t sequence = slot->sequence.load(std::memory_order_acquire);
            const std::int64_t lag = sequence - position;
            if (lag == 0)
            {
                if (reserveCounter_.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (lag < 0)
                return false; // the slot still holds a command the consumer has not read
            else
                position = reserveCounter_.load(std::memory_order_relaxed);
        }
        slot->value = std::move(value);
        slot->sequence.store(position + 1, std::memory_order_release);
        return true;
    }

    /// Consumer thread only: hands every command reserved before the call and
    /// already published to `consume`, in reservation order, and returns how
    /// many. A command reserved but not yet published stops the drain; it and
    /// those after it come at the next call. Never blocks or allocates.
    template <class F>
    std::size_t drain(F&& consume)
    {
        const std::int64_t end = reserveCounter_.load(std::memory_order_acquire);
        std::size_t taken = 0;
        while (readCounter_ < end)
        {
            Slot& slot = slots_[static_cast<std::size_t>(readCounter_) & mask];
            if (slot.sequence.load(std::memory_order_acquire) != readCounter_ + 1)
                break;
            consume(slot.value);
            slot.sequence.store(readCounter_ + static_cast<std::int64_t>(Capacity), std::memory_order_release);
            ++readCounter_;
            ++taken;
        }
        return taken;
    }

    /// Consumer thread only: whether no command was reserved since the last drain.
    bool empty() const noexcept { return reserveCounter_.load(std::memory_order_acquire) == readCounter_; }

private:
    static constexpr std::size_t mask = Capacity - 1;

    struct alignas(64) Slot
    {
        std::atomic<std::int64_t> sequence { 0 };
        T value {};
    };

    std::array<Slot, Capacity> slots_;
    // Producers and the consumer each keep their counter on a line of its own.
    alignas(64) std::atomic<std::int64_t> reserveCounter_ { 0 };
    alignas(64) std::int64_t readCounter_ = 0;
};

} // namespace Utility
