// The Edit menu's commands on a shown song, headless: what Copy, Cut,
// Delete and Forward delete do to the regions, the caret and the
// selection; the Select All cycle; Escape taking the rectangle, then the loop.
#include "arrangement/insert_clipboard.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/region_clipboard.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "audio/channel.h"
#include "audio/transport.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

namespace {

using Shown = std::vector<std::tuple<std::string, double, double>>;
using Score::Region;
using Track = Audio::Track;
using event_surface::SelectionArea;
using event_surface::surface_node;
using vyr::test::surface_harness;
namespace commands = event_surface::commands;

const std::vector<Track::Type> six_audio(6, Track::audio);

event_surface::arrangement_view& view_of(surface_harness& h) { return *h.surface().view(); }


std::vector<std::string> selected_names(surface_harness& h)
{
    std::vector<std::string> names;
    for (const auto& node : h.surface().selection()->items)
        names.push_back(std::string(node->region()->name()));
    std::sort(names.begin(), names.end());
    return names;
}

class EditCommands : public testing::Test
{
protected:
    void TearDown() override { event_surface::region_clipboard().clear(); }
};

TEST_F(EditCommands, CopyAndCutOfARectangleLeaveTheCaretAtItsTopRightAndNothingSelected)
{
    surface_harness h(six_audio);
    h.place(2, 8, 12, Region::RecordLoop, "A");
    h.place(4, 10, 16, Region::RecordLoop, "B");
    auto& s = h.surface();

    // Nothing selected: the clipboard and the caret stay; the arrow comes back.
    event_surface::region_clipboard() = { {} };
    s.caret(1, 3);
    s.edit_mode(surface_node::red_pen);
    commands::copy(view_of(h));
    EXPECT_EQ(event_surface::region_clipboard().size(), 1u);
    EXPECT_EQ(s.caret_lane(), 1);
    EXPECT_EQ(s.caret_beat(), 3);
    EXPECT_EQ(s.edit_mode(), surface_node::select);

    s.selection()->select_range({ 4, 16.0 }, { 2, 8.0 });
    commands::copy(view_of(h));
    EXPECT_EQ(event_surface::region_clipboard().size(), 3u) << "one row per lane of the rectangle";
    EXPECT_EQ(s.caret_lane(), 2);
    EXPECT_EQ(s.caret_beat(), 16);
    EXPECT_TRUE(s.selection()->items.empty());
    EXPECT_EQ(s.selection()->selected_rect(), (kiv::trect<double> {}));
    EXPECT_EQ(h.shown(2), (Shown { { "A", 8, 12 } })) << "copying removes nothing";

    s.selection()->select_range({ 2, 8.0 }, { 4, 16.0 });
    commands::cut(view_of(h));
    EXPECT_TRUE(h.shown(2).empty() && h.shown(4).empty());
    EXPECT_EQ(h.newest_undo(), "Delete selection area");
    EXPECT_EQ(event_surface::region_clipboard().size(), 3u);
    EXPECT_EQ(kiv::detail::impl_of(h.stage()).focus_node, &s);

    // What was cut comes back at the caret.
    s.caret(3, 40);
    commands::paste(view_of(h), -2);
    EXPECT_EQ(h.newest_undo(), "Paste selection area");
    EXPECT_EQ(h.shown(3), (Shown { { "A", 40, 44 } }));
    EXPECT_EQ(h.shown(5), (Shown { { "B", 42, 48 } }));
    h.undo();
    h.undo();
    EXPECT_EQ(h.shown(2), (Shown { { "A", 8, 12 } }));
    EXPECT_TRUE(h.shown(3).empty());
}

TEST_F(EditCommands, DeleteWithoutASelectionTakesTheTimeBackToTheRegionEdgeForwardOnlyMoves)
{
    surface_harness h({ Track::audio, Track::audio });
    h.place(0, 4, 8, Region::RecordLoop, "Before");
    h.place(0, 9, 12, Region::RecordLoop, "Across");
    h.place(1, 8, 11, Region::RecordLoop, "Other lane");
    auto& s = h.surface();
    // Inside "Across" the previous edge is its start: the time from 9 to 10 goes.
    s.caret(0, 10);
    commands::delete_backward(view_of(h));
    ASSERT_EQ(h.shown(0).size(), 2u);
    EXPECT_EQ(std::get<2>(h.shown(0)[0]), 8);
    EXPECT_EQ(std::get<1>(h.shown(0)[1]), 10) << "what was left of the caret's region went";
    EXPECT_EQ(h.shown(1), (Shown { { "Other lane", 8, 11 } }));
    EXPECT_EQ(s.caret_beat(), 9);
    EXPECT_EQ(h.newest_undo(), "Delete selection area");
    h.undo();
    EXPECT_EQ(h.shown(0), (Shown { { "Before", 4, 8 }, { "Across", 9, 12 } }));

    // Three beats after a region's end: back to that end, and the region ending there is selected.
    s.selection()->forget();
    s.caret(0, 15);
    commands::delete_backward(view_of(h));
    EXPECT_EQ(s.caret_beat(), 12);
    EXPECT_EQ(selected_names(h), (std::vector<std::string> { "Across" }));

    // Forward: the first press moves to the next edge and selects what starts there; the second deletes it.
    s.selection()->forget();
    s.caret(0, 2);
    const auto depth = kiv::detail::impl_of(h.stage()).undo.undo_stack.size();
    commands::delete_forward(view_of(h));
    EXPECT_EQ(s.caret_beat(), 4);
    EXPECT_EQ(kiv::detail::impl_of(h.stage()).undo.undo_stack.size(), depth) << "nothing deleted";
    EXPECT_EQ(selected_names(h), (std::vector<std::string> { "Before" }));
    commands::delete_forward(view_of(h));
    EXPECT_EQ(h.shown(0), (Shown { { "Across", 9, 12 } }));
    EXPECT_EQ(s.caret_beat(), 8) << "the right edge of what went";
    EXPECT_EQ(h.newest_undo(), "Delete selected items");
    // The step's snapshot from before the erase brings the item back; redo takes it again.
    h.undo();
    EXPECT_EQ(h.shown(0), (Shown { { "Before", 4, 8 }, { "Across", 9, 12 } }));
    h.redo();
    EXPECT_EQ(h.shown(0), (Shown { { "Across", 9, 12 } }));
}

TEST_F(EditCommands, SelectAllCyclesLaneEverythingNothingFromTheKeysAndTakesAllFromTheMenu)
{
    surface_harness h({ Track::audio, Track::audio });
    h.place(0, 0, 2, Region::RecordLoop, "A");
    h.place(0, 4, 6, Region::RecordLoop, "B");
    h.place(1, 0, 2, Region::RecordLoop, "C");
    auto& s = h.surface();
    s.caret(0, 1);
    s.move_caret_up(0); // on lane 0: the keyboard has the caret, which stays
    const std::vector<std::vector<std::string>> cycle = { { "A", "B" }, { "A", "B", "C" }, {}, { "A", "B" } };
    for (std::size_t i = 0; i < cycle.size(); ++i)
    {
        commands::select_all(view_of(h), 0);
        EXPECT_EQ(selected_names(h), cycle[i]) << "press " << i + 1;
    }
    commands::select_all(view_of(h), -2);
    EXPECT_EQ(selected_names(h), (std::vector<std::string> { "A", "B", "C" }));
    for (const auto& node : s.selection()->items)
        EXPECT_TRUE(node->selected);
    // Any other clearing starts the cycle again with the lane.
    commands::copy(view_of(h));
    commands::select_all(view_of(h), 0);
    EXPECT_EQ(selected_names(h), (std::vector<std::string> { "A", "B" }));
}

TEST_F(EditCommands, EscapeTakesTheRectangleThenTheSelectedRegionsThenTheGlobalLoop)
{
    surface_harness h({ Track::audio, Track::audio });
    h.place(0, 0, 2, Region::RecordLoop, "A");
    auto& s = h.surface();
    auto& transport = *h.song().transport;
    commands::toggle_global_loop(view_of(h), -2);
    ASSERT_TRUE(transport.cycleEnabled.load());
    s.selection()->mode = SelectionArea::rectangle_mode;
    s.selection()->select_range({ 0, 0.0 }, { 1, 4.0 });
    commands::clear_selection_or_loop(view_of(h));
    EXPECT_FALSE(s.selection()->visible);
    EXPECT_EQ(selected_names(h), (std::vector<std::string> { "A" })) << "what the rectangle selected stays";
    EXPECT_TRUE(transport.cycleEnabled.load());
    EXPECT_EQ(kiv::detail::impl_of(h.stage()).focus_node, &s);
    commands::clear_selection_or_loop(view_of(h));
    EXPECT_TRUE(s.selection()->items.empty());
    EXPECT_TRUE(transport.cycleEnabled.load());
    commands::clear_selection_or_loop(view_of(h));
    EXPECT_FALSE(transport.cycleEnabled.load());
    EXPECT_FALSE(s.global_loop_marker().visible);
}

TEST_F(EditCommands, PasteOfACopiedInsertReplacesTheFirstWhereItFitsAndIsRefusedWhereItDoesNot)
{
    surface_harness h({ Track::instrument, Track::instrument, Track::audio });
    h.lane(0).add_insert("Test Note");
    h.lane(1).add_insert("Test Note");
    auto& copied = h.lane(0).track.channel()->inserts[0];
    const auto name = event_surface::copy_insert_to_clipboard(h.stage(), copied, "t", 0);
    ASSERT_FALSE(name.empty());
    const auto flashed = [&h] {
        const auto* text = kiv::detail::impl_of(h.stage()).flash_text;
        return text != nullptr ? text->text_value : std::string();
    };
    auto& s = h.surface();

    s.caret(1, 0);
    commands::paste(view_of(h), -2);
    EXPECT_EQ(flashed(), "Pasted " + name);
    EXPECT_EQ(h.lane(1).track.channel()->inserts.size(), 1u) << "the first insert is replaced, not followed";

    s.caret(2, 0);
    commands::paste(view_of(h), -2);
    EXPECT_EQ(flashed(), event_surface::wrong_plugin_type_message);
    EXPECT_TRUE(h.lane(2).track.channel()->inserts.empty());
    EXPECT_TRUE(h.shown(2).empty()) << "no regions pasted instead";
}

} // namespace
