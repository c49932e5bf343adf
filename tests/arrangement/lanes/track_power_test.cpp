// A track's power as the header and the toggles read it: the strip's switch,
// overruled by a song without a view and by soloing.
#include "arrangement/lanes/track_power.h"
#include "audio/channel_strip_processor.h"
#include "tests/model/score_fixture.h"

#include <gtest/gtest.h>

namespace {

using event_surface::read_track_power;

TEST(TrackPower, TheStripSwitchOverruledByViewAndSoloTable)
{
    vyr::test::ScoreSong s;
    Audio::Track& other = s.song.create_track(Audio::Track::audio);
    auto* strip = s.track.strip();
    ASSERT_NE(strip, nullptr);
    struct Case { bool attached; bool off; bool soloed; bool otherSoloed; bool on; bool locked; };
    const Case cases[] = {
        { false, false, false, false, false, true }, // no view holds the song yet
        { true, false, false, false, true, false },
        { true, true, false, false, false, false },
        { true, true, true, false, true, true },     // soloed: heard whatever the switch
        { true, false, false, true, false, true },   // another track soloed
    };
    for (const auto& c : cases)
    {
        s.song.attached.store(c.attached);
        strip->off.store(c.off);
        s.track.solo.store(c.soloed);
        other.solo.store(c.otherSoloed);
        s.song.engine.sequencer.anySolo.store(c.soloed || c.otherSoloed);
        const auto power = read_track_power(s.track);
        EXPECT_EQ(power.on, c.on) << c.attached << c.off << c.soloed << c.otherSoloed;
        EXPECT_EQ(power.locked, c.locked) << c.attached << c.off << c.soloed << c.otherSoloed;
        // Flipping the switch works only where the power is not locked.
        EXPECT_EQ(event_surface::set_track_power(s.track, c.off), !c.locked);
        EXPECT_EQ(strip->off.load(), c.locked ? c.off : !c.off);
    }
    s.song.attached.store(true);
    s.track.solo.store(false);
    other.solo.store(false);
    s.song.engine.sequencer.anySolo.store(false);
    strip->off.store(false);
    EXPECT_TRUE(event_surface::set_track_power(s.track, false));
    EXPECT_TRUE(strip->off.load());
}

} // namespace
