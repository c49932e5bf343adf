// The cable sections' add menu, their row names and the modifier removals,
// on a real song of the engine.
#include "arrangement/panel/cable_menu.h"
#include "audio/cable.h"
#include "audio/channel.h"
#include "audio/mixer.h"
#include "audio/patchbay.h"
#include "audio/terminal.h"
#include "audio/track.h"
#include "tests/support/offline_song.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace event_surface;
using Audio::Track;

/// The "Tracks" submenu as "name+" (enabled) and "name-" (disabled).
std::string tracks_menu(Track& t, bool input, Audio::Patchbay& patchbay)
{
    const auto items = make_add_cable_menu(input, t, patchbay, [](std::uint32_t, Audio::Terminal&, Audio::Terminal&) {},
                                           [](const Audio::Terminal&) { return true; });
    EXPECT_FALSE(items.empty());
    EXPECT_EQ(items.back().text, "Tracks");
    std::string out;
    for (const auto& item : items.back().children)
        out += item.text + (item.enabled ? "+ " : "- ");
    return out;
}

TEST(CableMenu, OneTrackSong)
{
    vyr::test::offline_song s;
    auto& only = s.song->create_track(Track::audio);
    only.setName("Solo");
    EXPECT_EQ(tracks_menu(only, true, s.patchbay), "Solo- ");
}

TEST(CableMenu, EntriesEnabledByKindAndDirection)
{
    vyr::test::offline_song s;
    auto& a = s.song->create_track(Track::audio);
    auto& b = s.song->create_track(Track::audio);
    auto& i = s.song->create_track(Track::instrument);
    auto& m = s.song->create_track(Track::midi);
    auto& c = s.song->create_track(Track::command);
    a.setName("a");
    b.setName("B");
    i.setName("i");
    m.setName("M");
    c.setName("c");
    // Sorted by upper-cased name: a, B, c, i, M.
    EXPECT_EQ(tracks_menu(a, true, s.patchbay), "a- B+ c- i+ M- ");
    EXPECT_EQ(tracks_menu(a, false, s.patchbay), "a- B+ c- i- M- ");
    EXPECT_EQ(tracks_menu(i, true, s.patchbay), "a- B- c- i- M+ ");
    EXPECT_EQ(tracks_menu(i, false, s.patchbay), "a+ B+ c- i- M- ");
    EXPECT_EQ(tracks_menu(m, true, s.patchbay), "a- B- c- i- M- ");
    EXPECT_EQ(tracks_menu(m, false, s.patchbay), "a- B- c- i+ M- ");

    // An existing cable disables its entry; choosing an entry passes the modifiers and both ends.
    s.song->mixer->connect(own_terminal(b, false), own_terminal(a, true), {}, {});
    EXPECT_EQ(tracks_menu(a, true, s.patchbay), "a- B- c- i+ M- ");
    std::uint32_t seen = 0;
    Audio::Terminal* from = nullptr;
    Audio::Terminal* to = nullptr;
    const auto items = make_add_cable_menu(true, a, s.patchbay, [&](std::uint32_t mods, Audio::Terminal& x, Audio::Terminal& y) {
        seen = mods;
        from = &x;
        to = &y;
    }, nullptr);
    kiv::event e;
    e.modifiers = kiv::modifier::option;
    items.back().children[3].handler.invoke(e);
    EXPECT_EQ(seen, kiv::modifier::option);
    EXPECT_EQ(from, other_track_terminal(i, true));
    EXPECT_EQ(to, own_terminal(a, true));
}

TEST(CableMenu, HardwareEntriesComeFirst)
{
    vyr::test::offline_song s;
    auto& a = s.song->create_track(Track::audio);
    auto& input = s.hardwareInput();
    const auto entry_for = [&](const Audio::Terminal& t) {
        const auto items = make_add_cable_menu(true, a, s.patchbay,
                                               [](std::uint32_t, Audio::Terminal&, Audio::Terminal&) {}, nullptr);
        EXPECT_EQ(items.size(), s.patchbay.audioInputs.size() + 1) << "every audio input, then Tracks";
        for (const auto& item : items)
            if (item.text == hardware_display_name(t))
                return std::optional<bool>(item.enabled);
        return std::optional<bool>();
    };
    EXPECT_EQ(entry_for(input), std::optional<bool>(true));
    s.song->mixer->connect(&input, own_terminal(a, true), input.name(), {});
    EXPECT_EQ(entry_for(input), std::optional<bool>(false)) << "an existing cable disables its entry";
}

TEST(CableMenu, ModifierRemovals)
{
    vyr::test::offline_song s;
    auto& a = s.song->create_track(Track::audio);
    auto& b = s.song->create_track(Track::audio);
    auto& d = s.song->create_track(Track::audio);
    auto& mix = *s.song->mixer;
    auto* own = own_terminal(a, true);
    auto* first = mix.connect(other_track_terminal(b, true), own, {}, {});
    auto* second = mix.connect(other_track_terminal(d, true), own, {}, {});
    auto* elsewhere = mix.connect(other_track_terminal(b, true), own_terminal(d, true), {}, {});
    auto* hardware = &s.hardwareInput();
    auto* fed = mix.connect(hardware, own_terminal(b, true), {}, {});

    using V = std::vector<Audio::Cable*>;
    EXPECT_EQ(cables_replaced_by(kiv::modifier::option, *own, *other_track_terminal(b, true)), (V { second, first }));
    EXPECT_EQ(cables_replaced_by(kiv::modifier::control, *own, *other_track_terminal(b, true)), (V { second, first }));
    EXPECT_EQ(cables_replaced_by(kiv::modifier::command, *own, *other_track_terminal(b, true)),
              (V { elsewhere, first })) << "Command clears the other track's output";
    EXPECT_TRUE(cables_replaced_by(kiv::modifier::command, *own_terminal(b, true), *hardware).empty())
        << "a device channel keeps its cables";
    EXPECT_TRUE(cables_replaced_by(0, *own, *other_track_terminal(b, true)).empty());
    (void)fed;
}

// The menu and the rows name a device channel the user named with nothing by
// its hardware name: a row with no text could not be told from the others.
TEST(CableRows, AnEmptyUserNameShowsTheHardwareName)
{
    vyr::test::offline_song s;
    auto& input = s.hardwareInput();
    const std::string hardware = input.name();
    ASSERT_FALSE(hardware.empty());
    Audio::Patchbay::userOverride(hardware, std::string());
    EXPECT_EQ(hardware_display_name(input), hardware);
    Audio::Patchbay::userOverride(hardware, std::string("Mic"));
    EXPECT_EQ(hardware_display_name(input), "Mic");
    Audio::Patchbay::userOverride(hardware, hardware);
}

TEST(CableRows, MissingEndsAreNamedFromTheCableName)
{
    EXPECT_EQ(missing_end_name("Patchbay_audio_inputs_Desk In (Stereo) 1/2 -> Song_Tracks_Bass_audio_inputs_Main", true),
              "Desk In (Stereo) 1/2");
    EXPECT_EQ(missing_end_name("Song_Bass_Main -> Patchbay_audio_outputs_Master", false), "Master");
    EXPECT_EQ(missing_end_name("nounderscore", true), "nounderscore");
}

} // namespace
