#pragma once
// Timed events and the ordered sequence a MIDI clip holds: by time, and for
// equal times by message order.
#include <algorithm>
#include <vector>

namespace Score {

template <class Message, class Time>
struct Event
{
    Time time {};
    Message message {};

    friend bool operator<(const Event& a, const Event& b) noexcept
    {
        if (a.time != b.time)
            return a.time < b.time;
        return a.message < b.message;
    }
    friend bool operator==(const Event& a, const Event& b) noexcept { return a.time == b.time && a.message == b.message; }
};

template <class E>
class Sequence : public std::vector<E>
{
public:
    using std::vector<E>::vector;

    /// Puts the event before the first one that is not less than it, so an
    /// event equal to one already there goes in front of it.
    void insert(E event)
    {
        const auto at = std::lower_bound(this->begin(), this->end(), event);
        std::vector<E>::insert(at, std::move(event));
    }
};

} // namespace Score
