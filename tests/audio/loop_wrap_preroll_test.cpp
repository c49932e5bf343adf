// Ahead of the song loop's wrap each stretching track makes a spare loop
// player ready where the wrap block plays from, a little work per block, so
// that the wrap block does not start every stretcher at once. None of this
// may change a sample: the song loop sounds exactly as the same jump made
// without warning.
#include "audio/audio_track_processor.h"
#include "audio/rubberband_loop_player.h"
#include "audio/transport.h"
#include "model/stereo_pool.h"
#include "tests/support/audio_track_song.h"
#include "tests/support/callback_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using Audio::RubberbandLoopPlayer;

constexpr double rate = 48000.0;
constexpr int block = 256;
constexpr double speed = 1.2;

float groove(int i)
{
    return 0.5f * std::sin(0.031f * static_cast<float>(i)) * (i % 6000 < 2500 ? 1.0f : 0.25f);
}

std::vector<float> play(RubberbandLoopPlayer& player, int blocks)
{
    std::vector<float> heard;
    juce::AudioBuffer<float> out(2, block);
    for (int b = 0; b < blocks; ++b)
    {
        player.processBlock(0, out, block, speed, 0);
        heard.insert(heard.end(), out.getReadPointer(0), out.getReadPointer(0) + block);
    }
    return heard;
}

TEST(LoopWrapPreroll, APrerolledPlayerStartsAtOnceAndSoundsTheSame)
{
    Audio::StereoPool pool(8, 4);
    std::vector<float> samples(44100);
    for (int i = 0; i < 44100; ++i)
        samples[static_cast<std::size_t>(i)] = groove(i);
    auto take = pool.newBuffer();
    take->append(samples.data(), samples.data(), 44100);
    const auto start = [&](RubberbandLoopPlayer& player) {
        player.provideStretchers();
        player.set(take, Audio::Transport::defSampleRate.load(), { 0, 44100 }, 0, 1000, true, true);
    };

    RubberbandLoopPlayer plain;
    start(plain);
    const auto expected = play(plain, 80);

    RubberbandLoopPlayer prerolled;
    start(prerolled);
    int calls = 0;
    while (!prerolled.ready() && calls < 1000)
    {
        prerolled.preroll(speed, 0, block / 2, block);
        ++calls;
    }
    EXPECT_TRUE(prerolled.ready());
    EXPECT_GT(calls, 4) << "the start-up is spread over many blocks";
    EXPECT_TRUE(prerolled.fresh());
    EXPECT_EQ(play(prerolled, 80), expected);
    EXPECT_FALSE(prerolled.fresh());
}

/// A stretched groove on a four-beat record loop, repeated by a play loop
/// over [playBegin, playEnd).
void addGroove(vyr::test::audio_track_song& s, double playBegin = 4.0, double playEnd = 1000.0, int semitones = 0)
{
    const int pad = Audio::Clip::recordedPad;
    const int frames = static_cast<int>(4.0 * 60.0 / 100.0 * rate) + 2 * pad;
    auto record = s.loop(0.0, 4.0, Score::Region::RecordLoop, true);
    record->setName("Groove");
    s.loop(playBegin, playEnd, Score::Region::PlayLoop, true, true, "Groove")->pitchChgSemis = semitones;
    record->performance(s.take(rate, 100.0, pad, frames, groove));
}

/// Where the groove's play loop lies against the song loop.
struct Layout
{
    const char* name;
    double playBegin, playEnd, cycleStart, cycleEnd;
    int semitones = 0;
    double tempo = 120.0;
};

const Layout layouts[] = {
    { "the play loop spans the song loop", 4.0, 1000.0, 8.0, 16.0 },
    // The wrap's second render then lies before it and plays nothing: the block after it starts it.
    { "the play loop just fills the song loop", 8.0, 16.0, 8.0, 16.0 },
    // The wrap's second render plays the record loop's end and the play loop's start.
    { "the song loop starts where the play loop follows the record loop", 4.0, 1000.0, 4.0, 12.0 },
    // Transposed, the stretcher shortens or lengthens its input more.
    { "the same, the play loop two octaves down", 4.0, 1000.0, 4.0, 12.0, -24 },
    { "the same, the play loop an octave up", 4.0, 1000.0, 4.0, 12.0, 12 },
};

/// What three passes of the song loop sound like, made by the song loop or
/// by a jump armed before each pass, and how many stretched starts had their
/// start-up in the block that played them after the first pass.
struct Passes
{
    std::vector<float> heard;
    std::uint32_t unreadyStarts = 0;
    /// With an edit, the unready starts from the block after the one it
    /// changed on (the loops that play then start again at once).
    std::uint32_t unreadyAfterEdit = 0;
    /// Spare players set again for the start they were set for, from the edit's block on.
    std::uint32_t spareResetsAfterEdit = 0;
};

/// A change of the track's regions made before block `block` of the passes.
struct Edit
{
    int block;
    void (*apply)(vyr::test::audio_track_song&);
    /// Whether the unready starts after it count from its own block on (a
    /// tempo change restarts no loop that plays on).
    bool fromItsBlock = false;
};

/// The block in which the song loop wraps for the second time.
int secondWrapBlock(const Layout& layout)
{
    return static_cast<int>(2 * (layout.cycleEnd - layout.cycleStart) * 60.0 / layout.tempo * rate / block);
}

/// An edit that sets the tempo to `bpm` in block `at`.
Edit tempoChange(int at, double bpm)
{
    // The edit's function takes no capture.
    static double to = 0.0;
    to = bpm;
    return { at, [](vyr::test::audio_track_song& s) {
                (void)s.transport().postCommand(Audio::TransportCommand::SetTempo, to);
            }, true };
}

Passes threePasses(const Layout& layout, bool songLoop, const Edit* edit = nullptr)
{
    vyr::test::audio_track_song s { rate, block };
    addGroove(s, layout.playBegin, layout.playEnd, layout.semitones);
    auto& processor = *static_cast<Audio::AudioTrackProcessor*>(s.track.processor());
    auto& transport = s.transport();
    transport.cycleStart = layout.cycleStart;
    transport.cycleEnd = layout.cycleEnd;
    transport.cycleEnabled = songLoop;
    transport.bpm = layout.tempo;
    transport.position = s.sample(layout.cycleStart);
    s.post(Audio::TransportCommand::Play);

    Passes passes;
    const double length = layout.cycleEnd - layout.cycleStart;
    const int blocks = static_cast<int>(3 * length * 60.0 / layout.tempo * rate / block);
    std::uint32_t afterFirstPass = 0;
    std::uint32_t afterEdit = 0;
    std::uint32_t resetsBeforeEdit = 0;
    for (int b = 0; b < blocks; ++b)
    {
        if (!songLoop && transport.jumpAt.load() == DBL_MAX)
        {
            transport.jumpTarget = layout.cycleStart;
            transport.jumpAt = layout.cycleEnd;
        }
        if (b == blocks / 3)
            afterFirstPass = processor.unreadyStarts.load();
        if (edit != nullptr && b == edit->block)
        {
            resetsBeforeEdit = processor.spareResets.load();
            edit->apply(s);
        }
        if (edit != nullptr && b == edit->block + (edit->fromItsBlock ? 0 : 1))
            afterEdit = processor.unreadyStarts.load();
        const auto& out = s.block(block);
        passes.heard.insert(passes.heard.end(), out.getReadPointer(0), out.getReadPointer(0) + block);
    }
    passes.unreadyStarts = processor.unreadyStarts.load() - afterFirstPass;
    passes.unreadyAfterEdit = processor.unreadyStarts.load() - afterEdit;
    passes.spareResetsAfterEdit = processor.spareResets.load() - resetsBeforeEdit;
    return passes;
}

/// The index of the first sample in which two equally long recordings differ; their size when none does.
std::size_t firstDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    const auto at = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return static_cast<std::size_t>(at.first - a.begin());
}

TEST(LoopWrapPreroll, TheSongLoopSoundsExactlyAsTheSameJumpsMadeUnannounced)
{
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        const auto looped = threePasses(layout, true).heard;
        const auto jumped = threePasses(layout, false).heard;
        float loudest = 0.0f;
        for (const float x : looped)
            loudest = std::max(loudest, std::abs(x));
        EXPECT_GT(loudest, 0.2f) << "the groove must sound";
        ASSERT_EQ(looped.size(), jumped.size());
        const auto first = firstDifference(looped, jumped);
        EXPECT_EQ(first, looped.size()) << "first differing sample " << first << " of " << looped.size();
    }
}

TEST(LoopWrapPreroll, EveryLoopTheWrapStartsIsReadyBeforeIt)
{
    for (const Layout& layout : layouts)
        EXPECT_EQ(threePasses(layout, true).unreadyStarts, 0u) << layout.name;
}

TEST(LoopWrapPreroll, WhereTheSongLoopIsNoWholeNumberOfFramesEveryLoopIsReadyInEveryPass)
{
    // At 110 bpm eight beats last 818.18 blocks: each pass plays its blocks
    // on other frames than the pass before, and the one that starts the play
    // loop at beat 4 with them. Sixteen beats last 418909.09 frames: the
    // wrap's first render ends a tenth of a frame before the loop's end. The
    // passes sound as the jumps too.
    const Layout at110[] = {
        { "a play loop begins inside the song loop", 4.0, 1000.0, 0.0, 8.0, 0, 110.0 },
        { "the wrap's first render ends just before the loop's end", 4.0, 1000.0, 0.0, 16.0, 0, 110.0 },
    };
    for (const Layout& layout : at110)
    {
        SCOPED_TRACE(layout.name);
        const auto looped = threePasses(layout, true);
        EXPECT_EQ(looped.unreadyStarts, 0u);
        const auto jumped = threePasses(layout, false).heard;
        ASSERT_EQ(looped.heard.size(), jumped.size());
        const auto first = firstDifference(looped.heard, jumped);
        EXPECT_EQ(first, jumped.size()) << "first differing sample " << first << " of " << jumped.size();
    }
}

/// The groove's play loop gives way to one that plays the record loop from
/// a beat later, as cutting it and drawing it again would leave it.
void replacePlayLoop(vyr::test::audio_track_song& s)
{
    auto regions = s.track.regions.snapshot();
    for (auto& region : regions)
        if (region->regionType() == Score::Region::PlayLoop)
            region = Score::Region::make_region(&s.track.regions, region->time(), Score::Region::PlayLoop, "Groove",
                                                1.0, true, false, true,
                                                static_cast<Score::Loop&>(*region).pitchChgSemis.load());
    s.track.regions.replace(std::move(regions));
}

TEST(LoopWrapPreroll, AnEditBetweenThePrerollAndTheWrapIsMadeReadyAgain)
{
    // The preparation for the second wrap starts 32 blocks before it; 20
    // blocks before it the loop that plays there and at the song loop's start is replaced.
    for (const Layout& layout : { layouts[0], layouts[2], layouts[3] })
    {
        SCOPED_TRACE(layout.name);
        const Edit edit { secondWrapBlock(layout) - 20, replacePlayLoop };
        const auto looped = threePasses(layout, true, &edit);
        const auto jumped = threePasses(layout, false, &edit);
        EXPECT_EQ(looped.unreadyAfterEdit, 0u) << "the wrap plays the new loop from a player made ready for it";
        ASSERT_EQ(looped.heard.size(), jumped.heard.size());
        const auto first = firstDifference(looped.heard, jumped.heard);
        EXPECT_EQ(first, looped.heard.size()) << "first differing sample " << first << " of " << looped.heard.size();
    }
}

TEST(LoopWrapPreroll, ATempoChangeJustBeforeTheWrapLeavesEveryLoopItStartsReady)
{
    // The spare, made ready at the old tempo, is set again for the new
    // one's ratios with only a few blocks left before the wrap (at 90 and
    // 150 bpm, as at 120, the song loop's start falls on a whole frame); a
    // change long before the wrap is the case that was always ready. Where
    // the wrap's second render plays nothing, the spare is set for the block
    // after it: a change there, after the spare was made ready, finds it
    // ready to go on at the new tempo's ratio.
    // Before the song's start nothing plays, not even a take's pre-roll.
    const Layout songStart { "the song loop starts with the song", 4.0, 1000.0, 0.0, 8.0 };
    struct Change
    {
        const Layout& layout;
        std::vector<int> blocksBefore;
    };
    const Change changes[] = { { layouts[0], { -1, 0, 1, 2, 5, 12, 300 } },
                               { layouts[2], { -1, 0, 1, 2, 5, 12, 300 } },
                               { songStart, { -1, 0, 1, 2, 5, 300 } } };
    for (const auto& [layout, blocksBefore] : changes)
        for (const double bpm : { 90.0, 150.0 })
            for (const int before : blocksBefore)
            {
                SCOPED_TRACE(::testing::Message() << layout.name << ", the tempo set to " << bpm << " " << before
                                                  << " blocks before the wrap");
                const Edit edit = tempoChange(secondWrapBlock(layout) - before, bpm);
                EXPECT_EQ(threePasses(layout, true, &edit).unreadyAfterEdit, 0u);
            }
}

TEST(LoopWrapPreroll, ATempoStepJustBeforeTheWrapKeepsTheSpareWhereTheStartMovesAFewFrames)
{
    // At 110 bpm the song loop's start falls between frames, and a step of
    // the tempo moves the block that starts the loop against it: where in the
    // take that block begins moves by a few frames. Set again so close to the
    // wrap, the spare would do its whole start-up in the block or two left
    // (a tempo ramp under a song loop overran its wrap block twice over).
    Layout layout = layouts[0];
    layout.tempo = 110.0;
    for (const double bpm : { 107.5, 112.5 })
        for (const int before : { 1, 2, 5 })
        {
            SCOPED_TRACE(::testing::Message() << "the tempo set to " << bpm << " " << before << " blocks before the wrap");
            const Edit edit = tempoChange(secondWrapBlock(layout) - before, bpm);
            const auto passes = threePasses(layout, true, &edit);
            EXPECT_EQ(passes.spareResetsAfterEdit, 0u);
            EXPECT_EQ(passes.unreadyAfterEdit, 0u);
        }
}

/// The groove's first two seconds when playing starts at song sample `from`
/// after the transport stood there for `standing` blocks, and the stretched
/// starts that were not ready when they played.
struct Start
{
    std::vector<float> heard;
    std::uint32_t unreadyStarts;
};

Start startAfterStanding(std::int64_t from, int standing)
{
    vyr::test::audio_track_song s { rate, block };
    addGroove(s);
    s.transport().position = from;
    Start start;
    for (int b = 0; b < standing; ++b)
        s.block(block);
    s.post(Audio::TransportCommand::Play);
    for (int b = 0; b < static_cast<int>(2.0 * rate / block); ++b)
    {
        const auto& out = s.block(block);
        start.heard.insert(start.heard.end(), out.getReadPointer(0), out.getReadPointer(0) + block);
    }
    start.unreadyStarts = static_cast<Audio::AudioTrackProcessor*>(s.track.processor())->unreadyStarts.load();
    return start;
}

TEST(LoopWrapPreroll, PlayingSoundsTheSameHoweverLongTheTransportStoodFirstAndStartsReady)
{
    const auto sample = [&](double at) { return std::llround(at * 60.0 / 120.0 * rate); };
    // Inside the play loop, and a few frames before it, where the record loop's end still sounds.
    for (const std::int64_t from : { sample(6.0), sample(4.0) - 40 })
    {
        SCOPED_TRACE(::testing::Message() << "from song sample " << from);
        const auto atOnce = startAfterStanding(from, 0).heard;
        float loudest = 0.0f;
        for (const float x : atOnce)
            loudest = std::max(loudest, std::abs(x));
        EXPECT_GT(loudest, 0.2f) << "the groove must sound";
        for (const int standing : { 1, 3, 40 })
            EXPECT_EQ(startAfterStanding(from, standing).heard, atOnce) << "after standing for " << standing << " blocks";
        EXPECT_EQ(startAfterStanding(from, 40).unreadyStarts, 0u) << "every loop playing starts with was made ready";
    }
}

TEST(LoopWrapPreroll, ALoopBegunWhilePlayingIsReadyAndKeepsItsPlayerPastTheLoopBefore)
{
    // The play loop begins while the record loop before it plays. In blocks
    // of 128 frames one block starts exactly where the record loop's
    // post-roll and fade-out end, 128 frames past beat 4, and plays nothing of it.
    constexpr int shortBlock = 128;
    vyr::test::audio_track_song s { rate, shortBlock };
    addGroove(s, 4.0, 1000.0);
    auto& processor = *static_cast<Audio::AudioTrackProcessor*>(s.track.processor());
    s.transport().position = s.sample(4.0) + shortBlock - 200 * shortBlock;
    s.blocks(200); // standing: playing starts ready
    s.post(Audio::TransportCommand::Play);
    s.run_until(s.sample(5.0));
    EXPECT_EQ(processor.unreadyStarts.load(), 0u);
}

TEST(LoopWrapPreroll, TheSpareMadeReadyWhileStandingPlaysDeviceBlocksLongerThanItsDefault)
{
    // A take at four times the device rate, not stretched: the spare player's
    // converter reads four frames of it per frame it plays.
    constexpr int longBlock = 8192;
    vyr::test::audio_track_song s { rate, longBlock };
    const int frames = static_cast<int>(8.0 * 4.0 * rate);
    auto record = s.loop(0.0, 4.0, Score::Region::RecordLoop, false);
    record->setName("Groove");
    s.loop(4.0, 1000.0, Score::Region::PlayLoop, false, true, "Groove");
    record->performance(s.take(4.0 * rate, 120.0, 0, frames, groove));
    s.transport().position = s.sample(6.0);
    s.blocks(3); // standing: the spare is set where playing starts
    s.post(Audio::TransportCommand::Play);
    float loudest = 0.0f;
    const auto tally = vyr::test::tally_of([&] {
        for (int b = 0; b < 4; ++b)
        {
            const auto& out = s.block(longBlock);
            for (int i = 0; i < longBlock; ++i)
                loudest = std::max(loudest, std::abs(out.getSample(0, i)));
        }
    });
    EXPECT_GT(loudest, 0.2f) << "the take must sound";
    EXPECT_EQ(tally.allocations, 0u) << tally.where;
    EXPECT_EQ(tally.frees, 0u) << tally.where;
}

} // namespace
