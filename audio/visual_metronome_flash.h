#pragma once
// The stage's metronome flash, raised by the transport processor on the audio
// thread at every beat while the visual metronome is on, and taken by the
// frame loop, which then starts (or restarts) the flash overlay. A flag, so
// that the audio thread never calls into the interface.
#include <atomic>

namespace Audio {

class VisualMetronomeFlash
{
public:
    /// Any thread, never blocks or allocates.
    static void raise() noexcept { pending_.store(true, std::memory_order_release); }
    /// Main thread, once per frame: true when a flash was raised since the last call.
    static bool take() noexcept { return pending_.exchange(false, std::memory_order_acq_rel); }

private:
    inline static std::atomic<bool> pending_ { false };
};

} // namespace Audio
