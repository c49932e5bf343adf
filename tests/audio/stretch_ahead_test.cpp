// A stretching loop player stretches its next block ahead, on a worker
// thread: the blocks sound sample for sample as when each block stretches
// its own frames, a change of speed or transposition is heard one block
// later, and a job runs exactly once, wherever it runs.
#include "audio/ahead_job.h"
#include "audio/rubberband_loop_player.h"
#include "audio/transport.h"
#include "model/stereo_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using Audio::AheadJob;
using Audio::RubberbandLoopPlayer;

constexpr int frames = 44100;
constexpr int block = 256;

float groove(int i)
{
    return 0.5f * std::sin(0.029f * static_cast<float>(i)) * (i % 5000 < 2000 ? 1.0f : 0.3f);
}

float counterpoint(int i)
{
    return 0.3f * std::sin(0.0113f * static_cast<float>(i));
}

/// What a player plays in a block: its speed and transposition, and whether
/// the player is set back to the take's start first (a jump).
struct Step
{
    double speed;
    int semitones;
    bool jump = false;
};

std::vector<float> play(RubberbandLoopPlayer& player, const std::shared_ptr<Audio::StereoBuffer>& take,
                        const std::vector<Step>& steps)
{
    std::vector<float> heard;
    juce::AudioBuffer<float> out(2, block);
    for (const Step& step : steps)
    {
        if (step.jump)
            player.set(take, Audio::Transport::defSampleRate.load(), { 0, frames }, 0, 500, true, true);
        player.processBlock(0, out, block, step.speed, step.semitones);
        for (int c = 0; c < 2; ++c)
            heard.insert(heard.end(), out.getReadPointer(c), out.getReadPointer(c) + block);
    }
    return heard;
}

std::shared_ptr<Audio::StereoBuffer> takeOf(Audio::StereoPool& pool, bool stereo)
{
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i)
    {
        left[static_cast<std::size_t>(i)] = groove(i);
        right[static_cast<std::size_t>(i)] = stereo ? counterpoint(i) : groove(i);
    }
    auto take = pool.newBuffer();
    take->append(left.data(), right.data(), frames);
    return take;
}

/// 300 blocks at `speed`, the first and the 150th after a jump.
std::vector<Step> steady(double speed, int semitones)
{
    std::vector<Step> steps(300, Step { speed, semitones });
    steps[0].jump = steps[150].jump = true;
    return steps;
}

TEST(StretchAhead, BlocksSoundAsWhenEachStretchesItsOwnFrames)
{
    Audio::StereoPool pool(8, 4);
    for (const bool stereo : { false, true })
        for (const Step ratios : { Step { 1.25, 0 }, Step { 0.8, 0 }, Step { 1.0, 3 }, Step { 1.1, -4 } })
        {
            SCOPED_TRACE(::testing::Message() << (stereo ? "stereo" : "mono") << " take at speed " << ratios.speed
                                              << ", " << ratios.semitones << " semitones");
            const auto take = takeOf(pool, stereo);
            RubberbandLoopPlayer ahead, inBlock(RubberbandLoopPlayer::defaultMaxBlock, false);
            const auto steps = steady(ratios.speed, ratios.semitones);
            const auto expected = play(inBlock, take, steps);
            const auto heard = play(ahead, take, steps);
            ASSERT_TRUE(ahead.stretched());
            float loudest = 0.0f;
            for (const float x : expected)
                loudest = std::max(loudest, std::abs(x));
            EXPECT_GT(loudest, 0.2f) << "the take must sound";
            EXPECT_TRUE(heard == expected);
        }
}

TEST(StretchAhead, AChangeOfSpeedOrTranspositionIsHeardOneBlockLater)
{
    Audio::StereoPool pool(8, 4);
    const auto take = takeOf(pool, true);
    auto steps = steady(1.2, 0);
    for (std::size_t b = 60; b < steps.size(); ++b)
        steps[b].speed = 0.9;
    for (std::size_t b = 200; b < steps.size(); ++b)
        steps[b].semitones = -2;
    // Played in their own blocks, the changes come one block later.
    auto later = steps;
    later[60].speed = 1.2;
    later[200].semitones = 0;

    RubberbandLoopPlayer ahead, inBlock(RubberbandLoopPlayer::defaultMaxBlock, false);
    EXPECT_TRUE(play(ahead, take, steps) == play(inBlock, take, later));
}

TEST(StretchAhead, AJobRunsOnceForEachPostWhereverItRuns)
{
    std::atomic<int> runs { 0 };
    std::atomic<bool> elsewhere { false };
    const auto here = std::this_thread::get_id();
    {
        AheadJob job([&] {
            if (std::this_thread::get_id() != here)
                elsewhere = true;
            ++runs;
        });
        job.join(); // nothing posted: nothing runs
        EXPECT_EQ(runs.load(), 0);
        for (int i = 0; i < 2000; ++i)
        {
            const bool posted = job.post();
            ASSERT_EQ(posted, AheadJob::workersRun());
            if (i % 2 == 0) // give the workers a moment to take it
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            job.join();
            ASSERT_EQ(runs.load(), posted ? i + 1 : 0);
        }
        if (AheadJob::workersRun())
            job.post(); // still posted when it goes: it runs before its end
    }
    if (!AheadJob::workersRun())
        GTEST_SKIP() << "this system grants no real-time worker threads: every job runs where it is joined";
    EXPECT_EQ(runs.load(), 2001);
    EXPECT_TRUE(elsewhere.load()) << "workers ran none of the jobs";
}

} // namespace
