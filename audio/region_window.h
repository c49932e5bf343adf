#pragma once
// How far a block's edges may move along the song while a search of a track's
// region list keeps its answer. Such a search only asks, region by region,
// whether the region ends before the block begins and whether it begins at or
// before the block's end (or the end plus a reach): while every region gives
// the same answers, the search finds the same regions. Audio thread; plain
// values, nothing allocates.
#include <limits>

namespace Audio {

struct RegionWindow
{
    static constexpr double infinity = std::numeric_limits<double>::infinity();

    /// The block's begin may lie in (beginAbove, beginUpTo].
    double beginAbove = infinity;
    double beginUpTo = -infinity;
    /// The block's end may lie in [endFrom, endBelow).
    double endFrom = infinity;
    double endBelow = -infinity;
    /// The end plus the reach may lie in [reachFrom, reachBelow).
    double reachFrom = infinity;
    double reachBelow = -infinity;

    /// The window around the block [begin, end] and its reach, over regions
    /// whose span() returns an interval with begin and end. The empty window
    /// (the default) holds no block.
    template <class Regions>
    static RegionWindow around(const Regions& regions, double begin, double end, double reach)
    {
        RegionWindow w { -infinity, infinity, -infinity, infinity, -infinity, infinity };
        for (const auto& region : regions)
        {
            const auto span = region->time();
            // A NaN edge answers no the same way at every position.
            if (span.end < begin)
                w.beginAbove = span.end > w.beginAbove ? span.end : w.beginAbove;
            else if (span.end >= begin)
                w.beginUpTo = span.end < w.beginUpTo ? span.end : w.beginUpTo;
            narrow(span.begin, end, w.endFrom, w.endBelow);
            narrow(span.begin, reach, w.reachFrom, w.reachBelow);
        }
        return w;
    }

    bool holds(double begin, double end, double reach) const noexcept
    {
        return beginAbove < begin && begin <= beginUpTo && endFrom <= end && end < endBelow && reachFrom <= reach
            && reach < reachBelow;
    }

private:
    /// A region beginning at `start` keeps its answer to "start <= edge" while the edge stays in [from, below).
    static void narrow(double start, double edge, double& from, double& below) noexcept
    {
        if (start <= edge)
            from = start > from ? start : from;
        else if (start > edge)
            below = start < below ? start : below;
    }
};

} // namespace Audio
