// Loop import on a song view, end to end, with files made by sox and mido:
// tracks, names, loops fitted to whole bars, MIDI tracks with "Test Note",
// the overlay's item count, and the failures named in one alert.
#include "application/document.h"
#include "ui_toolkit/stage_access.h"
#include "arrangement/modal_progress_overlay.h"
#include "audio/channel.h"
#include "audio/insert.h"
#include "model/audio_clip.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "tests/arrangement/lane_view_fixture.h"
#include "tests/arrangement/loops/loop_media.h"
#include "tests/model/media_tools.h"
#include "ui_toolkit/progress_bar.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace {

namespace fs = boost::filesystem;
using Audio::Track;

struct LoopImport : vyr::test::song_view_fixture
{
    LoopImport() { show({ { Track::audio, "Drums" } }); }

    /// Runs frames until the import's overlay is gone and its alert (if any) came.
    void finish(kiv::progress_bar* bar)
    {
        ASSERT_NE(bar, nullptr);
        const std::weak_ptr<kiv::node> overlay = bar->fade_root->weak_from_this();
        ASSERT_TRUE(vyr::test::run_main_loop_until(
            [&] {
                kiv::detail::impl_of(stage()).update();
                return overlay.expired();
            },
            std::chrono::seconds(60)))
            << "the overlay goes";
        vyr::test::run_main_loop_for(std::chrono::milliseconds(50));
    }

    std::vector<std::shared_ptr<Score::Loop>> loops(int lane_index)
    {
        std::vector<std::shared_ptr<Score::Loop>> result;
        Score::RegionSequence::Locker locker(lane(lane_index).track.regions);
        for (const auto& r : locker.elements())
            result.push_back(std::dynamic_pointer_cast<Score::Loop>(r));
        return result;
    }

    fs::path folder = vyr::test::fresh_folder("import");
};

TEST_F(LoopImport, AudioFilesEachOnATrackOfTheirOwnFittedToWholeBars)
{
    const auto a = vyr::test::click_track(folder / "a.wav", 120, 2);
    const auto b = vyr::test::click_track(folder / "b.flac", 90, 1);
    auto* bar = surface().importLoops({ a.string(), b.string() }, false);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pending.load(), 1) << "one operation for all audio files";
    EXPECT_EQ(bar->fade_root->z_index(), event_surface::modal_progress_z);
    finish(bar);
    ASSERT_EQ(surface().lanes().size(), 3u);
    for (int i : { 1, 2 })
    {
        EXPECT_EQ(lane(i).track.name().rfind("audio import", 0), 0u) << lane(i).track.name();
        EXPECT_TRUE(lane(i).track.manualName) << "named through the header";
        const auto on = loops(i);
        ASSERT_EQ(on.size(), 1u) << i;
        EXPECT_EQ(on[0]->time().begin, 0.0);
        EXPECT_EQ(std::fmod(on[0]->time().end, 4.0), 0.0) << "whole bars";
        EXPECT_TRUE(on[0]->imported());
        auto clip = std::dynamic_pointer_cast<Audio::Clip>(on[0]->current_take());
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->length(), on[0]->time().end, 1e-9);
    }
    EXPECT_EQ(loops(1)[0]->time().end, 8.0);
    EXPECT_EQ(loops(2)[0]->time().end, 4.0);
    EXPECT_TRUE(questions.empty()) << questions.front().text;
    expect_lists_agree();
    // One "change track name" per track.
    int renames = 0;
    for (const auto& entry : kiv::detail::impl_of(stage()).undo.undo_stack)
        renames += entry.id > 0 && entry.name == "change track name";
    EXPECT_EQ(renames, 2);
}

TEST_F(LoopImport, WithShiftTheLoopsFollowEachOtherOnOneTrack)
{
    const auto a = vyr::test::click_track(folder / "a.wav", 120, 2, 0.3); // a little over 8 beats
    const auto b = vyr::test::click_track(folder / "b.ogg", 120, 1);
    finish(surface().importLoops({ a.string(), b.string() }, true));
    ASSERT_EQ(surface().lanes().size(), 2u);
    const auto on = loops(1);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0]->time().begin, 0.0);
    EXPECT_EQ(on[1]->time().begin, std::ceil(on[0]->time().end)) << "the next whole beat";
}

TEST_F(LoopImport, AMidiFileBecomesInstrumentTracksWithLockedRecordLoops)
{
    const auto file = vyr::test::mido_file(folder / "groove.mid",
                                           R"([[["tempo",500000,0,0]],)"
                                           R"([["on",60,0,0],["off",60,480,0],["on",62,480,0],["off",62,960,0]],)"
                                           R"([["on",36,0,9],["off",36,1920,9]],)"
                                           R"([]])");
    auto* bar = surface().importLoops({ file.string() }, false);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->pending.load(), 5) << "four tracks and the closing step";
    finish(bar);
    ASSERT_EQ(surface().lanes().size(), 5u);
    const double ends[] = { 0, 2.0, 4.0, 0 };
    for (int j = 0; j < 4; ++j)
    {
        Track& t = lane(1 + j).track;
        EXPECT_EQ(t.name(), "groove: " + std::to_string(j + 1));
        EXPECT_TRUE(t.manualName);
        EXPECT_EQ(t.trackType(), Track::instrument);
        ASSERT_EQ(t.channel()->inserts.size(), 1u) << j;
        EXPECT_EQ(t.channel()->inserts[0].description.name, "Test Note");
        const auto on = loops(1 + j);
        if (ends[j] == 0)
        {
            EXPECT_TRUE(on.empty()) << "a track without notes keeps its track, without a loop";
            continue;
        }
        ASSERT_EQ(on.size(), 1u) << j;
        EXPECT_EQ(on[0]->regionType(), Score::Region::RecordLoop);
        EXPECT_TRUE(on[0]->locked.load());
        EXPECT_EQ(on[0]->time().begin, 0.0);
        EXPECT_EQ(on[0]->time().end, ends[j]);
        EXPECT_EQ(on[0]->name(), "groove " + std::to_string(j + 1));
        EXPECT_NE(std::dynamic_pointer_cast<Midi::Clip>(on[0]->current_take()), nullptr);
    }
    EXPECT_EQ(surface().caret_lane(), 4) << "the caret ends on the last lane";
    expect_lists_agree();
}

TEST_F(LoopImport, WhatCannotBeImportedIsNamedOnceAndLeavesNoEmptyTrack)
{
    const auto good = vyr::test::click_track(folder / "good.wav", 120, 1);
    const auto garbage = folder / "garbage.wav";
    vyr::test::write_bytes(garbage, std::vector<unsigned char>(2048, 0x33));
    const auto fifo = folder / "pipe.wav";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto directory = folder / "loops.wav";
    fs::create_directory(directory);
    finish(surface().importLoops({ garbage.string(), good.string(), fifo.string(), directory.string() }, false));
    ASSERT_EQ(surface().lanes().size(), 2u) << "the garbage file's track is removed again";
    EXPECT_EQ(loops(1).size(), 1u);
    ASSERT_EQ(questions.size(), 1u);
    for (const char* name : { "garbage.wav", "pipe.wav", "loops.wav" })
        EXPECT_NE(questions[0].text.find(name), std::string::npos) << name;
    EXPECT_EQ(questions[0].text.find("good.wav"), std::string::npos);
    expect_lists_agree();

    // Nothing importable at all: the alert, and no overlay.
    questions.clear();
    EXPECT_EQ(surface().importLoops({ fifo.string(), directory.string() }, true), nullptr);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(surface().lanes().size(), 2u);
}

// The bar moves while each file decodes, inside that file's share: the second
// half of the bar split evenly between the files, with or without Shift.
TEST_F(LoopImport, TheBarRisesWhileALongFileDecodes)
{
    const auto a = vyr::test::one_shot(folder / "a.flac", 90);
    const auto b = vyr::test::one_shot(folder / "b.flac", 90);
    for (const bool one_track : { false, true })
    {
        auto* bar = surface().importLoops({ a.string(), b.string() }, one_track);
        ASSERT_NE(bar, nullptr);
        std::vector<double> seen;
        const std::weak_ptr<kiv::node> overlay = bar->fade_root->weak_from_this();
        ASSERT_TRUE(vyr::test::run_main_loop_until(
            [&] {
                if (!overlay.expired())
                    seen.push_back(bar->group.progress());
                kiv::detail::impl_of(stage()).update();
                return overlay.expired();
            },
            std::chrono::seconds(120)));
        const auto within = [&](double low, double high) {
            return std::any_of(seen.begin(), seen.end(), [&](double p) { return low < p && p < high; });
        };
        EXPECT_TRUE(within(0.5, 0.75)) << "while the first file decodes, shift " << one_track;
        EXPECT_TRUE(within(0.75, 1.0)) << "while the second file decodes, shift " << one_track;
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "never backwards, shift " << one_track;
    }
}

TEST_F(LoopImport, ATrackDeletedBeforeItsLoopArrivesOnlyDropsThatLoop)
{
    const auto a = vyr::test::click_track(folder / "a.wav", 120, 4);
    auto* bar = surface().importLoops({ a.string() }, true);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(surface().lanes().size(), 2u);
    surface().delete_track(lane(1)); // before the worker's loop reaches the main thread
    finish(bar);
    EXPECT_EQ(surface().lanes().size(), 1u);
    EXPECT_TRUE(loops(0).empty());
    expect_lists_agree();
}

} // namespace
