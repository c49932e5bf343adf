// Routing-aware solo: which tracks count as soloed after a series of solo
// toggles, given the cables between their channels.
#include "arrangement/solo_graph.h"
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "tests/support/environment.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RoutingSolo : public testing::Test
{
protected:
    Audio::Track& add(Audio::Track::Type type)
    {
        lanes.push_back(&s.song->create_track(type));
        return *lanes.back();
    }
    void cable(Audio::Track& from, Audio::Track& to)
    {
        s.song->mixer->connect(from.channel()->audioOutputs.at(0), to.channel()->audioInputs.at(0), {}, {});
    }
    /// The soloed lanes as letters, a for lane 0.
    std::string soloed() const
    {
        std::string result;
        for (std::size_t i = 0; i < lanes.size(); ++i)
            if (lanes[i]->solo.load())
                result += static_cast<char>('a' + i);
        return result;
    }
    void toggle(int lane) { solo.toggle(*lanes.at(std::size_t(lane)), *s.song); }

    vyr::test::offline_song s;
    std::vector<Audio::Track*> lanes;
    event_surface::solo_graph solo;
};

TEST_F(RoutingSolo, ASoloedTrackIsHeardThroughWhatItFeeds)
{
    // a feeds the bus b, b plays on the hardware output, c stands alone.
    auto& a = add(Audio::Track::audio);
    auto& b = add(Audio::Track::audio);
    add(Audio::Track::audio);
    cable(a, b);
    s.song->mixer->connect(b.channel()->audioOutputs.at(0), s.patchbay.master(), {}, {});

    struct Step { int lane; const char* soloed; };
    for (const auto step : { Step { 0, "ab" }, Step { 2, "abc" }, Step { 1, "ac" }, Step { 0, "c" }, Step { 2, "" } })
    {
        toggle(step.lane);
        EXPECT_EQ(soloed(), step.soloed) << "after toggling lane " << step.lane;
    }
    EXPECT_TRUE(solo.solo_list.empty());

    // Soloing the bus alone marks everything that feeds it.
    toggle(1);
    EXPECT_EQ(soloed(), "ab");
}

TEST_F(RoutingSolo, CyclesSoloTogetherAndUnsoloAllClearsUnconnectedTracks)
{
    auto& a = add(Audio::Track::audio);
    auto& b = add(Audio::Track::audio);
    add(Audio::Track::audio);
    add(Audio::Track::audio);
    cable(a, b);
    cable(b, a);
    toggle(1);
    EXPECT_EQ(soloed(), "ab");
    toggle(1);
    EXPECT_EQ(soloed(), "");

    for (const int lane : { 0, 2, 3 })
        toggle(lane);
    EXPECT_EQ(soloed(), "abcd");
    solo.unsolo_all(*s.song);
    EXPECT_EQ(soloed(), "");
    EXPECT_TRUE(solo.solo_list.empty());

    // A cable made while soloed changes nothing until the next toggle, which
    // replays the solos over the new routing: c now brings d along.
    toggle(2);
    cable(*lanes[2], *lanes[3]);
    EXPECT_EQ(soloed(), "c");
    toggle(0);
    EXPECT_EQ(soloed(), "abcd");
}

TEST_F(RoutingSolo, ASoloStaysOnItsTrackWhenTheLanesMove)
{
    add(Audio::Track::audio);
    auto& b = add(Audio::Track::audio);
    toggle(1);
    EXPECT_EQ(soloed(), "b");
    // A track added above b and the lanes moved: b keeps its solo, the new track gets none.
    auto& added = s.song->create_track(Audio::Track::audio);
    s.song->moveTrack(added, 0);
    lanes.insert(lanes.begin(), &added);
    toggle(0);
    EXPECT_TRUE(b.solo.load());
    EXPECT_TRUE(added.solo.load());
    toggle(0);
    EXPECT_TRUE(b.solo.load()) << "the second toggle of the new track turns only its own solo off";
    EXPECT_FALSE(added.solo.load());

    // A track that leaves the song leaves the solo list.
    solo.forget(b);
    solo.recompute_solo_graph(*s.song);
    EXPECT_TRUE(solo.solo_list.empty());
}

TEST_F(RoutingSolo, ASoloKeepsItsTrackAfterASaveAsGaveItANewId)
{
    auto& a = add(Audio::Track::audio);
    add(Audio::Track::audio);
    toggle(0);
    s.song->saveAs("Renamed", vyr::test::fresh_folder("solo") / "Renamed.vyr");
    toggle(1);
    EXPECT_EQ(soloed(), "ab") << "the solo list still names a";
    solo.forget(a);
    solo.recompute_solo_graph(*s.song);
    EXPECT_EQ(soloed(), "b");
    EXPECT_EQ(solo.solo_list.size(), 1u) << "a left the list by the id it had";
}

} // namespace
