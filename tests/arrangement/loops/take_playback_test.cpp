// Where a loop draws its take: the frame mapping by the tempo rules, pad and
// offset, and the stretches a looped, a once-played and a recording loop show.
#include "arrangement/loops/take_playback.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using event_surface::waveform::for_each_segment;
using event_surface::waveform::playback_inputs;
using event_surface::waveform::playback_of;
using event_surface::waveform::segment;
using event_surface::waveform::take_playback;

TEST(TakePlayback, FramesAgainstBeatsFollowTheTempoRules)
{
    struct row
    {
        const char* what;
        playback_inputs in;
        double first_frame, frames_per_beat, body_end;
    };
    // The song at 120 and 44.1 kHz: a beat is 22050 frames of a take that keeps its tempo.
    const auto base = [] {
        playback_inputs in;
        in.song_tempo = 120;
        in.take_tempo = 60;
        in.record_length = 4;
        return in;
    };
    std::vector<row> rows;
    rows.push_back({ "keeps its own tempo", base(), 0, 22050, 88200 });
    {
        auto in = base();
        in.follow = in.adjusted = true;
        rows.push_back({ "stretched: a song beat reads a take beat (at 60)", in, 0, 44100, 176400 });
    }
    {
        auto in = base();
        in.pad = 128;
        in.offset = 1;
        in.follow = in.adjusted = true;
        rows.push_back({ "pad and offset in take beats", in, 128 + 44100, 44100, 176400 + 128 });
    }
    {
        auto in = base();
        in.play_loop = true;
        in.offset = 500; // milliseconds of a play loop that keeps its own tempo
        rows.push_back({ "a play loop's offset in milliseconds", in, 22050, 22050, 88200 });
    }
    {
        auto in = base();
        in.imported = true;
        in.frames = 30000;
        in.pad = 100;
        rows.push_back({ "a take of its own plays to its last frame", in, 100, 22050, 29900 });
    }
    {
        auto in = base();
        in.take_tempo = 0;
        in.follow = in.adjusted = true;
        rows.push_back({ "a take without a tempo reads at the song's", in, 0, 22050, 88200 });
    }
    for (const auto& r : rows)
    {
        const auto p = playback_of(r.in);
        EXPECT_DOUBLE_EQ(p.first_frame, r.first_frame) << r.what;
        EXPECT_DOUBLE_EQ(p.frames_per_beat, r.frames_per_beat) << r.what;
        EXPECT_DOUBLE_EQ(p.body_end, r.body_end) << r.what;
    }
}

std::vector<segment> segments(const take_playback& p, double from, double to, double valid, int limit = 100)
{
    std::vector<segment> out;
    for_each_segment(p, from, to, valid, limit, [&](const segment& s) { out.push_back(s); });
    return out;
}

TEST(TakePlayback, StretchesRepeatStopAndGrow)
{
    // A body of one beat (1000 frames a beat) with a pad of 10 frames.
    take_playback p { 10, 1000, 1010, 10, true };
    const auto looped = segments(p, 0, 3, 1e9);
    ASSERT_EQ(looped.size(), 3u) << "a looped loop three bodies long repeats its take";
    EXPECT_DOUBLE_EQ(looped[0].frame_begin, 10);
    EXPECT_DOUBLE_EQ(looped[0].frame_end, 1020) << "the first pass reads into the post-roll";
    EXPECT_DOUBLE_EQ(looped[1].beat_begin, 1.01);
    EXPECT_DOUBLE_EQ(looped[1].frame_begin, 20) << "later passes start after the pre-roll";
    EXPECT_DOUBLE_EQ(looped[2].beat_begin, 2.01);
    EXPECT_DOUBLE_EQ(looped[2].beat_end, 3);

    const auto zoomed = segments(p, 500.5, 501, 1e9);
    ASSERT_EQ(zoomed.size(), 1u) << "passes before the screen cost nothing";
    EXPECT_NEAR(zoomed[0].frame_begin, 20 + std::fmod((500.5 - 1.01) * 1000, 1000), 1e-6);

    p.looped = false;
    const auto once = segments(p, 0, 3, 1e9);
    ASSERT_EQ(once.size(), 1u) << "played once, it stops at the body's end";
    EXPECT_DOUBLE_EQ(once[0].beat_end, 1);

    const auto recording = segments(p, 0, 3, 510);
    ASSERT_EQ(recording.size(), 1u);
    EXPECT_DOUBLE_EQ(recording[0].beat_end, 0.5) << "a take being recorded shows what was written";

    EXPECT_TRUE(segments(p, 0, 3, 0).empty());
    EXPECT_EQ(segments({ 10, 1000, 1010, 10, true }, 0, 1000, 1e9, 7).size(), 7u) << "at most `limit` passes";

    const auto late = segments({ 5010, 1000, 1010, 10, true }, 0, 0.5, 1e9);
    ASSERT_EQ(late.size(), 2u);
    EXPECT_DOUBLE_EQ(late[0].frame_begin, 1010) << "an offset past the body lands inside it";
    EXPECT_DOUBLE_EQ(late[1].beat_begin, 0.01);
}

} // namespace
