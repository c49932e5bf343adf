#pragma once
// Takes made ready for a recorder ahead of time, so that starting a take on
// the audio thread never allocates, never registers an object and never
// frees one: the main thread makes the clips (media room, registry entry),
// names the takes handed out, and releases the clips the recorder let go of.
#include "model/clip.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace Audio {

template <class ClipType>
class TakeSupply
{
public:
    /// Takes kept ready: one per recording slot, and one each to spare.
    static constexpr std::size_t readyTakes = 4;
    /// Clips the audio thread can hand back between two refills.
    static constexpr std::size_t retiredClips = 32;

    TakeSupply() = default;
    TakeSupply(const TakeSupply&) = delete;
    TakeSupply& operator=(const TakeSupply&) = delete;

    /// Main thread: releases what the audio thread retired, names the takes
    /// handed out since by their numbers, and tops the ready takes up with
    /// clips from `make` (a null clip stops the filling).
    template <class Make>
    void refill(Make&& make)
    {
        std::shared_ptr<Score::Clip> done;
        while (retired_.pop(done))
            done.reset();
        std::shared_ptr<ClipType> issued;
        while (issued_.pop(issued))
            issued->setName("Clip " + std::to_string(issued->take));
        while (ready_.size() < readyTakes)
        {
            std::shared_ptr<ClipType> clip = make();
            if (clip == nullptr || !ready_.push(std::move(clip)))
                return;
        }
    }

    /// Audio thread: a ready take numbered `number`, or null when none is ready.
    std::shared_ptr<ClipType> take(std::int32_t number)
    {
        std::shared_ptr<ClipType> clip;
        if (!ready_.pop(clip))
            return nullptr;
        clip->take = number;
        // A full naming queue leaves the take with its first name.
        (void)issued_.push(clip);
        return clip;
    }

    /// Audio thread: lets go of a clip without freeing it here. A clip that
    /// does not fit is released at once.
    void retire(std::shared_ptr<Score::Clip> clip)
    {
        if (clip != nullptr && !retired_.push(clip))
            clip.reset();
    }

    /// Ready takes at the moment.
    std::size_t ready() const noexcept { return ready_.size(); }

private:
    /// Fixed-size single-producer single-consumer queue.
    template <class T, std::size_t N>
    struct Ring
    {
        std::array<T, N> slots;
        std::atomic<std::size_t> head { 0 };
        std::atomic<std::size_t> tail { 0 };

        std::size_t size() const noexcept { return tail.load(std::memory_order_acquire) - head.load(std::memory_order_acquire); }
        bool push(T value)
        {
            const std::size_t t = tail.load(std::memory_order_relaxed);
            if (t - head.load(std::memory_order_acquire) >= N)
                return false;
            slots[t % N] = std::move(value);
            tail.store(t + 1, std::memory_order_release);
            return true;
        }
        bool pop(T& value)
        {
            const std::size_t h = head.load(std::memory_order_relaxed);
            if (h == tail.load(std::memory_order_acquire))
                return false;
            value = std::move(slots[h % N]);
            head.store(h + 1, std::memory_order_release);
            return true;
        }
    };

    Ring<std::shared_ptr<ClipType>, readyTakes> ready_;
    Ring<std::shared_ptr<Score::Clip>, retiredClips> retired_;
    Ring<std::shared_ptr<ClipType>, readyTakes * 2> issued_;
};

} // namespace Audio
