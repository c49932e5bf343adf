#pragma once
// The frame loop's two small pieces of arithmetic: which refreshes ask for a
// frame while the frame-rate limit is on, and the running frame-rate estimate.
#include <chrono>

namespace kiv::gpu::opengl {

/// Fed once per display refresh (frame clock tick); says whether to draw a frame.
/// With the limit on, every second refresh is dropped.
class frame_request_filter
{
public:
    bool should_request(bool fps_limited) noexcept
    {
        if (fps_limited && skip_)
        {
            skip_ = false;
            return false;
        }
        skip_ = true;
        return true;
    }

private:
    bool skip_ = false;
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
