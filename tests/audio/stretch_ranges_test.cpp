// A stretching loop player plays a take at every tempo the song can take it
// to and at every transposition a loop can have, and moves between them,
// without allocating or locking on the thread that plays it: the stretchers
// are built for the longest ratio, a transposition never changes a
// stretcher's pitch, and a take at another rate is converted without a lock.
#include "audio/rubberband_loop_player.h"
#include "audio/transport.h"
#include "model/stereo_pool.h"
#include "tests/support/callback_tally.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Audio::RubberbandLoopPlayer;

constexpr int frames = 4 * 44100;
constexpr int block = 256;

float groove(int i)
{
    return 0.4f * std::sin(0.031f * static_cast<float>(i)) * (i % 7000 < 3000 ? 1.0f : 0.3f)
        + 0.1f * std::sin(0.27f * static_cast<float>(i));
}

std::shared_ptr<Audio::StereoBuffer> takeOf(Audio::StereoPool& pool, bool stereo)
{
    std::vector<float> left(frames), right(frames);
    for (int i = 0; i < frames; ++i)
    {
        left[static_cast<std::size_t>(i)] = groove(i);
        right[static_cast<std::size_t>(i)] = stereo ? groove(i + 333) : groove(i);
    }
    auto take = pool.newBuffer();
    take->append(left.data(), right.data(), frames);
    return take;
}

/// Blocks at one speed (song tempo over take tempo) and transposition, after a jump or not.
struct Step
{
    double speed;
    int semitones;
    int blocks;
    bool jump;
};

struct Scenario
{
    const char* name;
    std::vector<Step> steps;
    /// The take's rate over the device's.
    double rateRatio = 1.0;
};

std::vector<Scenario> scenarios()
{
    // The slowest and fastest a take can play (60 and 230 bpm either way),
    // half a take's speed and below, and a ramp from 120 to 50 bpm (the song
    // stops at 60), with jumps between them.
    Scenario tempos { "tempos", {} };
    for (const double speed : { 1.0, 0.46, 60.0 / 230.0, 1.3, 230.0 / 60.0, 0.7 })
        tempos.steps.push_back({ speed, 0, 8, tempos.steps.size() % 2 == 0 });
    for (double bpm = 120.0; bpm >= 50.0; bpm -= 2.0)
        tempos.steps.push_back({ std::max(bpm, 60.0) / 120.0, 0, 2, false });
    // Transpositions both ways, as far as a loop goes and beyond, changed
    // while playing and after jumps.
    Scenario transpositions { "transpositions", {} };
    for (const int semitones : { 7, 12, -12, -24, 24, 0, -5, 12, -30, 30 })
        for (const bool jump : { true, false })
            transpositions.steps.push_back({ 1.0, semitones, 4, jump });
    // Both at once.
    Scenario both { "tempos and transpositions", {} };
    for (const double speed : { 60.0 / 230.0, 0.46, 1.3, 230.0 / 60.0 })
        for (const int semitones : { 7, 12, -12, -24, 24 })
            both.steps.push_back({ speed, semitones, 4, both.steps.size() % 3 == 0 });
    Scenario otherRate { "tempos and transpositions of a take at another rate", both.steps, 48000.0 / 44100.0 };
    return { tempos, transpositions, both, otherRate };
}

TEST(StretchRanges, EveryTempoAndTranspositionPlaysWithoutAllocatingOrLocking)
{
    Audio::StereoPool pool(8, 4);
    for (const auto& scenario : scenarios())
        for (const bool stereo : { false, true })
        {
            SCOPED_TRACE(::testing::Message() << scenario.name << (stereo ? ", a stereo take" : ", a mono take"));
            const auto take = takeOf(pool, stereo);
            // Stretching in its own blocks, the player does all its work on this thread.
            RubberbandLoopPlayer player(RubberbandLoopPlayer::defaultMaxBlock, false);
            player.provideStretchers();
            juce::AudioBuffer<float> out(2, block);
            float loudest = 0.0f;
            const auto tally = vyr::test::tally_of([&] {
                for (std::size_t s = 0; s < scenario.steps.size(); ++s)
                {
                    const Step& step = scenario.steps[s];
                    if (s == 0 || step.jump)
                        player.set(take, scenario.rateRatio * Audio::Transport::defSampleRate.load(), { 0, frames }, 0,
                                   1000 + 37 * static_cast<int>(s), true, true);
                    for (int b = 0; b < step.blocks; ++b)
                    {
                        player.processBlock(0, out, block, step.speed, step.semitones);
                        loudest = std::max(loudest, out.getMagnitude(0, 0, block));
                    }
                }
            });
            EXPECT_TRUE(player.stretched());
            EXPECT_GT(loudest, 0.2f) << "the take must sound";
            EXPECT_EQ(tally.allocations, 0u) << tally.where;
            EXPECT_EQ(tally.frees, 0u) << tally.where;
            EXPECT_EQ(tally.locks, 0u) << tally.where;
        }
}

} // namespace
