#pragma once
// A span of time, begin and end, in beats where the model uses it.

namespace qv {

template <class T>
struct interval
{
    T begin {};
    T end {};

    T length() const noexcept { return end - begin; }
    friend bool operator==(const interval&, const interval&) = default;
};

} // namespace qv
