#pragma once
// A share of a progress cell that one step of a longer job owns: the step
// reports how far it is, 0 to 1, and the cell moves across its share, from
// `from` to `from + share`. Lets a job of several files move one bar evenly
// while each file reports only its own progress.
#include <algorithm>
#include <atomic>

namespace Score {

struct ProgressShare
{
    /// Null: nobody watches, nothing is reported.
    std::atomic<double>* cell = nullptr;
    double from = 0.0;
    double share = 1.0;

    /// Any thread: the step is `fraction` done (clamped to 0 to 1).
    void report(double fraction) const noexcept
    {
        if (cell != nullptr)
            cell->store(from + share * std::clamp(fraction, 0.0, 1.0));
    }
};

} // namespace Score
