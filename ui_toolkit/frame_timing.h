#pragma once
// The frame loop's two small pieces of arithmetic: which refreshes ask for a
// frame while the frame-rate limit is on, and the running frame-rate estimate.
#include <chrono>
#include <cstdint>

namespace kiv::gpu::opengl {

/// Fed once per display refresh (frame clock tick); says whether to draw a frame.
/// With the limit on, every second refresh is dropped: on a steady display
/// exactly one in two asks. A refresh that comes late (a busy machine delays
/// the clock's ticks or skips one) asks as soon as the frame it stands for is
/// due, so the window keeps half the display's rate where the toggling
/// one-in-two would lose a frame with every lost tick.
class frame_request_filter
{
public:
    /// `now` is the refresh's time and `refresh` the display's refresh
    /// interval, in microseconds of one steady clock.
    bool should_request(bool fps_limited, std::int64_t now, std::int64_t refresh) noexcept
    {
        if (!fps_limited)
            return true;
        if (refresh <= 0)
            refresh = fallback_refresh_us;
        // A frame every two refreshes; one due within half a refresh goes now.
        const std::int64_t period = 2 * refresh, slack = refresh / 2;
        if (started_ && now < due_ - slack)
            return false;
        // Frames keep to their schedule; after a stall longer than a frame the
        // schedule starts again from now, with no burst of frames to catch up.
        due_ = (!started_ || due_ + period < now) ? now + period : due_ + period;
        started_ = true;
        return true;
    }

    /// Where the display says nothing of its rate: 60 Hz.
    static constexpr std::int64_t fallback_refresh_us = 16667;

private:
    bool started_ = false;
    std::int64_t due_ = 0;
};

/// The estimate after a frame `elapsed` after the previous one: an exponential
/// average of 1000 / t with weight 0.04, t in whole milliseconds; frames less than
/// 1 ms apart leave it unchanged.
inline double next_fps_estimate(double fps, std::chrono::steady_clock::duration elapsed) noexcept
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
    if (ms < 1)
        return fps;
    return 0.96 * fps + 40.0 / double(ms);
}

} // namespace kiv::gpu::opengl
