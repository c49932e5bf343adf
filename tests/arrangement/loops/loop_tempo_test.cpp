// Fitting imported loops to whole bars, and decoding files made by sox into
// fitted clips.
#include "arrangement/loops/audio_loop_import.h"
#include "arrangement/loops/loop_tempo.h"
#include "model/audio_clip.h"
#include "model/audio_file_decoder.h"
#include "tests/arrangement/loops/loop_media.h"
#include "tests/model/score_fixture.h"
#include "tests/support/environment.h"

#include <gtest/gtest.h>

#include <cmath>

namespace fs = boost::filesystem;

namespace {

using event_surface::fit_loop_to_bars;

TEST(LoopFit, WholeBarsWithinTheTempoRangeTable)
{
    struct Case { double seconds; std::optional<double> bpm; double beatsPerBar; int bars; double tempo; };
    const Case cases[] = {
        { 2.0, 120.0, 4, 1, 120.0 },           // exactly one bar
        { 4.03, 120.0, 4, 2, 8 * 60 / 4.03 },  // slightly long: two bars, a touch slower
        { 4.03, std::nullopt, 4, 2, 8 * 60 / 4.03 }, // no estimate reads as 120
        { 2.7, 90.0, 4, 1, 4 * 60 / 2.7 },
        { 10.7, 90.0, 4, 4, 16 * 60 / 10.7 },
        { 2.76, 174.0, 4, 2, 8 * 60 / 2.76 },
        { 3.0, 120.0, 3, 2, 6 * 60 / 3.0 },    // 3/4: bars of three beats
        { 20.0, 300.0, 4, 19, 76 * 60 / 20.0 }, // 25 bars would be 300 bpm: 19 is the most that fits 230
        { 20.0, 30.0, 4, 5, 60.0 },            // 2.5 bars would be 30 bpm: 5 is the fewest that fits 60
        { 1.5, 120.0, 4, 1, 160.0 },           // less than a bar rounds up to one
        { 1.2, 60.0, 4, 1, 200.0 },
        // Past half a bar beyond a whole bar: the next bar is the nearest.
        { 3.5, 120.0, 4, 2, 8 * 60 / 3.5 },    // 1.75 bars
        { 13.0, 90.0, 4, 5, 20 * 60 / 13.0 },  // 4.875 bars
        { 5.5, 120.0, 3, 4, 12 * 60 / 5.5 },   // 3.67 bars of three beats
    };
    for (const auto& c : cases)
    {
        const auto fit = fit_loop_to_bars(c.seconds, c.bpm, c.beatsPerBar);
        EXPECT_EQ(fit.bars, c.bars) << c.seconds << " s at " << c.bpm.value_or(-1);
        EXPECT_NEAR(fit.tempo, c.tempo, 1e-9) << c.seconds;
        EXPECT_DOUBLE_EQ(fit.beats, c.bars * c.beatsPerBar) << c.seconds;
        EXPECT_GE(fit.tempo, 60.0);
        EXPECT_LE(fit.tempo, 230.0);
    }
}

TEST(LoopFit, AFileTooShortForOneBarAt230Keeps230)
{
    const auto fit = fit_loop_to_bars(0.3, std::nullopt, 4);
    EXPECT_EQ(fit.bars, 0);
    EXPECT_DOUBLE_EQ(fit.tempo, 230.0);
    EXPECT_DOUBLE_EQ(fit.beats, 0.3 * 230.0 / 60.0);
    // One bar at 230 lasts 60 × 4 / 230 s: just that much fits.
    EXPECT_EQ(fit_loop_to_bars(240.0 / 230.0, std::nullopt, 4).bars, 1);
}

TEST(TakeStartBeat, AdvancesByWholeBeats)
{
    std::atomic<int> next { 0 };
    EXPECT_EQ(event_surface::take_start_beat(next, 8.0), 0);
    EXPECT_EQ(event_surface::take_start_beat(next, 1.15), 8);
    EXPECT_EQ(event_surface::take_start_beat(next, 4.0), 10);
    EXPECT_EQ(next.load(), 14);
}

class LoopDecoding : public testing::Test
{
protected:
    vyr::test::ScoreSong s;
    fs::path folder = vyr::test::fresh_folder("loops");
};

/// Click tracks at three tempos and three lengths, in the four formats sox writes.
TEST_F(LoopDecoding, ClickTracksFitWholeBarsNearTheirTempo)
{
    struct Case { double bpm; int bars; };
    const Case cases[] = { { 90, 1 }, { 90, 2 }, { 90, 4 }, { 120, 1 }, { 120, 2 }, { 120, 4 }, { 174, 1 }, { 174, 2 }, { 174, 4 } };
    for (const char* extension : { ".wav", ".flac", ".ogg", ".mp3" })
        for (const auto& c : cases)
        {
            const auto name = "click " + std::to_string(int(c.bpm)) + " " + std::to_string(c.bars) + extension;
            const auto file = vyr::test::click_track(folder / name, c.bpm, c.bars);
            std::atomic<double> progress { 0 };
            const auto decoded = event_surface::decode_audio_loop(s.song.clipRegistry, file.string(), 4.0, { &progress });
            ASSERT_NE(decoded.clip, nullptr);
            EXPECT_EQ(progress.load(), 1.0) << name;
            EXPECT_DOUBLE_EQ(decoded.clip->tempo, decoded.fit.tempo);
            EXPECT_NEAR(decoded.clip->length(), decoded.fit.beats, 1e-9) << name;
            EXPECT_EQ(std::fmod(decoded.fit.beats, 4.0), 0.0) << name;
            // The fitted tempo is the click's, or its double or half (a tracker may hear either);
            // an MP3 file is a little longer than its source (encoder delay and padding).
            const double ratio = decoded.fit.tempo / c.bpm;
            const double nearest = std::exp2(std::round(std::log2(ratio)));
            EXPECT_NEAR(ratio, nearest, 0.05 * nearest) << name << ": " << decoded.fit.tempo << " bpm, " << decoded.fit.bars << " bars";
        }
}

TEST_F(LoopDecoding, BeatlessAndVeryShortSoundsStillFit)
{
    const auto shot = vyr::test::one_shot(folder / "swell.wav", 3.1);
    const auto decoded = event_surface::decode_audio_loop(s.song.clipRegistry, shot.string(), 4.0, {});
    EXPECT_GE(decoded.fit.bars, 1);
    EXPECT_NEAR(decoded.clip->length(), decoded.fit.beats, 1e-9);

    const auto blip = vyr::test::one_shot(folder / "blip.wav", 0.3);
    const auto tiny = event_surface::decode_audio_loop(s.song.clipRegistry, blip.string(), 4.0, {});
    EXPECT_EQ(tiny.fit.bars, 0);
    EXPECT_DOUBLE_EQ(tiny.clip->tempo, 230.0);
    EXPECT_NEAR(tiny.clip->length(), 0.3 * 230.0 / 60.0, 1e-3);
}

TEST_F(LoopDecoding, WhatCannotBeDecodedThrowsTheReadError)
{
    const auto garbage = folder / "garbage.wav";
    vyr::test::write_bytes(garbage, std::vector<unsigned char>(4096, 0x5A));
    EXPECT_THROW(event_surface::decode_audio_loop(s.song.clipRegistry, garbage.string(), 4.0, {}),
                 Audio::ClipReadException);
    const auto silence = folder / "empty.wav";
    const auto made = vyr::test::run_tool("sox -n -r 44100 -c 2 " + vyr::test::quoted(silence) + " trim 0 0");
    ASSERT_EQ(made.status, 0) << made.output;
    EXPECT_THROW(event_surface::decode_audio_loop(s.song.clipRegistry, silence.string(), 4.0, {}),
                 Audio::ClipReadException);
}

TEST_F(LoopDecoding, TheImportedPlayLoopPlaysItsClipFromTheStart)
{
    const auto file = vyr::test::click_track(folder / "my_groove.wav", 120, 2);
    const auto decoded = event_surface::decode_audio_loop(s.song.clipRegistry, file.string(), 4.0, {});
    const auto loop = event_surface::make_imported_loop(&s.track.regions, decoded, 8.0);
    EXPECT_EQ(loop->regionType(), Score::Region::PlayLoop);
    EXPECT_EQ(loop->time().begin, 8.0);
    EXPECT_DOUBLE_EQ(loop->time().end, 8.0 + decoded.fit.beats);
    EXPECT_EQ(loop->current_take(), decoded.clip);
    EXPECT_TRUE(loop->imported());
    EXPECT_EQ(loop->name(), "my groove");
    EXPECT_TRUE(loop->playLooped.load());
    EXPECT_TRUE(loop->tempoAdjust.load());
}

} // namespace
