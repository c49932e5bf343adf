// Stretchers built ahead on the worker threads while a song opens.
#include "audio/stretcher_reserve.h"

#include <gtest/gtest.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <set>
#include <thread>

namespace {

using Audio::StretcherReserve;

/// Whether a player's stretchers are there, one and two channels wide, and
/// take a chunk of silence as the players feed them.
bool works(const Audio::LoopStretchers& stretchers)
{
    if (stretchers.mono == nullptr || stretchers.stereo == nullptr)
        return false;
    float left[64] {}, right[64] {};
    const float* const channels[2] = { left, right };
    stretchers.mono->process(channels, 64, false);
    stretchers.stereo->process(channels, 64, false);
    return stretchers.mono->getChannelCount() == 1 && stretchers.stereo->getChannelCount() == 2
        && stretchers.mono->available() >= 0 && stretchers.stereo->available() >= 0;
}

TEST(StretcherReserve, HandsOutWhatItBuiltThenBuildsMoreAndFreesWhatNobodyTook)
{
    std::set<const RubberBand::RubberBandStretcher*> seen;
    std::vector<Audio::LoopStretchers> taken;
    {
        const StretcherReserve reserve(3);
        EXPECT_EQ(reserve.left(), 3u);
        for (int i = 0; i < 5; ++i) // two more than reserved
        {
            EXPECT_EQ(reserve.left(), static_cast<std::size_t>(std::max(0, 3 - i)));
            taken.push_back(StretcherReserve::take());
            ASSERT_TRUE(works(taken.back()));
            seen.insert(taken.back().stereo.get());
        }
    }
    EXPECT_EQ(seen.size(), 5u);
    {
        const StretcherReserve unused(4); // its stretchers go with it
    }
    EXPECT_TRUE(works(StretcherReserve::take())); // no reserve: built at once
}

TEST(StretcherReserve, AnInnerReserveAndOtherThreadsLeaveTheOuterOneAlone)
{
    const StretcherReserve outer(2);
    {
        const StretcherReserve inner(5);
        EXPECT_EQ(inner.left(), 0u);
        EXPECT_TRUE(works(StretcherReserve::take()));
    }
    EXPECT_EQ(outer.left(), 1u);
    Audio::LoopStretchers elsewhere;
    std::thread([&] { elsewhere = StretcherReserve::take(); }).join();
    EXPECT_TRUE(works(elsewhere));
    EXPECT_EQ(outer.left(), 1u);
    EXPECT_TRUE(works(StretcherReserve::take()));
    EXPECT_EQ(outer.left(), 0u);
}

} // namespace
