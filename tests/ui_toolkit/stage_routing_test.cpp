// The router on a small tree with made-up events: presses, clicks, drags,
// hover, the mouse-over set, scroll owners, modifier keys, file drags, nodes
// that remove themselves and hooks that throw.
#include "toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace kiv;

namespace {

std::string at(const event& e)
{
    std::ostringstream out;
    out << '@' << e.position.x << ',' << e.position.y;
    return out.str();
}

std::string phase_name(event_phase p)
{
    switch (p)
    {
    case event_phase::began: return "began";
    case event_phase::changed: return "changed";
    case event_phase::ended: return "ended";
    case event_phase::cancelled: return "cancelled";
    case event_phase::momentum: return "momentum";
    default: return "phase" + std::to_string(static_cast<int>(p));
    }
}

class routing : public ::testing::Test
{
protected:
    routing()
    {
        root.set_bounds({0, 0, 800, 600});
        panel.set_bounds({100, 100, 400, 300});
        button.set_bounds({150, 150, 50, 50});
        other.set_bounds({550, 100, 200, 200});
    }

    // Logs "<name> <hook>" for every hook; the hooks named in `takes` consume their event.
    void watch(node& n, const std::string& name, std::set<std::string> takes = {})
    {
        auto hook = [this, name, takes](const std::string& what, bool detail = false) {
            return [this, name, takes, what, detail](const event& e) {
                std::string line = name + " " + what;
                if (detail)
                    line += " " + phase_name(e.phase) + at(e);
                log.push_back(line);
                if (e.type != event_type::mouse_down && e.type != event_type::mouse_up)
                    EXPECT_EQ(e.click_count, 0) << "made-up events carry no click count";
                if (takes.contains(what))
                    e.handled = true;
            };
        };
        struct watched
        {
            node::event_hook node::*member;
            const char* what;
            bool detail;
        };
        // The hooks whose phase and position matter print them too.
        static const watched hooks[] = {
            {&node::mouse_down, "down", false},         {&node::mouse_up, "up", false},
            {&node::mouse_click, "click", true},        {&node::mouse_drag, "drag", true},
            {&node::mouse_move, "move", false},         {&node::hover_enter, "hover_enter", false},
            {&node::hover_exit, "hover_exit", false},   {&node::mouse_enter, "enter", false},
            {&node::mouse_exit, "exit", false},         {&node::mouse_scroll, "scroll", true},
            {&node::mouse_magnify, "magnify", false},   {&node::drag_enter, "drag_enter", false},
            {&node::drag_exit, "drag_exit", false},     {&node::drag_move, "drag_move", false},
            {&node::drag_drop, "drop", false},
        };
        for (const auto& h : hooks)
            n.*h.member = hook(h.what, h.detail);
    }

    bool route(const event& e) { return impl.route(e); }
    bool press(double x, double y) { return route(test::pointer_event(event_type::mouse_down, x, y)); }
    bool drag(double x, double y) { return route(test::drag_event(event_phase::began, x, y)); }
    bool release(double x, double y) { return route(test::pointer_event(event_type::mouse_up, x, y)); }
    bool move(double x, double y) { return route(test::pointer_event(event_type::mouse_move, x, y, 0, 0)); }
    bool file_drag(event_type type, double x, double y)
    {
        event e = test::pointer_event(type, x, y, 0, 0);
        e.phase = event_phase::changed;
        return route(e);
    }
    bool scroll(event_phase phase, double x, double y)
    {
        event e = test::scroll_event(phase, 0, 40);
        e.position = {x, y};
        return route(e);
    }

    std::vector<std::string> take_log() { return std::exchange(log, {}); }

    std::unique_ptr<stage> s = test::make_stage(800, 600);
    stage_impl& impl = kiv::detail::impl_of(*s);
    node& root = test::install_root(*s);
    node& panel = root.add_child<node>();
    node& button = panel.add_child<node>();
    node& other = root.add_child<node>();
    std::vector<std::string> log;
};

using lines = std::vector<std::string>;

TEST_F(routing, a_press_bubbles_until_a_node_takes_it_and_the_release_clicks_the_node_under_it)
{
    watch(button, "button");
    watch(panel, "panel", {"down", "click"});
    watch(root, "root");
    EXPECT_TRUE(press(160, 160));
    EXPECT_EQ(take_log(), (lines {"button enter", "panel enter", "root enter", "button down", "panel down"}));
    EXPECT_EQ(impl.mouse_down_event.type, event_type::mouse_down);

    // Released over the panel only: the click goes to the node under the release point.
    EXPECT_TRUE(release(300, 300));
    EXPECT_EQ(take_log(), (lines {"button exit", "panel click began@300,300"}));
    EXPECT_EQ(impl.mouse_down_event.type, event_type::none);

    // Without a press there is no click, and an untaken release reaches on_mouse_up.
    EXPECT_FALSE(release(300, 300));
    EXPECT_EQ(take_log(), (lines {"panel up", "root up"}));
}

struct drag_case
{
    const char* name;
    double dx, dy;
    lines expected;
};

class drag_threshold : public routing, public ::testing::WithParamInterface<drag_case>
{
};

TEST_P(drag_threshold, a_drag_begins_at_five_points_on_either_axis_at_the_press_position)
{
    watch(button, "button", {"drag", "click"});
    press(160, 160);
    take_log();
    const auto& c = GetParam();
    drag(160 + c.dx, 160 + c.dy);
    release(160 + c.dx, 160 + c.dy);
    EXPECT_EQ(take_log(), c.expected);
    EXPECT_EQ(impl.drag_receiver, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    routing, drag_threshold,
    ::testing::Values(drag_case {"four_points_both_ways", 4, 4, {"button click began@164,164"}},
                      drag_case {"back_four_points", -4, -4, {"button click began@156,156"}},
                      drag_case {"five_points_right",
                                 5,
                                 0,
                                 {"button drag began@160,160", "button drag ended@165,160"}},
                      drag_case {"five_points_up", 0, -5, {"button drag began@160,160", "button drag ended@160,155"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(routing, a_taken_drag_goes_to_its_receiver_outside_the_box_only)
{
    watch(button, "button", {"drag"});
    watch(other, "other");
    press(160, 160);
    take_log();
    EXPECT_TRUE(drag(170, 160));
    EXPECT_EQ(impl.drag_receiver, &button);
    EXPECT_TRUE(impl.mouse_dragging);
    EXPECT_TRUE(drag(600, 200)) << "the receiver keeps the drag over another node";
    EXPECT_FALSE(drag(162, 162)) << "back inside the box: dropped";
    EXPECT_TRUE(release(600, 200));
    EXPECT_EQ(take_log(), (lines {"button drag began@160,160", "button drag changed@600,200", "button exit",
                                  "other enter", "button drag ended@600,200"}));
    EXPECT_FALSE(impl.mouse_dragging);
}

TEST_F(routing, a_drag_nobody_takes_is_offered_again_and_the_release_clicks)
{
    watch(button, "button");
    watch(other, "other", {"click"});
    press(160, 160);
    take_log();
    EXPECT_FALSE(drag(170, 160));
    EXPECT_FALSE(drag(180, 160));
    EXPECT_TRUE(release(600, 200));
    EXPECT_EQ(take_log(), (lines {"button drag began@160,160", "button drag began@160,160", "button exit",
                                  "other enter", "other click began@600,200"}));

    // A drag event without a press (it began outside the window) reaches nobody.
    EXPECT_FALSE(drag(620, 200));
    EXPECT_TRUE(take_log().empty());
}

TEST_F(routing, hover_goes_to_the_innermost_taker_and_leaves_once)
{
    watch(button, "button", {"hover_enter"});
    watch(panel, "panel");
    EXPECT_TRUE(move(160, 160));
    EXPECT_EQ(impl.hover_node, &button);
    EXPECT_TRUE(move(170, 170));
    // Out of the button but still in the panel, which does not take hover.
    EXPECT_FALSE(move(300, 300));
    EXPECT_EQ(impl.hover_node, nullptr);
    EXPECT_FALSE(move(310, 300));
    EXPECT_EQ(take_log(), (lines {"button hover_enter", "button enter", "panel enter", "button move", "panel move",
                                  "button move", "panel move", "button hover_exit", "panel hover_enter",
                                  "button exit", "panel move", "panel hover_enter", "panel move"}));

    // Other kinds only take hover away.
    move(160, 160);
    take_log();
    press(600, 200);
    EXPECT_EQ(impl.hover_node, nullptr);
    auto left = take_log();
    std::sort(left.begin() + 1, left.end());
    EXPECT_EQ(left, (lines {"button hover_exit", "button exit", "panel exit"}));
}

TEST_F(routing, leaving_the_view_ends_hover_and_exits_every_node_under_the_pointer)
{
    watch(button, "button", {"hover_enter"});
    watch(panel, "panel");
    watch(root, "root");
    move(160, 160);
    take_log();
    // The desktop reports the pointer leaving the window at the last point inside it.
    EXPECT_FALSE(route(test::pointer_event(event_type::mouse_exit, 160, 160, 0, 0)));
    EXPECT_EQ(impl.hover_node, nullptr);
    EXPECT_TRUE(impl.mouse_over_nodes.empty());
    auto left = take_log();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.front(), "button hover_exit");
    std::sort(left.begin() + 1, left.end());
    EXPECT_EQ(left, (lines {"button hover_exit", "button exit", "panel exit", "root exit"}));

    // Coming back hovers again.
    move(160, 160);
    EXPECT_EQ(impl.hover_node, &button);
    EXPECT_EQ(take_log().front(), "button hover_enter");
}

TEST_F(routing, the_mouse_over_set_follows_the_pointer_along_the_ancestry)
{
    move(160, 160);
    EXPECT_EQ(impl.mouse_over_nodes.size(), 3u);
    EXPECT_TRUE(std::is_sorted(impl.mouse_over_nodes.begin(), impl.mouse_over_nodes.end()));
    move(600, 200);
    std::vector<node*> expected {&root, &other};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(impl.mouse_over_nodes, expected);
}

TEST_F(routing, a_scroll_gesture_stays_with_the_node_that_took_its_start)
{
    watch(button, "button", {"scroll"});
    watch(other, "other", {"scroll"});
    EXPECT_TRUE(scroll(event_phase::began, 160, 160));
    EXPECT_TRUE(scroll(event_phase::changed, 600, 200));
    EXPECT_FALSE(scroll(event_phase::momentum_began, 600, 200));
    EXPECT_FALSE(scroll(event_phase::may_begin, 600, 200));
    EXPECT_TRUE(scroll(event_phase::momentum, 600, 200));
    EXPECT_TRUE(scroll(event_phase::momentum_ended, 600, 200));
    EXPECT_TRUE(impl.scroll_owner.expired());
    // Wheel steps without an owner go to the node under the pointer.
    EXPECT_TRUE(scroll(event_phase::momentum, 600, 200));
    EXPECT_EQ(take_log(), (lines {"button enter", "button scroll began@160,160", "button exit", "other enter",
                                  "button scroll changed@600,200", "button scroll momentum@600,200",
                                  "button scroll ended@600,200", "other scroll momentum@600,200"}));
}

TEST_F(routing, a_dead_scroll_owner_lets_later_steps_bubble)
{
    watch(other, "other", {"scroll"});
    auto& doomed = root.add_child<node>();
    doomed.set_bounds({0, 450, 100, 100});
    doomed.mouse_scroll = [](const event& e) { e.handled = true; };
    scroll(event_phase::began, 50, 500);
    root.remove_child(&doomed);
    EXPECT_TRUE(scroll(event_phase::changed, 600, 200));
    EXPECT_EQ(take_log(), (lines {"other enter", "other scroll changed@600,200"}));
}

TEST_F(routing, modifier_changes_become_key_events_in_table_order)
{
    std::vector<std::pair<event_type, key_code>> keys;
    auto record = [&](const event& e) {
        keys.emplace_back(e.type, e.key_code);
        EXPECT_FALSE(e.repeat);
    };
    // Before any pointer event the keys go to the node under the view's centre.
    panel.key_down = record;
    panel.key_up = record;
    event flags;
    flags.type = event_type::flags_changed;
    flags.modifiers = modifier::shift | modifier::command;
    route(flags);
    flags.modifiers = modifier::shift | modifier::command | modifier::caps_lock;
    route(flags);
    flags.modifiers = modifier::command;
    route(flags);
    EXPECT_EQ(keys, (std::vector<std::pair<event_type, key_code>> {{event_type::key_down, key_code::shift},
                                                                  {event_type::key_down, key_code::command},
                                                                  {event_type::key_down, key_code::caps_lock},
                                                                  {event_type::key_up, key_code::shift},
                                                                  {event_type::key_up, key_code::caps_lock}}));

    // While text is edited in place its node reads the modifiers; nothing is recorded.
    keys.clear();
    auto& field = root.add_child<text_node>();
    field.editing = true;
    impl.focus(field);
    flags.modifiers = modifier::option;
    EXPECT_FALSE(route(flags));
    EXPECT_EQ(impl.last_modifier_flags, modifier::command);
    field.editing = false;
    route(flags);
    EXPECT_EQ(keys, (std::vector<std::pair<event_type, key_code>> {{event_type::key_up, key_code::command},
                                                                  {event_type::key_down, key_code::option}}));
}

TEST_F(routing, taking_the_focus_clears_a_pending_shortcut_only_when_another_node_had_it)
{
    // The first half of a two-key shortcut survives a first focus, as when a
    // click focuses a button with nothing focused before.
    int clears = 0;
    impl.reset_shortcut_state = [&clears] { ++clears; };
    std::vector<std::string> losses;
    panel.lose_focus = [&losses](node&) { losses.emplace_back("panel"); };
    impl.focus(panel);
    EXPECT_EQ(clears, 0);
    impl.focus(panel);
    EXPECT_EQ(clears, 0);
    impl.focus(button);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(losses, (std::vector<std::string> {"panel"}));
    EXPECT_EQ(impl.previous_focus_node, &panel);
}

TEST_F(routing, keys_go_to_the_node_under_the_pointer_or_the_view_centre_first)
{
    std::vector<node*> targets;
    for (node* n : {&root, &panel, &button, &other})
        n->key_down = [&targets, n](const event&) { targets.push_back(n); };
    // Before any pointer event, the centre of the 800 x 600 view (inside the panel).
    route(test::key_event(key_code::a));
    move(160, 160);
    route(test::key_event(key_code::a));
    // Over no node at all (outside the view while a drag goes on): the root.
    move(850, 650);
    route(test::key_event(key_code::a));
    EXPECT_EQ(targets, (std::vector<node*> {&panel, &button, &root}));
}

TEST_F(routing, a_file_drag_finds_its_target_moves_over_it_and_drops)
{
    watch(button, "button", {"drag_enter", "drag_move", "drop"});
    watch(other, "other", {"drag_move"});
    EXPECT_TRUE(file_drag(event_type::drag_enter, 160, 160));
    EXPECT_EQ(impl.drop_target, &button);
    EXPECT_TRUE(file_drag(event_type::drag_move, 170, 170));
    // Leaving it: an exit, and the node that takes drag_move but not drag_enter
    // becomes the target from then on.
    EXPECT_TRUE(file_drag(event_type::drag_move, 600, 200));
    EXPECT_EQ(impl.drop_target, &other);
    EXPECT_TRUE(file_drag(event_type::drag_move, 610, 200));
    EXPECT_EQ(take_log(), (lines {"button drag_enter", "button enter", "button drag_move", "button exit",
                                  "other enter", "button drag_exit", "other drag_enter", "other drag_move",
                                  "other drag_move"}));

    // Out of the window and back in over another node: the old target hears of it twice.
    EXPECT_FALSE(file_drag(event_type::drag_exit, 900, 200));
    EXPECT_EQ(impl.drop_target, &other);
    EXPECT_TRUE(file_drag(event_type::drag_enter, 160, 160));
    EXPECT_TRUE(file_drag(event_type::drag_drop, 160, 160));
    EXPECT_EQ(impl.drop_target, nullptr);
    EXPECT_EQ(take_log(), (lines {"other drag_exit", "button drag_enter", "other drag_exit", "button drop",
                                  "other exit", "button enter"}));

    // The release that ends the drop is not a mouse_up; the next one is.
    EXPECT_FALSE(release(160, 160));
    EXPECT_TRUE(take_log().empty());
    release(160, 160);
    EXPECT_EQ(take_log(), (lines {"button up"}));
}

TEST_F(routing, a_drop_nobody_takes_reports_unhandled)
{
    watch(other, "other");
    EXPECT_FALSE(file_drag(event_type::drag_enter, 600, 200));
    EXPECT_FALSE(file_drag(event_type::drag_drop, 600, 200));
    EXPECT_EQ(take_log(), (lines {"other drag_enter", "other drop", "other enter"}));
}

TEST_F(routing, magnify_reports_whether_a_node_took_it)
{
    event pinch = test::pointer_event(event_type::mouse_magnify, 160, 160, 0, 0);
    pinch.value = 0.5;
    EXPECT_FALSE(route(pinch));
    EXPECT_FALSE(pinch.handled);
    panel.mouse_magnify = [](const event& e) { e.handled = e.value == 0.5; };
    EXPECT_TRUE(route(pinch));
    EXPECT_TRUE(pinch.handled);
}

TEST_F(routing, nodes_that_remove_themselves_in_their_hooks_are_safe)
{
    // Clicked away: the hook drops the last owner of its own node.
    const node* gone = &button;
    button.mouse_click = [this](const event&) { panel.remove_child(&button); };
    panel.mouse_click = [this](const event&) { log.push_back("panel click"); };
    press(160, 160);
    EXPECT_FALSE(release(160, 160)) << "the detached node has no parent to bubble to";
    EXPECT_EQ(std::count(impl.mouse_over_nodes.begin(), impl.mouse_over_nodes.end(), gone), 0);
    EXPECT_TRUE(log.empty());

    // Entered, taking hover and leaving in the same hooks: not put back into the set.
    auto& flaky = panel.add_child<node>();
    flaky.set_bounds({300, 300, 50, 50});
    const node* flaky_address = &flaky;
    flaky.hover_enter = [](const event& e) { e.handled = true; };
    flaky.mouse_enter = [this, &flaky](const event&) { panel.remove_child(&flaky); };
    EXPECT_TRUE(move(310, 310));
    EXPECT_EQ(impl.hover_node, nullptr);
    EXPECT_EQ(std::count(impl.mouse_over_nodes.begin(), impl.mouse_over_nodes.end(), flaky_address), 0);
    EXPECT_TRUE(impl.removed_while_routing.empty());
    EXPECT_FALSE(impl.routing);

    // A drag receiver that detaches itself when the drag begins gets no more of it.
    auto& grip = panel.add_child<node>();
    grip.set_bounds({200, 300, 50, 50});
    grip.mouse_drag = [this, &grip](const event& e) {
        e.handled = true;
        panel.remove_child(&grip);
    };
    press(210, 310);
    EXPECT_TRUE(drag(230, 310));
    EXPECT_EQ(impl.drag_receiver, nullptr);
    EXPECT_TRUE(panel.children.empty());
}

TEST_F(routing, an_exception_in_a_hook_goes_to_the_stage_handler)
{
    std::vector<std::string> reported;
    s->exception_handler([&](const std::exception& e) { reported.emplace_back(e.what()); });
    button.mouse_down = [](const event&) { throw std::runtime_error("broken button"); };
    const event e = test::pointer_event(event_type::mouse_down, 160, 160);
    EXPECT_FALSE(route(e));
    EXPECT_TRUE(e.handled) << "marked handled so nothing else acts on it";
    EXPECT_FALSE(impl.routing);
    EXPECT_EQ(reported, (std::vector<std::string> {"broken button"}));

    // The router stays usable, and a key shortcut that throws is reported as well.
    root.menu_items.emplace_back("Save", "<cmd>+s", menu_icon_t {},
                                 plain_action([] { throw std::runtime_error("disk full"); }));
    event command;
    command.type = event_type::flags_changed;
    command.modifiers = modifier::command;
    route(command);
    EXPECT_FALSE(route(test::key_event(key_code::s, modifier::command)));
    EXPECT_EQ(reported, (std::vector<std::string> {"broken button", "disk full"}));
    EXPECT_TRUE(impl.recognizer.partials.empty());
}

} // namespace
