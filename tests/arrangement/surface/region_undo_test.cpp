// Region undo snapshots: lanes are found again by their track's id, in any
// order and after a Save As gave the tracks new ids, and a deleted track's
// entry is skipped, even when a new track takes its place.
#include "arrangement/surface/region_undo.h"
#include "audio/track.h"
#include "model/loop.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <list>

namespace {

using event_surface::region_list_t;

/// The lane side of a snapshot: a track's regions, copied and refilled.
struct lane_t
{
    Audio::Track& track;
    region_list_t snap_regions() { return event_surface::snap_track_regions(track); }
    void restore_regions(const region_list_t& list) { track.restore_regions(list); }
};

std::vector<std::string> names(Audio::Track& track)
{
    std::vector<std::string> result;
    Score::RegionSequence::Locker locker(track.regions);
    for (const auto& region : locker)
        result.push_back(std::string(region->name()));
    return result;
}

void put(Audio::Track& track, const std::string& name, double begin)
{
    auto region = Score::Region::make_region(nullptr, { begin, begin + 1 }, Score::Region::RecordLoop, {}, 0, true,
                                             false, true, 0);
    region->setName(name);
    track.insert_region(region);
}

class RegionUndo : public testing::Test
{
protected:
    vyr::test::offline_song song;
    Audio::Track& a = song.song->create_track(Audio::Track::audio);
    Audio::Track& b = song.song->create_track(Audio::Track::midi);
};

TEST_F(RegionUndo, ASnapshotCopiesAndARestoreHandsOverItsOwnObjects)
{
    put(a, "One", 0);
    std::vector<lane_t> lanes { { a }, { b } };
    const auto before = event_surface::snap_tracks(lanes);
    ASSERT_EQ(before.tracks.size(), 2u);
    EXPECT_EQ(before.tracks[0], a.id());
    EXPECT_NE(before.regions[0][0], Score::RegionSequence::Locker(a.regions)[0]) << "a copy, not the lane's object";
    EXPECT_EQ(before.regions[0][0]->parent(), nullptr);

    put(a, "Two", 2);
    put(b, "Three", 0);
    const auto after = event_surface::snap_tracks(lanes);
    event_surface::restore_snapshot(before, lanes);
    EXPECT_EQ(names(a), std::vector<std::string> { "One" });
    EXPECT_TRUE(names(b).empty());
    const auto first_undo = Score::RegionSequence::Locker(a.regions)[0];
    EXPECT_EQ(first_undo, before.regions[0][0]);

    event_surface::restore_snapshot(after, lanes);
    EXPECT_EQ(names(a), (std::vector<std::string> { "One", "Two" }));
    event_surface::restore_snapshot(before, lanes);
    EXPECT_EQ(Score::RegionSequence::Locker(a.regions)[0], first_undo) << "undo, redo, undo: the same objects";
}

TEST_F(RegionUndo, LanesAreFoundByTrackWhereverTheyMoved)
{
    put(a, "A", 0);
    put(b, "B", 0);
    std::vector<lane_t> lanes { { a }, { b } };
    const auto before = event_surface::snap_tracks(lanes);
    a.restore_regions({});
    b.restore_regions({});
    std::vector<lane_t> moved { { b }, { a } };
    EXPECT_EQ(event_surface::restore_snapshot(before, moved), 2u);
    EXPECT_EQ(names(a), std::vector<std::string> { "A" });
    EXPECT_EQ(names(b), std::vector<std::string> { "B" });
    EXPECT_EQ(event_surface::restore_snapshot(event_surface::sequence_snapshot_t {}, moved), 0u);
}

TEST_F(RegionUndo, TracksAreFoundAfterASaveAsGaveThemNewIds)
{
    put(a, "A", 0);
    std::vector<lane_t> lanes { { a }, { b } };
    const auto before = event_surface::snap_tracks(lanes);
    a.restore_regions({});
    const auto former = a.id();
    song.song->saveAs("Renamed", vyr::test::fresh_folder("save as") / "Renamed.vyr");
    ASSERT_NE(a.id(), former) << "Save As gives the song new ids";
    EXPECT_EQ(event_surface::restore_snapshot(before, lanes), 2u);
    EXPECT_EQ(names(a), std::vector<std::string> { "A" }) << "the undo step still reaches its track";
    // A copy made after the Save As is another track, whatever its source was called.
    Audio::Track copy(*song.song, a);
    EXPECT_FALSE(copy.known_as(former));
    EXPECT_TRUE(a.known_as(former) && a.known_as(a.id()));
}

TEST_F(RegionUndo, ADeletedTracksEntryIsSkippedAndNeverReachesANewTrack)
{
    put(a, "A", 0);
    put(b, "B", 0);
    std::vector<lane_t> lanes { { a }, { b } };
    const auto before = event_surface::snap_tracks(lanes);
    a.restore_regions({});
    b.restore_regions({});

    song.song->removeTrack(a).reset();
    // A new track may well be built where the old one lived.
    auto& fresh = song.song->create_track(Audio::Track::audio);
    std::vector<lane_t> now { { b }, { fresh } };
    EXPECT_EQ(event_surface::restore_snapshot(before, now), 1u);
    EXPECT_TRUE(names(fresh).empty());
    EXPECT_EQ(names(b), std::vector<std::string> { "B" });
}

} // namespace
