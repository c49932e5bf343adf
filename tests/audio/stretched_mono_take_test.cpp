// A stretched take whose two channels are the same goes through a
// one-channel stretcher and sounds exactly as through the two-channel one;
// a take that is, or becomes, stereo keeps both of its channels.
#include "audio/rubberband_loop_player.h"
#include "audio/transport.h"
#include "model/stereo_pool.h"
#include "tests/support/callback_tally.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using Audio::RubberbandLoopPlayer;
using Audio::StereoBuffer;

constexpr int frames = 44100;
constexpr int block = 256;
constexpr double speed = 1.2; // the song 20 % faster than the take

float tone(int i)
{
    return 0.5f * std::sin(0.031f * static_cast<float>(i)) * (i % 11025 < 4000 ? 1.0f : 0.2f);
}

float otherTone(int i)
{
    return 0.4f * std::sin(0.0077f * static_cast<float>(i));
}

std::vector<float> samples(const std::function<float(int)>& f)
{
    std::vector<float> v(frames);
    for (int i = 0; i < frames; ++i)
        v[static_cast<std::size_t>(i)] = f(i);
    return v;
}

/// Both channels of what a stretching player plays of `buffer` over `blocks` blocks.
struct played
{
    std::vector<float> left, right;
};

played play(RubberbandLoopPlayer& player, int blocks)
{
    played result;
    juce::AudioBuffer<float> out(2, block);
    for (int b = 0; b < blocks; ++b)
    {
        player.processBlock(0, out, block, speed, 0);
        result.left.insert(result.left.end(), out.getReadPointer(0), out.getReadPointer(0) + block);
        result.right.insert(result.right.end(), out.getReadPointer(1), out.getReadPointer(1) + block);
    }
    return result;
}

void start(RubberbandLoopPlayer& player, const std::shared_ptr<StereoBuffer>& buffer)
{
    player.provideStretchers();
    player.set(buffer, Audio::Transport::defSampleRate.load(), { 0, frames }, 0, 0, true, true);
}

float loudest(const std::vector<float>& v)
{
    float m = 0.0f;
    for (const float x : v)
        m = std::max(m, std::abs(x));
    return m;
}

float largestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    float m = 0.0f;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        m = std::max(m, std::abs(a[i] - b[i]));
    return m;
}

TEST(StretchedMonoTake, SoundsExactlyAsThroughTheTwoChannelStretcher)
{
    Audio::StereoPool pool(8, 4);
    const auto left = samples(tone);
    auto mono = pool.newBuffer();
    mono->append(left.data(), left.data(), frames);
    ASSERT_TRUE(mono->channelsIdentical());

    // The same audio in a buffer that once held a different right channel:
    // it is no longer known to be mono, so it is stretched in stereo.
    auto same = pool.newBuffer();
    const auto right = samples(otherTone);
    same->append(left.data(), right.data(), frames);
    juce::AudioBuffer<float> both(2, frames);
    both.copyFrom(0, 0, left.data(), frames);
    both.copyFrom(1, 0, left.data(), frames);
    same->copyFrom(0, both, frames);
    ASSERT_FALSE(same->channelsIdentical());

    RubberbandLoopPlayer onePlayer, twoPlayer;
    start(onePlayer, mono);
    start(twoPlayer, same);
    EXPECT_TRUE(onePlayer.stretchesOneChannel());
    EXPECT_FALSE(twoPlayer.stretchesOneChannel());
    const auto one = play(onePlayer, 200);
    const auto two = play(twoPlayer, 200);
    EXPECT_TRUE(onePlayer.stretched());
    EXPECT_GT(loudest(one.left), 0.3f) << "the take must sound";
    EXPECT_EQ(largestDifference(one.left, two.left), 0.0f);
    EXPECT_EQ(largestDifference(one.right, two.right), 0.0f);
    EXPECT_EQ(largestDifference(one.left, one.right), 0.0f);
}

TEST(StretchedMonoTake, AStereoTakeOrOneThatBecomesStereoKeepsItsRightChannel)
{
    Audio::StereoPool pool(8, 4);
    const auto left = samples(tone);
    const auto right = samples(otherTone);
    for (const bool becomesStereo : { false, true })
    {
        SCOPED_TRACE(becomesStereo ? "a mono take given a right channel while it plays" : "a stereo take");
        auto buffer = pool.newBuffer();
        buffer->append(left.data(), becomesStereo ? left.data() : right.data(), frames);
        RubberbandLoopPlayer player;
        start(player, buffer);
        EXPECT_EQ(player.stretchesOneChannel(), becomesStereo);
        if (becomesStereo)
        {
            play(player, 20);
            // Joins the stretching done ahead before the take is written over.
            ASSERT_TRUE(player.stretchesOneChannel());
            juce::AudioBuffer<float> stereo(2, frames);
            stereo.copyFrom(0, 0, left.data(), frames);
            stereo.copyFrom(1, 0, right.data(), frames);
            buffer->copyFrom(0, stereo, frames); // as a writer overwriting the take would
        }
        const auto heard = play(player, 200);
        EXPECT_FALSE(player.stretchesOneChannel());
        EXPECT_GT(loudest(heard.right), 0.2f);
        EXPECT_GT(largestDifference(heard.left, heard.right), 0.2f) << "the right channel is its own";
    }
}

TEST(StretchedMonoTake, ATakeStillBeingRecordedTurnsStereoWithoutAGap)
{
    // Recorded from a mono source first, then from a stereo one, the take is
    // played while it is written, a second ahead of the recorder. It must
    // sound as the finished take does.
    Audio::StereoPool pool(8, 4);
    const auto left = samples(tone);
    const auto right = samples(otherTone);
    constexpr int monoFrames = 20000;
    auto finished = pool.newBuffer();
    finished->append(left.data(), left.data(), monoFrames);
    finished->append(left.data() + monoFrames, right.data() + monoFrames, frames - monoFrames);
    auto recording = pool.newBuffer();
    recording->recording = true;
    recording->append(left.data(), left.data(), monoFrames);

    RubberbandLoopPlayer expectedPlayer, player;
    start(expectedPlayer, finished);
    start(player, recording);
    constexpr int blocks = 150;
    const auto expected = play(expectedPlayer, blocks);
    played heard;
    heard.left.reserve(blocks * block);
    heard.right.reserve(blocks * block);
    juce::AudioBuffer<float> out(2, block);
    const auto playBlocks = [&](int count) {
        for (int b = 0; b < count; ++b)
        {
            player.processBlock(0, out, block, speed, 0);
            heard.left.insert(heard.left.end(), out.getReadPointer(0), out.getReadPointer(0) + block);
            heard.right.insert(heard.right.end(), out.getReadPointer(1), out.getReadPointer(1) + block);
        }
    };
    playBlocks(10);
    recording->append(left.data() + monoFrames, right.data() + monoFrames, frames - monoFrames);
    recording->recording = false;
    // The blocks that reach the stereo frames.
    const auto tally = vyr::test::tally_of([&] { playBlocks(blocks - 10); });

    EXPECT_GT(largestDifference(heard.left, heard.right), 0.2f) << "the take turned stereo";
    EXPECT_EQ(largestDifference(heard.left, expected.left), 0.0f);
    EXPECT_EQ(largestDifference(heard.right, expected.right), 0.0f);
    EXPECT_EQ(tally.allocations, 0u) << tally.where;
}

} // namespace
