#include "base/repeating_timer.h"

#include <juce_events/juce_events.h>

namespace ns {

class TimerImpl final : public juce::Timer
{
public:
    explicit TimerImpl(std::function<void()> f) : f_(std::move(f)) {}
    ~TimerImpl() override { stopTimer(); }
    void timerCallback() override { f_(); }

private:
    std::function<void()> f_;
};

scoped_repeating_timer::scoped_repeating_timer() noexcept = default;
scoped_repeating_timer::scoped_repeating_timer(std::unique_ptr<TimerImpl> timer) noexcept : timer_(std::move(timer)) {}
scoped_repeating_timer::scoped_repeating_timer(scoped_repeating_timer&&) noexcept = default;
scoped_repeating_timer& scoped_repeating_timer::operator=(scoped_repeating_timer&&) noexcept = default;
scoped_repeating_timer::~scoped_repeating_timer() = default;

scoped_repeating_timer async_repeating(const std::chrono::milliseconds& period, std::function<void()> f)
{
    auto timer = std::make_unique<TimerImpl>(std::move(f));
    timer->startTimer(static_cast<int>(period.count()));
    return scoped_repeating_timer(std::move(timer));
}

} // namespace ns
