#include "application/autosave_timer.h"

#include "platform/dispatch.h"

namespace Application {

AutosaveTimer::AutosaveTimer(std::function<bool()> stopped, std::function<void()> autosave)
    : stopped_(std::move(stopped)), autosave_(std::move(autosave))
{
}

AutosaveTimer::~AutosaveTimer()
{
    stop();
}

void AutosaveTimer::start()
{
    alive_ = std::make_shared<AutosaveTimer*>(this);
    std::weak_ptr<AutosaveTimer*> alive = alive_;
    ns::async_queue(ns::main_queue(), [alive] {
        if (const auto timer = alive.lock())
            (*timer)->fire();
    });
    timer_ = ns::async_repeating(interval, [this] { fire(); });
}

void AutosaveTimer::stop() noexcept
{
    timer_ = {};
    alive_.reset();
}

void AutosaveTimer::fire()
{
    if (!stopped_() || (last_ && now() - *last_ < spacing))
        return;
    autosave_();
}

} // namespace Application
