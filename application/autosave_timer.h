#pragma once
// When a song autosaves by itself: a timer on the main loop looks every ten
// seconds and autosaves while the transport is stopped, once a minute has
// passed since the last autosave of any origin.
#include "base/repeating_timer.h"

#include <chrono>
#include <functional>
#include <optional>

namespace Application {

class AutosaveTimer
{
public:
    using clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds interval { 10000 };
    static constexpr std::chrono::seconds spacing { 60 };

    /// `stopped` tells whether the transport is stopped; `autosave` writes
    /// the autosave. The timer looks every `period` once started.
    AutosaveTimer(std::function<bool()> stopped, std::function<void()> autosave,
                  std::chrono::milliseconds period = interval);
    AutosaveTimer(const AutosaveTimer&) = delete;
    AutosaveTimer& operator=(const AutosaveTimer&) = delete;

    /// Starts looking, every period. Main thread.
    void start();
    /// Stops for good; no look starts after it returns. Main thread.
    void stop() noexcept { timer_ = {}; }
    /// One look: autosaves when the transport is stopped and the spacing has
    /// passed since the last autosave. Main thread.
    void fire();
    /// Notes an autosave made now; the next timed one waits the whole spacing.
    void autosaved() { last_ = now(); }

    /// The clock the spacing is measured on; tests put their own.
    std::function<clock::time_point()> now = [] { return clock::now(); };

private:
    std::function<bool()> stopped_;
    std::function<void()> autosave_;
    std::chrono::milliseconds period_;
    // None until the first autosave: the first look after construction
    // autosaves, however short the clock's time since its zero point.
    std::optional<clock::time_point> last_;
    ns::scoped_repeating_timer timer_;
};

} // namespace Application
