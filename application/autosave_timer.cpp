#include "application/autosave_timer.h"

namespace Application {

AutosaveTimer::AutosaveTimer(std::function<bool()> stopped, std::function<void()> autosave,
                             std::chrono::milliseconds period)
    : stopped_(std::move(stopped)), autosave_(std::move(autosave)), period_(period)
{
}

void AutosaveTimer::start()
{
    // The first look waits a period too: the song's view autosaves as it
    // builds the lanes, and a song just made has nothing more to keep.
    timer_ = ns::async_repeating(period_, [this] { fire(); });
}

void AutosaveTimer::fire()
{
    if (!stopped_() || (last_ && now() - *last_ < spacing))
        return;
    autosave_();
}

} // namespace Application
