// Audio loops played through the device callback: sample-exact when nothing
// needs converting, resampled to the device rate, stretched to the song
// tempo with the stretcher's delay compensated, and transposed.
#include "tests/support/audio_track_song.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Score::Region;
using vyr::test::audio_track_song;

constexpr double pi = 3.14159265358979323846;

float sine(double hz, double rate, int i, float amplitude = 0.5f)
{
    return amplitude * static_cast<float>(std::sin(2.0 * pi * hz * i / rate));
}

/// The first song sample from `from` on whose level exceeds `threshold`.
std::int64_t onset(const audio_track_song& s, std::int64_t from, std::int64_t to, float threshold = 0.05f)
{
    for (auto i = from; i < to; ++i)
        if (std::abs(s.at(i)) > threshold)
            return i;
    return -1;
}

TEST(LoopPlayback, ATakeAtTheSongsRateAndTempoPlaysSampleExactOnTheBeat)
{
    audio_track_song s;
    const auto code = [](int i) { return 0.001f * static_cast<float>(i % 997 + 1); };
    const int pad = 128, body = 44100; // two beats at 120 bpm
    auto loop = s.loop(4.0, 6.0, Region::RecordLoop, false);
    loop->performance(s.take(44100.0, 120.0, pad, pad + body + pad, code));
    s.play(0, s.sample(7.0));

    const std::int64_t begin = s.sample(4.0);
    for (int j = pad; j < body - pad; ++j)
        ASSERT_NEAR(s.at(begin + j), code(pad + j), 1e-6f) << j;
    // The edges fade over 128 frames on either side; outside them all is silent.
    EXPECT_NEAR(s.at(begin), 0.5f * code(pad), 1e-3f);
    for (const auto silent : { begin - pad - 10, begin + body + pad + 10 })
        EXPECT_NEAR(s.at(silent), 0.0f, 1e-6f) << silent;
}

TEST(LoopPlayback, ATakeAt48kHzPlaysAt441kHzForItsOwnDurationAndPitch)
{
    audio_track_song s(44100.0);
    // Half a second of a 1 kHz tone at 48 kHz, played once by a loop of its own.
    auto loop = s.loop(4.0, 8.0, Region::PlayLoop, false, false);
    loop->performance(s.take(48000.0, 120.0, 0, 24000, [](int i) { return sine(1000.0, 48000.0, i); }));
    s.play(0, s.sample(9.0));

    const std::int64_t begin = s.sample(4.0);
    std::int64_t last = begin;
    for (auto i = begin; i < s.sample(8.0); ++i)
        if (std::abs(s.at(i)) > 0.05f)
            last = i;
    EXPECT_NEAR(static_cast<double>(last - begin), 22050.0, 30.0); // 0.5 s at the device rate
    EXPECT_NEAR(vyr::test::frequency(s.played, begin + 1000, begin + 20000, 44100.0), 1000.0, 1.0);
}

TEST(LoopPlayback, AStretchedTakeLandsOnTheSongsBeatsFromItsFirstOne)
{
    audio_track_song s(44100.0);
    // Four beats at 100 bpm with tone bursts on beats 0, 2 and 3.5 of the take,
    // played at 120 bpm: each burst must start on its beat of the song.
    const int pad = 128;
    const double takeBeat = 60.0 / 100.0 * 44100.0;
    const double bursts[] = { 0.0, 2.0, 3.5 };
    const auto signal = [&](int i) {
        const double f = i - pad;
        for (const double beat : bursts)
            if (f >= beat * takeBeat && f < beat * takeBeat + 2205.0)
                return sine(1000.0, 44100.0, static_cast<int>(f - beat * takeBeat));
        return 0.0f;
    };
    auto loop = s.loop(4.0, 8.0, Region::RecordLoop, true);
    loop->performance(s.take(44100.0, 100.0, pad, pad + static_cast<int>(4 * takeBeat) + pad, signal));
    s.play(0, s.sample(9.0));

    const double tolerance = 0.003 * 44100.0; // 3 ms
    for (const double beat : bursts)
    {
        const std::int64_t expected = s.sample(4.0 + beat);
        EXPECT_NEAR(static_cast<double>(onset(s, expected - 2000, expected + 2000)), static_cast<double>(expected), tolerance)
            << "burst on beat " << beat;
    }
    // Nothing sounds before the loop: the stretcher's delay is not heard as a late start either.
    EXPECT_EQ(onset(s, s.sample(3.0), s.sample(4.0) - 200), -1);
}

TEST(LoopPlayback, TranspositionShiftsThePitchBySemitones)
{
    // Beyond two octaves a transposition plays as two octaves, and the
    // stretching library has nothing to complain of. A stretcher holds a pure
    // tone's pitch to within some 2 %, a semitone being 6 %.
    struct Case { int semitones; double hz; };
    const auto at = [](int semitones) { return 440.0 * std::pow(2.0, semitones / 12.0); };
    for (const auto c : { Case { 12, 880.0 }, Case { -5, at(-5) }, Case { 0, 440.0 }, Case { 7, at(7) }, Case { -12, 220.0 },
                          Case { -24, 110.0 }, Case { 24, 1760.0 }, Case { 31, 1760.0 }, Case { -30, 110.0 } })
    {
        audio_track_song s(44100.0);
        const int pad = 128;
        auto loop = s.loop(4.0, 8.0, Region::RecordLoop, true);
        loop->pitchChgSemis = c.semitones;
        loop->performance(s.take(44100.0, 120.0, pad, pad + 88200 + pad, [](int i) { return sine(440.0, 44100.0, i); }));
        testing::internal::CaptureStderr();
        s.play(0, s.sample(8.0));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.semitones;
        EXPECT_NEAR(vyr::test::frequency(s.played, s.sample(5.0), s.sample(7.0), 44100.0), c.hz, c.hz * 0.025)
            << c.semitones;
    }
}

} // namespace

// The engine keeps what it found on the lane while nothing there changes:
// every kind of edit made while the song plays must still be heard at once.
TEST(LoopPlayback, EditsOfTheLaneWhilePlayingAreHeardAtOnce)
{
    audio_track_song s;
    const int beats = 16 * 22050;
    const auto level = [&](float value) { return s.take(44100.0, 120.0, 0, beats, [value](int) { return value; }); };
    // A loop playing a take of its own, then a play loop linked by name to a record loop before it.
    auto own = s.loop(0.0, 12.0, Region::PlayLoop, false);
    own->performance(level(0.25f));
    auto source = s.loop(20.0, 22.0, Region::RecordLoop, false);
    source->setName("Other");
    source->performance(level(0.125f));
    auto linked = s.loop(22.0, 40.0, Region::PlayLoop, false, true, "Source");

    const auto heard = [&](double beats) { return s.at(s.sample(beats)); };
    s.play(0, s.sample(3.0));
    EXPECT_NEAR(heard(2.5), 0.25f, 1e-6f);
    own->performance(level(0.5f));
    s.run_until(s.sample(5.0));
    EXPECT_NEAR(heard(4.5), 0.5f, 1e-6f) << "a new current take";
    own->time({ 0.0, 6.0 });
    s.run_until(s.sample(7.0));
    EXPECT_NEAR(heard(6.5), 0.0f, 1e-6f) << "the loop was shortened under the play head";
    auto added = std::static_pointer_cast<Score::Loop>(
        Region::make_region(&s.track.regions, { 6.0, 12.0 }, Region::PlayLoop, {}, 0.0, true, false, false, 0));
    added->performance(level(0.75f));
    s.track.insert_region(added);
    s.run_until(s.sample(9.0));
    EXPECT_NEAR(heard(8.5), 0.75f, 1e-6f) << "a loop added under the play head";

    s.stop();
    s.play(s.sample(23.0), s.sample(25.0));
    EXPECT_NEAR(heard(24.5), 0.0f, 1e-6f) << "no record loop is named Source";
    source->setName("Source");
    s.run_until(s.sample(27.0));
    EXPECT_NEAR(heard(26.5), 0.125f, 1e-6f) << "the renamed record loop feeds the play loop";
}
