// The track toggles' labels and the lock state of a track's record loops.
#include "arrangement/lanes/track_toggles.h"
#include "model/loop.h"
#include "tests/model/score_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;

TEST(TrackToggles, LabelsOfEachToggle)
{
    EXPECT_EQ(solo_toggle_label(false, "Bass"), "Solo Track \"Bass\"");
    EXPECT_EQ(solo_toggle_label(true, "Bass"), "Unsolo Track \"Bass\"");
    EXPECT_EQ(power_toggle_label(true, "Bass"), "Power off Track: \"Bass\"");
    EXPECT_EQ(power_toggle_label(false, "Bass"), "Power on track: \"Bass\"");
    EXPECT_EQ(lock_toggle_label(true, "Bass"), "Unlock/Unseal Track \"Bass\"");
    EXPECT_EQ(lock_toggle_label(false, "Bass"), "Lock/Seal Track \"Bass\"");
}

TEST(TrackToggles, LockWithAllSomeAndNoneLocked)
{
    vyr::test::ScoreSong s;
    EXPECT_TRUE(all_record_loops_locked(s.track)) << "a lane without record loops counts as all locked";
    auto loop = [](const std::shared_ptr<Score::Region>& r) { return std::static_pointer_cast<Score::Loop>(r); };
    const auto a = loop(s.add(0, 4, Score::Region::RecordLoop, "A"));
    const auto b = loop(s.add(4, 8, Score::Region::RecordLoop, "B"));
    const auto c = loop(s.add(8, 12, Score::Region::RecordLoop, "C"));
    const auto play = loop(s.add(12, 16, Score::Region::PlayLoop, "P"));
    play->locked.store(true);
    EXPECT_FALSE(all_record_loops_locked(s.track)) << "none locked; the play loop does not count";
    a->locked.store(true);
    EXPECT_FALSE(all_record_loops_locked(s.track)) << "one of three";
    set_record_loops_locked(s.track, true);
    EXPECT_TRUE(a->locked && b->locked && c->locked);
    EXPECT_TRUE(all_record_loops_locked(s.track));
    set_record_loops_locked(s.track, false);
    EXPECT_FALSE(a->locked || b->locked || c->locked);
    EXPECT_TRUE(play->locked.load()) << "play loops are never changed";

    Audio::Track& command = s.song.create_track(Audio::Track::command);
    EXPECT_FALSE(all_record_loops_locked(command)) << "a command track is never all locked";
}

} // namespace
