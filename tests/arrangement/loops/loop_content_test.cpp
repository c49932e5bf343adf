// What loops draw of their takes, headless: the waveform quads an audio loop
// writes for a known take at the surface's zoom, the repeats of a play loop,
// a recording take growing; a MIDI loop's note table, its rebuilds and its
// note rectangles.
#include "arrangement/loops/loop_node.h"
#include "arrangement/loops/loop_notes.h"
#include "arrangement/surface/region_look.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "model/thumbnail_processor.h"
#include "tests/support/song_content.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/dyn_arena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

using Score::Region;
using Track = Audio::Track;
using vyr::test::surface_harness;
using wave = kiv::render::op::wave_texture_rect;
using upload = kiv::render::pass::stream_waveform_texture_data;

template <class Op>
std::vector<Op> ops_of(const kiv::render::pass_list& passes)
{
    std::vector<Op> out;
    for (const auto& p : passes)
        if (const auto* ops = std::get_if<kiv::render::arena_vector<Op>>(&p))
            out.insert(out.end(), ops->begin(), ops->end());
    return out;
}

std::vector<upload> uploads_of(const kiv::render::pass_list& passes)
{
    std::vector<upload> out;
    for (const auto& p : passes)
        if (const auto* u = std::get_if<upload>(&p))
            out.push_back(*u);
    return out;
}

/// A take of `frames` frames at 44.1 kHz and 120 beats per minute (a beat is 22050 frames), pad 128.
std::shared_ptr<Audio::Clip> take_of(Application::Document& song, int frames)
{
    auto clip = vyr::test::audio_take(song, frames);
    clip->tempo = 120;
    clip->padSamples = 128;
    return clip;
}

struct audio_lane : ::testing::Test
{
    surface_harness h { { Track::audio } };
    kiv::dyn_arena arena;

    event_surface::LoopNode& node_at(double beat) { return dynamic_cast<event_surface::LoopNode&>(*h.lane(0).region_at(beat)); }
    kiv::render::pass_list passes_of(event_surface::LoopNode& node)
    {
        h.frame();
        return node.render_passes(arena);
    }
};

TEST_F(audio_lane, a_loop_draws_both_halves_of_its_take_where_its_frames_play)
{
    auto loop = std::static_pointer_cast<Score::Loop>(h.place(0, 0, 4, Region::RecordLoop, "A"));
    auto clip = take_of(h.song(), 4 * 22050 + 256);
    loop->performance(clip);
    auto& node = node_at(1);
    const auto passes = passes_of(node);
    EXPECT_EQ(node.drawn_clip, clip);

    const auto waves = ops_of<wave>(passes);
    const auto sent = uploads_of(passes);
    ASSERT_EQ(waves.size(), 2u);
    ASSERT_EQ(sent.size(), 2u);
    const wave& upper = waves[0].half > 0 ? waves[0] : waves[1];
    const wave& lower = waves[0].half > 0 ? waves[1] : waves[0];
    EXPECT_EQ(upper.half, 1.0f);
    EXPECT_EQ(lower.half, -1.0f);
    EXPECT_EQ(upper.row % 2, 1) << "the upper half reads the odd row of its pair";
    EXPECT_EQ(lower.row, upper.row - 1);
    EXPECT_EQ(sent[0].row + sent[1].row, std::uint32_t(upper.row + lower.row)) << "the pair drawn is the pair uploaded";
    EXPECT_EQ(sent[0].column, 0u);

    // The level: entries no finer than a pixel, no coarser than two.
    const auto r = node.local_to_global(node.stored_bounds);
    const double points_per_beat = r.w / 4;
    const double frames_per_pixel = 22050 / points_per_beat;
    const double per_entry = double(clip->frames()) / double(sent[0].samples.size());
    EXPECT_GE(per_entry * 1.01, frames_per_pixel);
    EXPECT_LT(per_entry / 2, frames_per_pixel);

    // Both edges of the quad read the take frame that plays at that beat.
    const auto frame_at_x = [&](double x) { return 128 + (x - r.x) / points_per_beat * 22050; };
    const double texels = 8192;
    EXPECT_NEAR(upper.start * texels * per_entry, frame_at_x(upper.x), per_entry);
    EXPECT_NEAR((upper.start + upper.span) * texels * per_entry, frame_at_x(upper.x + upper.w), per_entry);
    EXPECT_EQ(lower.start, upper.start);
    EXPECT_EQ(lower.span, upper.span);
    EXPECT_NEAR(upper.x, r.x, 3.0);
    EXPECT_NEAR(upper.x + upper.w, r.x + r.w, 3.0);
    EXPECT_FLOAT_EQ(upper.y + upper.h, lower.y) << "the halves meet at the centre line";
    EXPECT_FLOAT_EQ(upper.h, lower.h);

    const auto again = passes_of(node);
    EXPECT_TRUE(uploads_of(again).empty()) << "the next frame draws from the rows already there";
    EXPECT_EQ(ops_of<wave>(again).size(), 2u);
}

TEST_F(audio_lane, a_play_loop_draws_its_record_loops_take_repeating_when_looped)
{
    auto record = std::static_pointer_cast<Score::Loop>(h.place(0, 0, 2, Region::RecordLoop, "A"));
    auto clip = take_of(h.song(), 2 * 22050 + 256);
    record->performance(clip);
    h.place(0, 2, 8, Region::PlayLoop);
    auto& play = node_at(3);
    play.rec_loop("A");
    auto passes = passes_of(play);
    EXPECT_EQ(play.drawn_clip, clip);
    const auto waves = ops_of<wave>(passes);
    ASSERT_EQ(waves.size(), 6u) << "three passes of a two-beat take over six beats";
    EXPECT_EQ(waves[2].start, waves[4].start) << "every repeat starts at the same frame";
    EXPECT_NEAR(waves[2].span / waves[2].w, waves[0].span / waves[0].w, 1e-6 * waves[0].span / waves[0].w)
        << "at the same speed";
    // The first pass reads from the pad into the post-roll (44100 frames of
    // body and 128 of post-roll after it); each later one lasts the body.
    const auto r = play.local_to_global(play.stored_bounds);
    const double beat_points = r.w / 6;
    EXPECT_NEAR(waves[2].x, r.x + (44100.0 + 128) / 22050 * beat_points, 0.5);
    EXPECT_NEAR(waves[4].x, r.x + (44100.0 + 128 + 44100) / 22050 * beat_points, 0.5);

    play.loop().playLooped = false;
    EXPECT_EQ(ops_of<wave>(passes_of(play)).size(), 2u) << "played once, only the take's length";

    play.rec_loop("nothing of that name");
    passes = passes_of(play);
    EXPECT_EQ(play.drawn_clip, nullptr);
    EXPECT_TRUE(ops_of<wave>(passes).empty());
}

TEST_F(audio_lane, a_take_being_recorded_draws_what_it_has_and_appends_the_rest)
{
    auto loop = std::static_pointer_cast<Score::Loop>(h.place(0, 0, 4, Region::RecordLoop, "A"));
    auto clip = std::make_shared<Audio::Clip>(h.song().clipRegistry, 1, 4.0);
    clip->tempo = 120;
    clip->sample_rate = 44100;
    loop->performance(clip);
    Audio::ThumbnailProcessor recorder(&clip->minMaxThumbnail, &clip->rmsThumbnail);
    std::vector<float> block(22050, 0.25f);
    recorder.addBlock(block.data(), block.data(), int(block.size()));

    auto& node = node_at(1);
    const auto first = passes_of(node);
    const auto waves = ops_of<wave>(first);
    ASSERT_EQ(waves.size(), 2u);
    const auto r = node.local_to_global(node.stored_bounds);
    const double beat_points = r.w / 4;
    EXPECT_NEAR(waves[0].x + waves[0].w, r.x + (22050.0 - 128) / 22050 * beat_points, 3.0)
        << "the waveform ends where the recording is";
    const auto sent = uploads_of(first);
    ASSERT_EQ(sent.size(), 2u);

    recorder.addBlock(block.data(), block.data(), int(block.size()));
    const auto later = passes_of(node);
    const auto appended = uploads_of(later);
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended[0].column, sent[0].samples.size()) << "only the new entries go up";
    const auto grown = ops_of<wave>(later);
    ASSERT_EQ(grown.size(), 2u);
    EXPECT_NEAR(grown[0].x + grown[0].w, r.x + (44100.0 - 128) / 22050 * beat_points, 3.0);
}

TEST(MidiLoopContent, the_note_table_follows_the_current_clip)
{
    surface_harness h({ Track::midi });
    auto loop = std::static_pointer_cast<Score::Loop>(h.place(0, 0, 4, Region::RecordLoop, "A"));
    auto clip = vyr::test::midi_take(h.song(), 3, 0.0, 1.0, 0.5);
    loop->performance(clip);
    auto& node = dynamic_cast<event_surface::MidiLoopNode&>(*h.lane(0).region_at(1));
    const auto& table = node.note_table();
    ASSERT_EQ(table[61].size(), 1u);
    EXPECT_DOUBLE_EQ(table[61][0].start, 1.0);
    EXPECT_DOUBLE_EQ(table[61][0].end, 1.5);
    EXPECT_TRUE(table[63].empty());
    EXPECT_TRUE(table[59].empty());

    clip->edit_events([](Midi::EventSequence& events) {
        events.insert({ 2.0, Midi::Message::inline_message(0x90, 70, 100) });
        events.insert({ 3.0, Midi::Message::inline_message(0x80, 70, 0) });
    });
    node.sequenceChanged();
    h.frame();
    ASSERT_EQ(node.note_table()[70].size(), 1u) << "an edit of the take shows at the next update";

    loop->performance(vyr::test::midi_take(h.song(), 1, 0.0, 1.0, 1.0));
    h.frame();
    EXPECT_TRUE(node.note_table()[70].empty()) << "another take, other notes";
    EXPECT_EQ(node.note_table()[60].size(), 1u);

    kiv::dyn_arena arena;
    h.place(0, 4, 12, Region::PlayLoop);
    auto& play = dynamic_cast<event_surface::MidiLoopNode&>(*h.lane(0).region_at(5));
    play.rec_loop("A");
    h.frame();
    const auto rects = ops_of<kiv::render::op::fill_rect>(play.render_passes(arena));
    const auto notes = std::count_if(rects.begin(), rects.end(), [&](const auto& op) {
        return op.color == event_surface::region_look::content(kiv::color(h.lane(0).track.color.load()));
    });
    EXPECT_EQ(notes, 2) << "a play loop twice its record loop's length plays its note twice";
}

TEST(MidiLoopContent, note_rectangles_fit_the_pitch_range_and_repeat)
{
    Midi::Clip::NotesByPitch notes;
    notes[60].push_back({ 0.0, 1.0, {} });
    notes[60].push_back({ 3.0, DBL_MAX, {} }); // still held
    notes[66].push_back({ 1.0, 2.0, {} });
    notes[66].push_back({ 5.0, 6.0, {} }); // past the record loop's end: never played
    EXPECT_EQ(event_surface::loop_notes::pitch_range(notes), std::make_pair(60, 66));

    kiv::dyn_arena arena;
    event_surface::loop_notes::placement where;
    where.area = { 100, 10, 80, 48 };
    where.points_per_beat = 10;
    where.loop_beats = 8;
    where.period = 4;
    where.from = 0;
    where.to = 8;
    using spans = std::vector<std::pair<float, float>>;
    struct Case { double offset; spans want_60, want_66; };
    const Case cases[] = {
        // Offset 1: the loop starts one beat into the take, so note 60 at take beat 0
        // sounds at loop beat 3 and 7; the held one runs to the take's end.
        { 1, { { 2, 3 }, { 3, 4 }, { 6, 7 }, { 7, 8 } }, { { 0, 1 }, { 4, 5 } } },
        // Offset -1 plays as 3 (a song file may hold one): the held note opens the loop.
        { -1, { { 0, 1 }, { 1, 2 }, { 4, 5 }, { 5, 6 } }, { { 2, 3 }, { 6, 7 } } },
        { -5, { { 0, 1 }, { 1, 2 }, { 4, 5 }, { 5, 6 } }, { { 2, 3 }, { 6, 7 } } },
    };
    const float row = 48.0f / 12; // seven pitches widen to twelve, centred
    for (const auto& c : cases)
    {
        where.offset = c.offset;
        auto rects = kiv::render::make_ops<kiv::render::op::fill_rect>(arena);
        event_surface::loop_notes::note_rects(notes, where, kiv::colors::white, rects, 100);
        spans spans_60, spans_66;
        for (const auto& r : rects)
        {
            (r.y > 10 + 6 * row ? spans_60 : spans_66).push_back({ (r.x - 100) / 10, (r.x + r.w - 100) / 10 });
            EXPECT_GE(r.y, 10.0f);
            EXPECT_LE(r.y + r.h, 58.0f);
        }
        std::sort(spans_60.begin(), spans_60.end());
        EXPECT_EQ(spans_60, c.want_60) << "offset " << c.offset;
        std::sort(spans_66.begin(), spans_66.end());
        EXPECT_EQ(spans_66, c.want_66) << "offset " << c.offset;
    }

    where.offset = 1;
    auto rects = kiv::render::make_ops<kiv::render::op::fill_rect>(arena);
    where.from = 3.5;
    where.to = 4.5;
    event_surface::loop_notes::note_rects(notes, where, kiv::colors::white, rects, 100);
    ASSERT_EQ(rects.size(), 2u) << "only what lies on screen";
    rects.clear();
    where.from = 0;
    event_surface::loop_notes::note_rects(notes, where, kiv::colors::white, rects, 1);
    EXPECT_EQ(rects.size(), 1u);

    // A record loop of a millionth of a beat holds none of the notes: its
    // passes over the screen are not walked one by one.
    rects.clear();
    Midi::Clip::NotesByPitch late;
    late[60].push_back({ 1.0, 2.0, {} });
    where.period = 1e-6;
    where.loop_beats = where.to = 1e5;
    event_surface::loop_notes::note_rects(late, where, kiv::colors::white, rects, 100);
    EXPECT_TRUE(rects.empty());
}

} // namespace
