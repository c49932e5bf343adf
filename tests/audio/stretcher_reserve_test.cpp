// Stretchers built ahead on the worker threads while a song opens.
#include "audio/stretcher_reserve.h"

#include <gtest/gtest.h>
#include <rubberband/RubberBandStretcher.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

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

TEST(StretcherReserve, AStretcherPlaysEveryRatioItIsBuiltForWithoutGrowingItsBuffers)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' allocators keep no count of the C library's";
#else
    const auto stretchers = StretcherReserve::build();
    auto& stretcher = *stretchers.stereo;
    std::vector<float> left(512), right(512), out(8192);
    for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = right[i] = 0.4f * std::sin(0.05f * static_cast<float>(i));
    const auto play = [&](double timeRatio) {
        // What the audio thread does to a player's stretcher when it sets its ratio.
        stretcher.reset();
        stretcher.setTimeRatio(timeRatio);
        for (int chunk = 0; chunk < 100; ++chunk)
        {
            const float* const in[2] = { left.data(), right.data() };
            stretcher.process(in, left.size(), false);
            float* const o[2] = { out.data(), out.data() + 4096 };
            while (stretcher.available() > 0)
                stretcher.retrieve(o, std::min<std::size_t>(static_cast<std::size_t>(stretcher.available()), 4096));
        }
    };
    play(1.0);
    const auto before = mallinfo2().uordblks;
    for (const double timeRatio : { 1.3, 2.0, 230.0 / 60.0, StretcherReserve::longestTimeRatio, 60.0 / 230.0,
                                    StretcherReserve::shortestTimeRatio })
        play(timeRatio);
    // The library's own few bookkeeping bytes aside, nothing was allocated.
    EXPECT_LT(mallinfo2().uordblks, before + 64 * 1024);
#endif
}

} // namespace

