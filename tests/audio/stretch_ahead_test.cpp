// A stretching loop player stretches its next block ahead, on a worker
// thread: the blocks sound sample for sample as when each block stretches
// its own frames, a change of speed or transposition is heard one block
// later, and a job runs exactly once, wherever it runs.
#include "audio/ahead_job.h"
#include "audio/rubberband_loop_player.h"
#include "audio/transport.h"
#include "model/stereo_pool.h"
#include "tests/support/audio_track_song.h"
#include "tests/support/realtime_probe.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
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
    player.provideStretchers();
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

namespace probe = vyr::test::realtime_probe;

TEST(StretchAhead, PostingWakesNobodyAndAWorkerFindsTheJob)
{
    if (!AheadJob::workersRun())
        GTEST_SKIP() << "this system grants no real-time worker threads";
    std::atomic<bool> done { false };
    std::atomic<std::thread::id> ranOn {};
    AheadJob job([&] {
        ranOn = std::this_thread::get_id();
        done = true;
    });
    auto& self = probe::thread::current();
    for (int round = 0; round < 5; ++round)
    {
        done = false;
        // Long enough for every worker to have gone to sleep.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        (void)self.take();
        {
            const probe::watching watch(self);
            ASSERT_TRUE(job.post());
        }
        const auto seen = self.take();
        EXPECT_EQ(seen.syscalls, 0u) << "posting made a system call:\n" << probe::describe(seen.firstSyscall.stack);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!done && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        EXPECT_TRUE(done.load()) << "no worker took the job";
        EXPECT_NE(ranOn.load(), std::this_thread::get_id());
        job.join();
    }
}

TEST(StretchAhead, AJoinSpinsThroughTheWorkLeftWithoutASystemCall)
{
    if (!AheadJob::workersRun())
        GTEST_SKIP() << "this system grants no real-time worker threads";
    constexpr auto work = std::chrono::milliseconds(20);
    std::atomic<bool> started { false }, finished { false };
    AheadJob job([&] {
        started = true;
        const auto until = std::chrono::steady_clock::now() + work;
        while (std::chrono::steady_clock::now() < until)
        {
        }
        finished = true;
    });
    auto& self = probe::thread::current();
    ASSERT_TRUE(job.post());
    while (!started)
        std::this_thread::yield();
    (void)self.take();
    const auto before = std::chrono::steady_clock::now();
    {
        const probe::watching watch(self);
        job.join();
    }
    const auto waited = std::chrono::steady_clock::now() - before;
    const auto seen = self.take();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(seen.syscalls, 0u) << "the join slept in the kernel:\n" << probe::describe(seen.firstSyscall.stack);
    // Loose: a loaded machine may hold the joiner off its core for a while;
    // a join that slept on a timeout or waited for another job would be far later.
    EXPECT_LT(waited, work + std::chrono::milliseconds(100)) << "no longer than the work left";
}

/// The real-time priorities of the stretch-ahead workers.
std::vector<int> workerPriorities()
{
    std::vector<int> priorities;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (const dirent* entry = readdir(tasks))
        {
            const int tid = std::atoi(entry->d_name);
            std::string name;
            std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> name;
            sched_param param {};
            if (tid > 0 && name == "vyr:ahead" && sched_getparam(tid, &param) == 0)
                priorities.push_back(param.sched_priority);
        }
        closedir(tasks);
    }
    return priorities;
}

TEST(StretchAhead, AStoppedSongsReadyPlayersHandNothingOn)
{
    if (!AheadJob::workersRun())
        GTEST_SKIP() << "this system grants no real-time worker threads";
    vyr::test::audio_track_song s(48000.0, 256);
    // A stretched loop under the play head, where playing would start.
    auto loop = s.loop(0.0, 8.0, Score::Region::RecordLoop, true);
    loop->performance(s.take(48000.0, 100.0, Audio::Clip::recordedPad, 120000, [](int i) { return std::sin(0.01f * i); }));
    // While it stands, the spare player gets ready a little each block.
    s.run_blocks(200);
    const auto before = AheadJob::posted();
    s.run_blocks(50);
    EXPECT_EQ(AheadJob::posted(), before) << "once ready, a standing player has no work to post";
}

TEST(StretchAhead, WorkersRiseToTheAudioThreadsPriority)
{
    if (!AheadJob::workersRun())
        GTEST_SKIP() << "this system grants no real-time worker threads";
    const auto followFrom = [](int policy, int priority) {
        bool set = true;
        std::thread([&] {
            sched_param param {};
            param.sched_priority = priority;
            set = policy == SCHED_OTHER || pthread_setschedparam(pthread_self(), policy, &param) == 0;
            if (set)
                AheadJob::followThisThread();
        }).join();
        // The workers take it between jobs and naps.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return set;
    };
    if (!followFrom(SCHED_FIFO, 7))
        GTEST_SKIP() << "this process may not run a thread at real-time priority 7";
    const auto raised = workerPriorities();
    ASSERT_FALSE(raised.empty());
    for (const int priority : raised)
        EXPECT_EQ(priority, 7);
    // An audio thread of no real-time priority leaves them at the lowest one.
    followFrom(SCHED_OTHER, 0);
    for (const int priority : workerPriorities())
        EXPECT_EQ(priority, 1);
}

} // namespace
