// Where the parts of the song screen lie for a given content view, and the
// texts the song-length, tempo and time-signature fields accept.
#include "arrangement/add_track_button.h"
#include "arrangement/edit_mode_panel.h"
#include "arrangement/modal_progress_overlay.h"
#include "arrangement/song_length.h"
#include "arrangement/song_screen.h"
#include "arrangement/transport_panel.h"

#include <gtest/gtest.h>

namespace {

using namespace event_surface;
using rect = kiv::trect<double>;

TEST(SongScreenGeometry, PanelsButtonsBarsAndOverlayFollowTheContentView)
{
    EXPECT_EQ(transport_panel_bounds({ 1280, 800 }), (rect { 513, 725, 495, 65 }));
    EXPECT_EQ(transport_panel_bounds({ 0, 0 }), (rect { -128, -76, 495, 65 })) << "no content view";
    EXPECT_EQ(edit_mode_panel_bounds({ 1000, 700 }), (rect { 929, 205, 65, 290 }));
    EXPECT_EQ(tool_strip_bounds({ 1000, 700 }), (rect { 934, 220, 55, 260 }));
    EXPECT_EQ(add_track_button_bounds(800), (rect { 94, 728.5, 60, 57 }));

    const auto overlay = progress_overlay_bounds({ 1000, 700 });
    EXPECT_EQ(overlay.overlay, (rect { 0, 0, 1000, 700 }));
    EXPECT_EQ(overlay.box, (rect { 345, 240, 310, 80 }));
    EXPECT_EQ(overlay.bar, (rect { 385, 262, 230, 16 }));
    EXPECT_EQ(overlay.label, (rect { 385, 288, 230, 16 }));

    const auto bars = scroller_bounds({ 800, 600 });
    EXPECT_EQ(bars.horizontal, (rect { 245, 506.5, 459, 12 }));
    EXPECT_EQ(bars.vertical, (rect { 710.5, 25, 12, 481 }));
    const auto tiny = scroller_bounds({ 300, 100 });
    EXPECT_EQ(tiny.horizontal, (rect { 245, 51.5, 0, 12 })) << "nothing negative";
    EXPECT_EQ(tiny.vertical, (rect { 251.5, 25, 12, 26 }));

    EXPECT_EQ(logo_bounds({ 800, 600 }, { 200, 60 }), (rect { 688, 560, 100, 30 }));
}

TEST(SongLength, IsShownAsMinutesAndSecondsRoundedUp)
{
    struct Case { double beats, bpm; const char* text; };
    for (const auto c : { Case { 192, 120, "01:36" }, Case { 191, 120, "01:36" }, Case { 7200, 120, "60:00" },
                          Case { 35998, 120, "299:59" }, Case { 0, 120, "00:00" } })
        EXPECT_EQ(song_length_text(c.beats, c.bpm, 44100), c.text) << c.beats;
}

TEST(SongLength, TypedAsMinutesAndSecondsBecomesWholeBeats)
{
    EXPECT_EQ(typed_song_beats("2:30", 120, 44100), 300.0);
    EXPECT_EQ(typed_song_beats("1:05", 100, 44100), 109.0) << "108.33 rounded up";
    EXPECT_EQ(typed_song_beats(" 0:30", 120, 48000), 60.0);
    for (const char* refused : { "0:29", "2:60", "300:00", "2-30", "abc", "", ":30", "-1:30", "2:" })
        EXPECT_FALSE(typed_song_beats(refused, 120, 44100).has_value()) << refused;
}

TEST(TransportFields, TypedTempoAndTimeSignature)
{
    EXPECT_EQ(transport::typed_tempo("95.7", 120), 95);
    EXPECT_EQ(transport::typed_tempo("300", 120), 230);
    EXPECT_EQ(transport::typed_tempo("12", 120), 60);
    EXPECT_EQ(transport::typed_tempo("letters", 97), 97);

    EXPECT_EQ(typed_numerator("7", 4), 7);
    for (const char* refused : { "17", "0", "4", "", "x" })
        EXPECT_FALSE(typed_numerator(refused, 4).has_value()) << refused;
    EXPECT_EQ(typed_denominator("8", 4), 8);
    for (const char* refused : { "2", "16", "4", "" })
        EXPECT_FALSE(typed_denominator(refused, 4).has_value()) << refused;
}

TEST(EditModePanel, ToolPositionsChooseTheModes)
{
    EXPECT_EQ(edit_mode_of_tool(0), 3);
    EXPECT_EQ(edit_mode_of_tool(1), 0);
    EXPECT_EQ(edit_mode_of_tool(2), 1);
    EXPECT_EQ(edit_mode_of_tool(3), 2);
}

} // namespace
