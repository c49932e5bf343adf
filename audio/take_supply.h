#pragma once
// Takes made ready for a recorder ahead of time, so that starting a take on
// the audio thread never allocates, never registers an object and never
// frees one: the main thread makes the clips (buffer, thumbnails, registry
// entry) and later releases the ones the recorder let go of.
#include "model/audio_clip.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>

namespace Score { class ClipRegistry; }

namespace Audio {

class TakeSupply
{
public:
    /// Takes kept ready: one per recording slot, and one each to spare.
    static constexpr std::size_t readyTakes = 4;
    /// Clips the audio thread can hand back between two collections.
    static constexpr std::size_t retiredClips = 32;

    TakeSupply() = default;
    TakeSupply(const TakeSupply&) = delete;
    TakeSupply& operator=(const TakeSupply&) = delete;
    ~TakeSupply();

    /// Main thread: tops the ready takes up with clips of `registry` whose
    /// thumbnails have room for `frames` frames, and releases what the audio
    /// thread retired. Names the takes handed out since by their take numbers.
    void refill(const Score::ClipRegistry& registry, std::int64_t frames);

    /// Audio thread: a ready take for take number `take` at `tempo` and the
    /// engine's rate, or null when none is ready.
    std::shared_ptr<Clip> take(std::int32_t take, double tempo);
    /// Audio thread: lets go of a clip without freeing it here. A clip that
    /// does not fit is released at once.
    void retire(std::shared_ptr<Score::Clip> clip);

    /// Ready takes at the moment (for tests and the interface).
    std::size_t ready() const noexcept { return readyTail_.load() - readyHead_.load(); }

private:
    /// Fixed-size single-producer single-consumer queue.
    template <class T, std::size_t N>
    struct Ring
    {
        std::array<T, N> slots;
        std::atomic<std::size_t> head { 0 };
        std::atomic<std::size_t> tail { 0 };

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

    std::array<std::shared_ptr<Clip>, readyTakes> ready_;
    std::atomic<std::size_t> readyHead_ { 0 };
    std::atomic<std::size_t> readyTail_ { 0 };
    Ring<std::shared_ptr<Score::Clip>, retiredClips> retired_;
    /// Handed out, to be named on the main thread.
    Ring<std::shared_ptr<Clip>, readyTakes * 2> issued_;
};

} // namespace Audio
