// Audio tracks through the device callback: recording the input into new
// takes with their pre-roll, the take history, punching out, panics, and
// monitoring the input.
#include "audio/audio_track_processor.h"
#include "audio/channel_strip_processor.h"
#include "tests/support/audio_track_song.h"

#include <gtest/gtest.h>

namespace {

using Audio::TransportCommand;
using Score::Region;
using vyr::test::audio_track_song;

/// A level that tells every song sample apart.
float code(std::int64_t songSample)
{
    return 0.001f * static_cast<float>(songSample % 991 + 1);
}

/// A fresh song whose input plays the code, with takes ready.
std::unique_ptr<audio_track_song> recordingSong()
{
    auto song = std::make_unique<audio_track_song>();
    song->input_signal = code;
    static_cast<Audio::AudioTrackProcessor*>(song->track.processor())->prepareTakes();
    return song;
}

class AudioRecording : public testing::Test
{
protected:
    AudioRecording()
    {
        s.input_signal = code;
        processor().prepareTakes();
    }

    Audio::AudioTrackProcessor& processor() { return *static_cast<Audio::AudioTrackProcessor*>(s.track.processor()); }
    std::shared_ptr<Audio::Clip> current(const Score::Loop& loop)
    {
        return std::dynamic_pointer_cast<Audio::Clip>(loop.current_take());
    }

    audio_track_song s;
    const int pad = Audio::Clip::recordedPad;
};

TEST_F(AudioRecording, ATakeHoldsThePreRollAndTheLoopAndPlaysBackInPlace)
{
    struct Case { std::int64_t startAfterPreRoll; };
    for (const auto c : { Case { -5000 }, Case { 64 } })
    {
        auto made = recordingSong();
        audio_track_song& song = *made;
        auto loop = song.loop(4.0, 6.0, Region::RecordLoop, false);
        const std::int64_t preRoll = song.sample(4.0) - pad;
        const std::int32_t takeNumber = song.transport().nextTake.load() + 1;
        song.play(preRoll + c.startAfterPreRoll, song.sample(7.0), TransportCommand::Record);

        const auto take = current(*loop);
        ASSERT_NE(take, nullptr);
        EXPECT_EQ(take->take, takeNumber);
        const std::int64_t first = std::max<std::int64_t>(0, c.startAfterPreRoll);
        // Offset: the frames of pre-roll that were missed, in beats at 120 bpm and 44.1 kHz.
        EXPECT_NEAR(take->offset.load(), -first * 2.0 / 44100.0, 1e-9);
        // The take runs from its first frame through the pre-roll and the loop to the end of its post-roll.
        ASSERT_EQ(take->frames(), pad + 44100 + pad - first);
        for (int j = 0; j < take->frames(); j += 7)
            ASSERT_EQ(take->buffer->sample(0, j), code(preRoll + first + j)) << j;

        // Played back, every frame sounds where it was recorded.
        song.stop();
        song.input_signal = [](std::int64_t) { return 0.0f; };
        song.played.clear();
        song.play(0, song.sample(7.0));
        for (std::int64_t i = song.sample(4.0) + pad; i < song.sample(6.0) - pad; i += 5)
            ASSERT_NEAR(song.at(i), code(i), 1e-6f) << i;
    }
}

TEST_F(AudioRecording, ATakeIsMarkedAsRecordingOnlyWhileItIsWritten)
{
    // Its players then stretch it in stereo from the start, should it turn stereo.
    for (const bool cycling : { false, true })
    {
        auto made = recordingSong();
        audio_track_song& song = *made;
        auto loop = song.loop(4.0, 6.0, Region::RecordLoop, false);
        auto& transport = song.transport();
        transport.cycleStart = 4.0;
        transport.cycleEnd = 6.0;
        transport.cycleEnabled = cycling;
        song.play(0, song.sample(5.0), TransportCommand::Record);
        const auto first = current(*loop);
        ASSERT_NE(first, nullptr);
        EXPECT_TRUE(first->buffer->recording.load()) << cycling;
        if (cycling)
            song.run_blocks(static_cast<int>(2 * song.sample(2.0) / 256)); // two passes more
        else
            song.run_until(song.sample(7.0));
        const auto takes = loop->takes();
        for (const auto& take : takes)
            if (take != current(*loop) || !cycling)
                EXPECT_FALSE(std::static_pointer_cast<Audio::Clip>(take)->buffer->recording.load())
                    << "take " << take->take << (cycling ? " of a cycle" : "");
        if (cycling)
        {
            EXPECT_GT(takes.size(), 1u);
            EXPECT_TRUE(current(*loop)->buffer->recording.load()) << "the pass being recorded";
        }
        song.stop();
        EXPECT_FALSE(current(*loop)->buffer->recording.load()) << cycling;
    }
}

TEST_F(AudioRecording, TakesRecordedUnderTheSongLoopKeepTheirPadding)
{
    // With a steady input, a take holds the pre-roll, the loop and the
    // post-roll, all of it at the input's level, whether recorded straight
    // or pass after pass of a song loop (the loop's own, or a longer one).
    struct Case
    {
        const char* name;
        bool cycling;
        double cycleStart, cycleEnd;
    };
    for (const Case c : { Case { "straight", false, 0.0, 0.0 }, Case { "the loop's span", true, 4.0, 6.0 },
                          Case { "a longer song loop", true, 3.0, 7.0 } })
    {
        auto made = recordingSong();
        audio_track_song& song = *made;
        song.input_signal = [](std::int64_t) { return 0.5f; };
        auto loop = song.loop(4.0, 6.0, Region::RecordLoop, false);
        auto& transport = song.transport();
        transport.cycleStart = c.cycleStart;
        transport.cycleEnd = c.cycleEnd;
        transport.cycleEnabled = c.cycling;
        song.play(song.sample(2.0), song.sample(7.0), TransportCommand::Record);
        if (c.cycling)
            song.run_blocks(static_cast<int>(3 * song.sample(c.cycleEnd - c.cycleStart) / 256));
        song.stop();
        const auto takes = loop->takes();
        ASSERT_GE(takes.size(), c.cycling ? 3u : 1u) << c.name;
        // Under a song loop the pass that stopping cut short goes.
        for (const auto& made : takes)
        {
            const auto take = std::static_pointer_cast<Audio::Clip>(made);
            SCOPED_TRACE(::testing::Message() << c.name << ", take " << take->take);
            EXPECT_EQ(take->frames(), pad + 44100 + pad);
            EXPECT_NEAR(take->offset.load(), 0.0, 1e-12);
            float lowest = 1.0f, highest = 0.0f;
            for (int j = 0; j < take->frames(); ++j)
            {
                lowest = std::min(lowest, take->buffer->sample(0, j));
                highest = std::max(highest, take->buffer->sample(0, j));
            }
            EXPECT_EQ(lowest, 0.5f);
            EXPECT_EQ(highest, 0.5f);
        }
    }
}

TEST_F(AudioRecording, TheHistoryKeepsTheSevenNewestTakes)
{
    auto loop = s.loop(1.0, 1.5, Region::RecordLoop, false);
    for (int pass = 0; pass < 9; ++pass)
    {
        processor().prepareTakes();
        s.play(0, s.sample(2.0), TransportCommand::Record);
        s.stop();
    }
    const auto takes = loop->takes();
    ASSERT_EQ(takes.size(), 7u);
    for (std::size_t i = 1; i < takes.size(); ++i)
        EXPECT_EQ(takes[i]->take, takes[i - 1]->take - 1);
    EXPECT_EQ(takes[0]->take, s.transport().nextTake.load());
    processor().prepareTakes();
    EXPECT_EQ(takes[0]->name(), "Clip " + std::to_string(takes[0]->take)); // named off the audio thread
}

TEST_F(AudioRecording, WithoutReadyTakesNothingIsRecordedAndTheMissIsReported)
{
    auto loop = s.loop(1.0, 1.5, Region::RecordLoop, false);
    for (int pass = 0; pass < 5; ++pass) // four ready takes, then none
    {
        s.play(0, s.sample(2.0), TransportCommand::Record);
        s.stop();
    }
    EXPECT_EQ(loop->takes().size(), 4u);
    EXPECT_TRUE(processor().missedTake.load());
    processor().prepareTakes();
    EXPECT_FALSE(processor().missedTake.load());
}

TEST_F(AudioRecording, PunchingOutDropsOnlyTheTakeThisPassWrote)
{
    // A muted track records nothing, so its loop's take is not this pass's and stays.
    for (const bool audible : { true, false })
    {
        auto made = recordingSong();
        audio_track_song& song = *made;
        auto loop = song.loop(4.0, 8.0, Region::RecordLoop, false);
        const auto old = song.take(44100.0, 120.0, pad, 2 * pad + 88200, [](int) { return 0.25f; }, 1);
        loop->performance(old);
        song.track.strip()->off = !audible;
        song.play(0, song.sample(5.0), TransportCommand::Record);
        if (audible)
            EXPECT_NE(loop->current_take(), old) << "recording";
        song.post(TransportCommand::Play);
        song.run_blocks(4);
        EXPECT_EQ(loop->current_take(), old) << audible;
        EXPECT_EQ(loop->takes().size(), 1u) << audible;
    }
}

TEST_F(AudioRecording, StoppingMidTakeKeepsItUnlessCycling)
{
    for (const bool cycling : { false, true })
    {
        auto made = recordingSong();
        audio_track_song& song = *made;
        auto loop = song.loop(4.0, 8.0, Region::RecordLoop, false);
        song.play(0, song.sample(5.0), TransportCommand::Record);
        song.transport().cycleEnabled = cycling;
        song.stop();
        EXPECT_EQ(loop->takes().size(), cycling ? 0u : 1u) << cycling;
    }
}

TEST_F(AudioRecording, APanicSoundsThePanicTakeAndStopsWriting)
{
    auto loop = s.loop(4.0, 12.0, Region::RecordLoop, false);
    const auto panicTake = s.take(44100.0, 120.0, pad, 2 * pad + 4 * 44100, [](int) { return 0.3f; }, 1);
    loop->panic_take(panicTake);
    s.input_signal = [](std::int64_t) { return 0.0f; }; // recording monitors the input
    s.play(0, s.sample(5.0), TransportCommand::Record);
    const auto recording = current(*loop);
    ASSERT_NE(recording, nullptr);
    EXPECT_NEAR(s.at(s.sample(4.5)), 0.0f, 1e-9f); // a loop being recorded is silent
    s.transport().panic = 1;
    s.run_until(s.sample(7.0));
    EXPECT_EQ(loop->current_take(), panicTake);
    EXPECT_NEAR(s.at(s.sample(6.5)), 0.3f, 1e-6f);
    const int frames = recording->frames();
    s.run_until(s.sample(8.0));
    EXPECT_EQ(recording->frames(), frames);
}

TEST_F(AudioRecording, MonitoringFadesTheInputInAndOutOverOneBlock)
{
    s.play(0, 4 * 256);
    EXPECT_NEAR(s.at(3 * 256 + 10), 0.0f, 1e-9f); // not auditioned: the input is not heard
    processor().audition = true;
    s.run_blocks(1);
    const std::int64_t in = 4 * 256;
    EXPECT_NEAR(s.at(in + 128), code(in + 128) * 0.5f, 1e-6f);
    s.run_blocks(1);
    EXPECT_NEAR(s.at(in + 256 + 100), code(in + 356), 1e-6f);
    processor().audition = false;
    s.run_blocks(2);
    const std::int64_t out = in + 2 * 256;
    EXPECT_NEAR(s.at(out + 64), code(out + 64) * 0.75f, 1e-6f);
    EXPECT_NEAR(s.at(out + 256 + 64), 0.0f, 1e-9f);
}

} // namespace
