// Track colours from names and lane order, and the name similarity behind them.
#include "arrangement/jaro_winkler.h"
#include "arrangement/track_colors.h"
#include "audio/track.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/color.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(JaroWinkler, KnownPairs)
{
    struct Case { const char* a; const char* b; double similarity; };
    for (const auto c : { Case { "MARTHA", "MARHTA", 0.9611 }, Case { "DWAYNE", "DUANE", 0.84 },
                          Case { "DIXON", "DICKSONX", 0.8133 }, Case { "Guitar", "Guitar", 1.0 },
                          Case { "abc", "xyz", 0.0 }, Case { "", "abc", 0.0 }, Case { "abc", "", 0.0 } })
        EXPECT_NEAR(Utility::jaro_winkler_distance(std::string(c.a), std::string(c.b)), c.similarity, 5e-5)
            << c.a << " / " << c.b;
}

TEST(TrackHues, UpToEightTracksSpreadEvenlyAndMoreShareBandsBySimilarName)
{
    const std::vector<std::string> three { "Zed", "Alpha", "Zed 2" };
    const auto hues = event_surface::track_hues(three, three);
    ASSERT_EQ(hues.size(), 3u);
    EXPECT_NEAR(hues[0], 0.05, 1e-12);
    EXPECT_NEAR(hues[1], 0.5, 1e-12);
    EXPECT_NEAR(hues[2], 0.95, 1e-12);
    EXPECT_TRUE(event_surface::track_hues({ "Solo" }, { "Solo" }).empty());

    // Nine tracks: the one merge joins the two guitars, which share the earlier one's band.
    const std::vector<std::string> nine { "Drums", "Bass", "Guitar 1", "Guitar 2", "Keys", "Pad", "Lead", "Vox", "FX" };
    const auto banded = event_surface::track_hues(nine, nine);
    const double band = 0.1125, spread = 0.028125;
    const std::vector<double> expected { 0.05, 0.05 + band, 0.05 + 2 * band, 0.05 + 2 * band + spread,
                                         0.05 + 3 * band, 0.05 + 4 * band, 0.05 + 5 * band, 0.05 + 6 * band,
                                         0.05 + 7 * band };
    ASSERT_EQ(banded.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(banded[i], expected[i], 1e-12) << nine[i];
}

TEST(TrackHues, TracksTakeTheirHuesOnceAndAreLeftAloneAfter)
{
    vyr::test::offline_song s;
    std::vector<Audio::Track*> lanes { &s.song->create_track(Audio::Track::audio), &s.song->create_track(Audio::Track::midi),
                                       &s.song->create_track(Audio::Track::instrument) };
    EXPECT_TRUE(event_surface::recompute_track_colors(*s.song, lanes));
    for (std::size_t i = 0; i < lanes.size(); ++i)
        EXPECT_NEAR(kiv::color(lanes[i]->color.load()).hue(), 0.05 + 0.45 * static_cast<double>(i), 0.01) << i;
    const auto before = lanes[1]->color.load();
    EXPECT_FALSE(event_surface::recompute_track_colors(*s.song, lanes));
    EXPECT_EQ(lanes[1]->color.load(), before);
}

} // namespace
