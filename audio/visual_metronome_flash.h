#pragma once
// The beat flash of a song that has no window to flash: the transport
// processor raises it on the audio thread at every beat while the visual
// metronome is on and the song lies outside the application (an offline
// render) or the application has no stage yet; a song of the application
// flashes the stage itself. A flag, so that the audio thread never waits.
#include <atomic>

namespace Audio {

class VisualMetronomeFlash
{
public:
    /// Any thread, never blocks or allocates.
    static void raise() noexcept { pending_.store(true, std::memory_order_release); }
    /// Any thread: true when a flash was raised since the last call.
    static bool take() noexcept { return pending_.exchange(false, std::memory_order_acq_rel); }

private:
    inline static std::atomic<bool> pending_ { false };
};

} // namespace Audio
