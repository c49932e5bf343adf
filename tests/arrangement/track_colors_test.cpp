// Track colours from names and lane order, and the name similarity behind them.
#include "arrangement/track_colors.h"
#include "audio/track.h"
#include "base/jaro_winkler.h"
#include "tests/support/offline_song.h"
#include "ui_toolkit/color.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Song track names in song order: a lone track, the new song's six, the new song
// with tracks added from the keyboard, and a large song of many similar names.
std::vector<std::string> new_song_names()
{
    return { "Metronome", "Audio Track", "Test Note", "MIDI Track", "Control Track", "Command Track" };
}

std::vector<std::string> with_added_tracks(std::size_t count)
{
    auto names = new_song_names();
    names.push_back("Track");
    for (std::size_t i = 1; names.size() < count; ++i)
        names.push_back("Track " + std::to_string(i));
    return names;
}

std::vector<std::string> large_song_names()
{
    const char* kinds[] { "Kick", "Snare", "Hat", "Bass", "Guitar", "Vox", "Synth Lead", "Pad", "Strings", "FX" };
    std::vector<std::string> names;
    for (int take = 1; names.size() < 100; ++take)
        for (const char* kind : kinds)
            names.push_back(std::string(kind) + " " + std::to_string(take));
    return names;
}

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

// Today's hues for songs of 1, 6, 32 and 100 tracks, to the last bit: any change
// to how the names are grouped (ties included) shows up here.
TEST(TrackHues, StayExactlyAsTheyWereForSmallAndLargeSongs)
{
    struct Case { std::vector<std::string> names; std::vector<double> hues; };
    const Case cases[] {
        { { "Metronome" }, {} },
        { new_song_names(), {
        0.050000000000000003, 0.22999999999999998, 0.40999999999999998, 0.59000000000000008,
        0.77000000000000002, 0.94999999999999996 } },
        { with_added_tracks(32), {
        0.050000000000000003, 0.16250000000000001, 0.27500000000000002, 0.38750000000000001, 0.5,
        0.61250000000000004, 0.72500000000000009, 0.72755681818181828, 0.83750000000000002,
        0.8396634615384615, 0.84182692307692308, 0.84399038461538456, 0.73011363636363646,
        0.73267045454545454, 0.73522727272727273, 0.73778409090909092, 0.74034090909090911,
        0.74289772727272729, 0.84615384615384615, 0.84831730769230762, 0.85048076923076921,
        0.85264423076923079, 0.74545454545454548, 0.74801136363636367, 0.75056818181818186,
        0.75312500000000004, 0.85480769230769227, 0.85697115384615385, 0.85913461538461533,
        0.86129807692307692, 0.86346153846153839, 0.86562499999999998 } },
        { large_song_names(), {
        0.050000000000000003, 0.16250000000000001, 0.27500000000000002, 0.38750000000000001, 0.5,
        0.61250000000000004, 0.72500000000000009, 0.27648026315789476, 0.16398026315789474,
        0.83750000000000002, 0.053125000000000006, 0.16546052631578947, 0.27796052631578949, 0.390625,
        0.50312500000000004, 0.61562499999999998, 0.72812500000000002, 0.27944078947368423,
        0.16694078947368421, 0.84062499999999996, 0.056250000000000001, 0.16842105263157894,
        0.28092105263157896, 0.39375000000000004, 0.50624999999999998, 0.61875000000000002,
        0.73125000000000007, 0.28240131578947369, 0.16990131578947371, 0.84375, 0.059375000000000004,
        0.17138157894736844, 0.28388157894736843, 0.39687500000000003, 0.50937500000000002,
        0.62187499999999996, 0.734375, 0.28536184210526316, 0.17286184210526317, 0.84687499999999993,
        0.0625, 0.17434210526315791, 0.2868421052631579, 0.40000000000000002, 0.51249999999999996, 0.625,
        0.73750000000000004, 0.28832236842105263, 0.17582236842105264, 0.84999999999999998,
        0.065625000000000003, 0.17730263157894738, 0.28980263157894737, 0.40312500000000001, 0.515625,
        0.62812500000000004, 0.74062500000000009, 0.2912828947368421, 0.17878289473684211,
        0.85312500000000002, 0.068750000000000006, 0.18026315789473685, 0.29276315789473684, 0.40625,
        0.51875000000000004, 0.63124999999999998, 0.74375000000000002, 0.29424342105263157,
        0.18174342105263158, 0.85624999999999996, 0.071874999999999994, 0.18322368421052632,
        0.29572368421052631, 0.40937500000000004, 0.52187499999999998, 0.63437500000000002,
        0.74687500000000007, 0.29720394736842104, 0.18470394736842105, 0.859375, 0.074999999999999997,
        0.18618421052631579, 0.29868421052631577, 0.41250000000000003, 0.52500000000000002,
        0.63749999999999996, 0.75, 0.30016447368421051, 0.18766447368421052, 0.86249999999999993, 0.078125,
        0.18914473684210525, 0.30164473684210524, 0.41562500000000002, 0.52812499999999996, 0.640625,
        0.75312500000000004, 0.30312500000000003, 0.19062500000000002, 0.86562499999999998 } },
    };
    for (const auto& c : cases)
    {
        const auto hues = event_surface::track_hues(c.names, c.names);
        ASSERT_EQ(hues.size(), c.hues.size()) << c.names.size() << " tracks";
        for (std::size_t i = 0; i < hues.size(); ++i)
            EXPECT_EQ(hues[i], c.hues[i]) << c.names.size() << " tracks, lane " << i << " " << c.names[i];
    }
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
