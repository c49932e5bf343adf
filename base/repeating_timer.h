#pragma once
// A callable run every N ms on the main thread, through the audio library's
// message-thread timer, for as long as its scoped handle lives.
#include <chrono>
#include <functional>
#include <memory>

namespace ns {

class TimerImpl;

/// Owns one repeating timer; destroying it stops the timer for good.
class scoped_repeating_timer
{
public:
    scoped_repeating_timer() noexcept;
    explicit scoped_repeating_timer(std::unique_ptr<TimerImpl> timer) noexcept;
    scoped_repeating_timer(scoped_repeating_timer&&) noexcept;
    scoped_repeating_timer& operator=(scoped_repeating_timer&&) noexcept;
    ~scoped_repeating_timer();

    explicit operator bool() const noexcept { return timer_ != nullptr; }

private:
    std::unique_ptr<TimerImpl> timer_;
};

/// Calls f every period on the main thread until the returned handle is destroyed.
/// Main thread only.
scoped_repeating_timer async_repeating(const std::chrono::milliseconds& period, std::function<void()> f);

} // namespace ns
