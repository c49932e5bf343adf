// Stretchers built ahead on the worker threads while a song opens.
#include "audio/stretcher_reserve.h"

#include <gtest/gtest.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

using Audio::StretcherReserve;

/// Whether the stretcher takes a chunk of stereo silence as the players feed it.
bool works(RubberBand::RubberBandStretcher& stretcher)
{
    float left[64] {}, right[64] {};
    const float* const channels[2] = { left, right };
    stretcher.process(channels, 64, false);
    return stretcher.getChannelCount() == 2 && stretcher.available() >= 0;
}

TEST(StretcherReserve, HandsOutWhatItBuiltThenBuildsMoreAndFreesWhatNobodyTook)
{
    std::set<const RubberBand::RubberBandStretcher*> seen;
    std::vector<std::unique_ptr<RubberBand::RubberBandStretcher>> taken;
    {
        const StretcherReserve reserve(3);
        EXPECT_EQ(reserve.left(), 3u);
        for (int i = 0; i < 5; ++i) // two more than reserved
        {
            EXPECT_EQ(reserve.left(), static_cast<std::size_t>(std::max(0, 3 - i)));
            taken.push_back(StretcherReserve::take());
            ASSERT_NE(taken.back(), nullptr);
            EXPECT_TRUE(works(*taken.back()));
            seen.insert(taken.back().get());
        }
    }
    EXPECT_EQ(seen.size(), 5u);
    {
        const StretcherReserve unused(4); // its stretchers go with it
    }
    EXPECT_NE(StretcherReserve::take(), nullptr); // no reserve: built at once
}

TEST(StretcherReserve, AnInnerReserveAndOtherThreadsLeaveTheOuterOneAlone)
{
    const StretcherReserve outer(2);
    {
        const StretcherReserve inner(5);
        EXPECT_EQ(inner.left(), 0u);
        EXPECT_NE(StretcherReserve::take(), nullptr);
    }
    EXPECT_EQ(outer.left(), 1u);
    std::unique_ptr<RubberBand::RubberBandStretcher> elsewhere;
    std::thread([&] { elsewhere = StretcherReserve::take(); }).join();
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_TRUE(works(*elsewhere));
    EXPECT_EQ(outer.left(), 1u);
    EXPECT_NE(StretcherReserve::take(), nullptr);
    EXPECT_EQ(outer.left(), 0u);
}

} // namespace
