// The Song menu's loop and caret commands and the View menu's zooms on a
// shown song, headless: the reference clips of selected record loops with
// their undo, Name/Choose, the Shift range and the "e" smart move, and the
// zoom steps about the caret within the surface's limits.
#include "arrangement/loops/loop_node.h"
#include "arrangement/song_commands.h"
#include "arrangement/surface/region_node.h"
#include "arrangement/surface/selection_area.h"
#include "model/loop.h"
#include "model/midi_clip.h"
#include "tests/support/surface_harness.h"
#include "ui_toolkit/key_code.h"
#include "ui_toolkit/menu_item.h"
#include "ui_toolkit/stage.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Score::Region;
using Track = Audio::Track;
using event_surface::SelectionArea;
using event_surface::surface_node;
using vyr::test::surface_harness;
namespace commands = event_surface::commands;
using step_state = kiv::handler::state;

event_surface::arrangement_view& view_of(surface_harness& h) { return *h.surface().view(); }

std::shared_ptr<Midi::Clip> take(surface_harness& h, int number)
{
    return std::make_shared<Midi::Clip>(h.song().clipRegistry, number);
}

std::shared_ptr<Score::Loop> loop_on(surface_harness& h, int lane, double beat)
{
    auto* node = h.lane(lane).region_at(beat);
    return node ? std::dynamic_pointer_cast<Score::Loop>(node->region()) : nullptr;
}

step_state gesture(int kind, int value, boost::any payload = {})
{
    step_state s;
    s.kind = kind;
    s.value = value;
    s.payload = std::move(payload);
    return s;
}

TEST(LoopCommands, ReferenceClipsChangeOnlySelectedRecordLoopsAsOneUndoStepEach)
{
    surface_harness h({ Track::midi, Track::audio });
    h.place(0, 0, 4, Region::RecordLoop, "Rec");
    h.place(0, 4, 8, Region::PlayLoop);
    h.place(1, 0, 4, Region::RecordLoop, "Other");
    const auto first = take(h, 1);
    const auto second = take(h, 2);
    loop_on(h, 0, 1)->performance(first);
    loop_on(h, 0, 5)->performance(second); // a play loop with a take of its own
    commands::select_all(view_of(h), -2);
    const auto& stack = kiv::detail::impl_of(h.stage()).undo.undo_stack;

    commands::set_reference_clips(view_of(h));
    EXPECT_EQ(stack.back().name, "Set as reference take");
    EXPECT_EQ(loop_on(h, 0, 1)->panic_take(), first);
    EXPECT_EQ(loop_on(h, 0, 5)->panic_take(), nullptr) << "play loops are skipped";

    loop_on(h, 0, 1)->performance(second);
    commands::select_all(view_of(h), -2);
    commands::reset_to_reference_clips(view_of(h));
    EXPECT_EQ(stack.back().name, "Reset to reference clips");
    EXPECT_EQ(loop_on(h, 0, 1)->current_take(), first);
    EXPECT_EQ(loop_on(h, 0, 1)->takes().size(), 2u) << "the reference moves to the front of the history";

    commands::select_all(view_of(h), -2);
    commands::empty_clips(view_of(h));
    EXPECT_EQ(stack.back().name, "Clear out clips");
    EXPECT_EQ(loop_on(h, 0, 1)->current_take(), nullptr);
    EXPECT_TRUE(loop_on(h, 0, 1)->takes().empty());
    EXPECT_EQ(loop_on(h, 0, 5)->current_take(), second);
    h.undo();
    EXPECT_EQ(loop_on(h, 0, 1)->current_take(), first) << "undo puts back the loops as they were";

    // A record loop without a take clears its reference; without a reference, reset leaves it.
    commands::select_all(view_of(h), -2);
    commands::empty_clips(view_of(h));
    commands::select_all(view_of(h), -2);
    commands::set_reference_clips(view_of(h));
    EXPECT_EQ(loop_on(h, 0, 1)->panic_take(), nullptr);
    commands::select_all(view_of(h), -2);
    const auto depth = stack.size();
    commands::reset_to_reference_clips(view_of(h));
    EXPECT_EQ(loop_on(h, 0, 1)->current_take(), nullptr);
    EXPECT_GT(stack.size(), depth) << "recorded even when nothing changed";
    EXPECT_EQ(stack.back().name, "Reset to reference clips");
}

TEST(LoopCommands, NameOrChooseEditsARecordLoopsNameAndDoesNothingOffRegions)
{
    surface_harness h({ Track::audio });
    h.place(0, 0, 4, Region::RecordLoop, "Rec");
    auto& s = h.surface();
    s.caret(0, 6);
    commands::name_or_choose_loop(view_of(h));
    auto* node = dynamic_cast<event_surface::LoopNode*>(h.lane(0).region_at(1));
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(node->name_label->editing);
    s.caret(0, 1);
    commands::name_or_choose_loop(view_of(h));
    ASSERT_TRUE(node->name_label->editing);
    kiv::event enter;
    enter.type = kiv::event_type::key_down;
    node->name_label->edit_text = "Verse";
    enter.key_code = kiv::key_code::return_key;
    node->name_label->on_key_down(enter);
    EXPECT_EQ(node->region()->name(), "Verse");
    h.frame();
    EXPECT_FALSE(node->name_label->interactive_flag) << "clicks on the name select the region again";
}

TEST(LoopCommands, SelectRangeGrowsFromTheCaretWhereShiftWentDown)
{
    surface_harness h({ Track::audio, Track::audio, Track::audio });
    auto& s = h.surface();
    auto& area = *s.selection();
    s.snap_to_grid(false);

    // From the menu: eight caret steps to the right on the caret's lane.
    s.caret(1, 4);
    s.edit_mode(surface_node::red_pen);
    commands::select_range(view_of(h), gesture(2, -2));
    EXPECT_EQ(s.edit_mode(), surface_node::select);
    const auto r = area.selected_rect();
    EXPECT_EQ(r.x, 4);
    EXPECT_GT(r.w, 0);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.h, 1);
    const double eight_steps = r.w;

    // Shift then Up only: the rectangle still spans one caret step.
    s.caret(1, 4);
    auto st = commands::select_range(view_of(h), gesture(1, 0));
    st.kind = 2;
    st.value = 3;
    st = commands::select_range(view_of(h), st);
    const auto up = area.selected_rect();
    EXPECT_EQ(up.y, 0);
    EXPECT_EQ(up.h, 2);
    EXPECT_EQ(up.x, 4);
    EXPECT_NEAR(up.w * 8, eight_steps, 1e-9);

    // The hidden Control alternative makes the next moves jump region edges until Control is up.
    h.place(0, 4, 20, Region::RecordLoop, "Long");
    s.caret(0, 4);
    st = commands::select_range(view_of(h), gesture(1, 0));
    st.kind = 2;
    st.value = 4;
    st = commands::select_range(view_of(h), st);
    st.value = 1;
    st = commands::select_range(view_of(h), st);
    EXPECT_EQ(s.caret_beat(), 20);
    st.kind = 1;
    st.event.type = kiv::event_type::key_up;
    st.event.key_code = kiv::key_code::control;
    st = commands::select_range(view_of(h), st);
    st.kind = 2;
    st.value = 1;
    commands::select_range(view_of(h), st);
    EXPECT_NEAR(s.caret_beat(), 20 + eight_steps / 8, 1e-9) << "a plain step again";
    EXPECT_EQ(area.selected_rect().x, 4) << "the anchor stays";

    auto end = commands::select_range(view_of(h), gesture(0, 0, st.payload));
    EXPECT_TRUE(end.payload.empty());
}

TEST(ZoomCommands, StepsAboutTheCaretWithinTheLimitsAndSmartMoveJumpsEdges)
{
    surface_harness h(std::vector<Track::Type>(6, Track::audio));
    auto& s = h.surface();
    const auto zoom_to = [&s](double x, double y) {
        auto camera = s.camera();
        camera.log_zoom_x = x;
        camera.log_zoom_y = y;
        s.jump_camera(camera);
    };
    struct Case { void (*zoom)(event_surface::arrangement_view&, int); int arg; double dx, dy; };
    const Case cases[] = {
        { commands::zoom_time, 1, 0.44999999999999996, 0 },
        { commands::zoom_time, -2, 0.44999999999999996, 0 },
        { commands::zoom_vertical, 1, 0, 0.30000000000000004 },
        { commands::zoom_combined, 1, 0.8999999999999999, 0.30000000000000004 },
        { commands::zoom_combined, 0, -0.8999999999999999, -0.30000000000000004 },
    };
    for (const auto& c : cases)
    {
        zoom_to(1, 0.5);
        c.zoom(view_of(h), c.arg);
        EXPECT_DOUBLE_EQ(s.camera_target().log_zoom_x, 1 + c.dx) << c.arg;
        EXPECT_DOUBLE_EQ(s.camera_target().log_zoom_y, 0.5 + c.dy) << c.arg;
        EXPECT_EQ(s.camera_target().weight, 1);
    }
    zoom_to(0, 0);
    commands::zoom_time(view_of(h), 0);
    EXPECT_EQ(s.camera_target().log_zoom_x, s.min_log_zoom().x) << "no further out than the whole song";

    // "e" held shows the zoom tool; an arrow returns to the arrow and acts.
    h.place(0, 4, 8, Region::RecordLoop, "R");
    s.caret(0, 5);
    auto st = commands::smart_move(view_of(h), gesture(1, 0));
    EXPECT_EQ(s.edit_mode(), surface_node::zoom);
    st.kind = 2;
    st.value = 1;
    st = commands::smart_move(view_of(h), st);
    EXPECT_EQ(s.edit_mode(), surface_node::select);
    EXPECT_EQ(s.caret_beat(), 8);
    zoom_to(3, std::log(2.0));
    st.value = 2;
    commands::smart_move(view_of(h), st);
    EXPECT_DOUBLE_EQ(s.camera_target().log_zoom_x, 2.1);
    EXPECT_NEAR(s.camera_target().log_zoom_y, std::log(2.0) - 0.3, 1e-12);
    EXPECT_TRUE(commands::smart_move(view_of(h), gesture(0, 0, st.payload)).payload.empty());
}

} // namespace
