// The window of play positions over which a search of a region list keeps
// its answer: it must hold exactly while every region stays on its side of
// the block's begin, end and reach.
#include "audio/region_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

struct span
{
    double begin, end;
};

struct region
{
    span s;
    span time() const { return s; }
};

using regions = std::vector<std::unique_ptr<region>>;

regions make(std::initializer_list<span> spans)
{
    regions list;
    for (const auto& s : spans)
        list.push_back(std::make_unique<region>(region { s }));
    return list;
}

/// Every region's answers for the block at `begin`.
std::vector<bool> answers(const regions& list, double begin, double length, double reach)
{
    std::vector<bool> result;
    for (const auto& r : list)
    {
        result.push_back(r->s.end < begin);
        result.push_back(r->s.begin <= begin + length);
        result.push_back(r->s.begin <= begin + length + reach);
    }
    return result;
}

} // namespace

TEST(RegionWindow, HoldsExactlyWhileEveryRegionKeepsItsAnswers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double length = 0.25, reach = 0.0625;
    struct scene
    {
        const char* what;
        regions list;
    };
    scene scenes[] = {
        { "no regions", make({}) },
        { "one region", make({ { 1.0, 3.0 } }) },
        { "adjacent regions", make({ { 0.0, 2.0 }, { 2.0, 4.0 }, { 4.0, 6.0 } }) },
        { "overlapping regions", make({ { 0.0, 3.0 }, { 1.0, 2.0 }, { 2.5, 5.0 } }) },
        { "a region with NaN edges", make({ { 1.0, 2.0 }, { nan, nan }, { 3.0, 4.0 } }) },
    };
    // Every edge, just either side of it and with the block's end and reach on it.
    std::vector<double> probes;
    for (double x = -1.0; x <= 7.0; x += 0.125)
        for (const double d : { 0.0, -1e-9, 1e-9, -length, -length - reach })
            probes.push_back(x + d);
    for (const auto& [what, list] : scenes)
        for (const double at : { -0.5, 0.0, 1.0, 1.9, 2.0, 2.5, 3.9, 6.5 })
        {
            const auto window = Audio::RegionWindow::around(list, at, at + length, at + length + reach);
            EXPECT_TRUE(window.holds(at, at + length, at + length + reach)) << what << " at " << at;
            const auto expected = answers(list, at, length, reach);
            for (const double b : probes)
                EXPECT_EQ(window.holds(b, b + length, b + length + reach), answers(list, b, length, reach) == expected)
                    << what << ": window made at " << at << ", block at " << b;
        }
    EXPECT_FALSE(Audio::RegionWindow {}.holds(0.0, 0.25, 0.3)) << "the empty window holds nothing";
    const auto none = make({});
    EXPECT_FALSE(Audio::RegionWindow::around(none, 0.0, 0.25, 0.3).holds(nan, nan, nan));
}
