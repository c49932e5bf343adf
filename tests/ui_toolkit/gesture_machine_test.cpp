#include "ui_toolkit/gesture_machine.h"
#include "ui_toolkit/gesture_parser.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"

#include "tests/ui_toolkit/gesture_test_support.h"
#include "tests/ui_toolkit/toolkit_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace kiv::gesture;
using kiv::key_code;
using kiv::test::down;
using kiv::test::up;
using testing::ElementsAre;
using testing::IsEmpty;

std::unique_ptr<state::top_level> compile(const char* gesture, kiv::handler_t handler = {},
                                          std::weak_ptr<kiv::node> node = {})
{
    kiv::menu_item_t item("item", gesture, {}, kiv::plain_action([] {}));
    item.handler = std::move(handler);
    auto top = std::make_unique<state::top_level>(std::move(node), std::move(item));
    const auto e = parse(gesture);
    EXPECT_TRUE(e) << gesture;
    top->inner = state::machine_rec(*e, top.get(), 0);
    return top;
}

state_t with_events(std::vector<kiv::event> events)
{
    state_t s;
    s.events = std::move(events);
    return s;
}

std::map<key_code, int> pressed_of(const result& r)
{
    const auto& p = r.state()->pressed;
    return { p.begin(), p.end() };
}

struct match_case
{
    const char* gesture;
    std::vector<kiv::event> events;
    int kind;              // 0 no, 1 maybe, 2 yes
    int value;             // for yes
    std::size_t remaining; // events left, for maybe and yes
};

TEST(GestureMachines, AnswerNoMaybeOrYesOnRecordedEvents)
{
    const key_code cmd = key_code::command, alt = key_code::option, shift = key_code::shift;
    const match_case cases[] = {
        { "<cmd>+s", { down(cmd), down(key_code::s) }, 2, 0, 0 },
        { "<cmd>+s", { down(cmd) }, 1, 0, 0 },
        { "<cmd>+s", { down(key_code::s) }, 0, 0, 0 },
        { "<cmd>+s", { down(cmd), down(shift), down(key_code::s) }, 0, 0, 0 },
        { "<cmd>+s", { down(cmd), up(cmd), down(key_code::s) }, 0, 0, 0 },
        { "<cmd>+s", { up(cmd) }, 0, 0, 0 },
        // chords report the branch of the inner alternative, through either spelling
        { "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}", { down(cmd), down(alt), down(key_code::down) }, 2, 0, 0 },
        { "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}", { down(cmd), down(alt), down(key_code::up) }, 2, 1, 0 },
        { "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}", { down(alt), down(cmd), down(key_code::down) }, 2, 0, 0 },
        { "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}", { down(alt), down(cmd), down(key_code::up) }, 2, 1, 0 },
        { "x|{<cmd>+x}", { down(key_code::x) }, 2, 0, 0 },
        { "x|{<cmd>+x}", { down(cmd), down(key_code::x) }, 2, 1, 0 },
        // a parenthesised alternative on the left stays one branch and numbers its own
        { "(a|b)|c|d", { down(key_code::b) }, 2, 1, 0 },
        { "(a|b)|c|d", { down(key_code::c) }, 2, 1, 0 },
        { "(a|b)|c|d", { down(key_code::d) }, 2, 2, 0 },
        // the first branch that is not a no wins, even over a later yes
        { "(ab)|a", { down(key_code::a) }, 1, 0, 0 },
        // a sequence lets the releases of its first part through
        { "r(c+(<up>|<down>)...)", { down(key_code::r), up(key_code::r), down(key_code::c), down(key_code::up) }, 2, 0, 0 },
        { "r(c+(<up>|<down>)...)", { down(key_code::r), down(key_code::c), down(key_code::up) }, 2, 0, 0 },
        { "r(c+(<up>|<down>)...)", { down(key_code::r), up(key_code::r), up(key_code::c) }, 0, 0, 0 },
        { "*", { down(key_code::f5) }, 2, 0, 0 },
        { "*", { up(key_code::f5) }, 0, 0, 0 },
        { "tna", { down(key_code::t), down(key_code::n), down(key_code::a), up(key_code::a) }, 2, 0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.gesture);
        SCOPED_TRACE(c.events.size());
        const auto top = compile(c.gesture);
        const auto r = top->process(with_events(c.events));
        ASSERT_EQ(static_cast<int>(r.index()), c.kind);
        if (const auto* done = std::get_if<result::yes>(&r))
            EXPECT_EQ(done->value, c.value);
        if (!r.is_no())
            EXPECT_EQ(r.state()->events.size(), c.remaining);
    }
}

TEST(GestureMachines, ChordsRecordTheirKeysUnlessTheyRepeat)
{
    const auto chord = compile("<cmd>+s")->process(with_events({ down(key_code::command), down(key_code::s) }));
    EXPECT_EQ(pressed_of(chord), (std::map<key_code, int> { { key_code::command, 0 }, { key_code::s, 0 } }));

    kiv::test::handler_log log;
    const auto top = compile("<shift>+z...", log.plain("redo"));
    const auto repeated = top->process(with_events({ down(key_code::shift), down(key_code::z) }));
    ASSERT_TRUE(repeated.is_yes());
    EXPECT_NE(std::get<result::yes>(repeated).repeater, nullptr);
    EXPECT_THAT(log.take(), ElementsAre("redo")); // by the repeated machine alone
    EXPECT_EQ(pressed_of(repeated), (std::map<key_code, int> { { key_code::z, 0 } }));

    const auto sequence = compile("r(c+(<up>|<down>)...)")->process(
        with_events({ down(key_code::r), up(key_code::r), down(key_code::c), down(key_code::up) }));
    EXPECT_EQ(pressed_of(sequence), (std::map<key_code, int> { { key_code::up, 0 } }));
}

TEST(GestureMachines, IntegerHandlersReceiveTheBranchThatCompleted)
{
    kiv::test::handler_log log;
    const auto top = compile("<cmd>+(<left>|<right>)...", log.integer("draw"));
    top->process(with_events({ down(key_code::command), down(key_code::left) }));
    top->process(with_events({ down(key_code::command), down(key_code::right) }));
    top->process(with_events({ down(key_code::command) }));
    EXPECT_THAT(log.take(), ElementsAre("draw 0", "draw 1"));
}

TEST(GestureMachines, ReleaseStepConsumesOnlyLeadingReleasesOfPressedKeys)
{
    kiv::test::handler_log log;
    const kiv::handler_t handler = log.stepper("step");

    state_t s = with_events({ up(key_code::z), down(key_code::z) });
    s.pressed[key_code::z] = 3;
    s = state::process_initial_release_events(handler, std::move(s));
    EXPECT_EQ(s.events.size(), 1u);
    EXPECT_THAT(s.pressed, IsEmpty());
    EXPECT_EQ(s.step, 1);
    EXPECT_THAT(log.take(), ElementsAre("step 1/3/0/0"));

    state_t t = with_events({ up(key_code::x), up(key_code::z) });
    t.pressed[key_code::z] = 0;
    t = state::process_initial_release_events(handler, std::move(t));
    EXPECT_EQ(t.events.size(), 2u);
    EXPECT_EQ(t.step, 0);
    EXPECT_THAT(log.take(), IsEmpty());
}

TEST(GestureMachines, HandlerStepTellsOnlyStepsThatDidSomething)
{
    kiv::test::handler_log log;
    const auto top = compile("<cmd>+s", log.stepper("save"));

    // a maybe that consumed nothing, and a no before any step, tell nothing
    EXPECT_TRUE(top->process(state_t {}).is_maybe());
    EXPECT_TRUE(top->process(with_events({ down(key_code::x) })).is_no());
    EXPECT_THAT(log.take(), IsEmpty());

    EXPECT_TRUE(top->process(with_events({ down(key_code::command) })).is_maybe());
    EXPECT_TRUE(top->process(with_events({ down(key_code::command), down(key_code::s) })).is_yes());
    state_t later = with_events({ down(key_code::x) });
    later.step = 2;
    EXPECT_TRUE(top->process(later).is_no());
    EXPECT_THAT(log.take(), ElementsAre("save 1/0/0/0", "save 2/0/0/0", "save 0/0/2/0"));
}

TEST(GestureMachines, GestureStepVerdictsAreAdoptedOrRefused)
{
    const auto answering = [](int kind) {
        return kiv::gesture_step([kind](kiv::handler::state s) {
            s.kind = kind;
            s.payload = std::string("mine");
            return s;
        });
    };
    const auto events = with_events({ down(key_code::command), down(key_code::s) });

    // a veto at completion turns the yes into a no
    EXPECT_TRUE(compile("<cmd>+s", answering(0))->process(events).is_no());
    // an accepted completion carries the handler's payload
    const auto accepted = compile("<cmd>+s", answering(2))->process(events);
    ASSERT_TRUE(accepted.is_yes());
    EXPECT_EQ(boost::any_cast<std::string>(accepted.state()->payload), "mine");
    // a verdict that contradicts the step is refused
    EXPECT_THROW(compile("<cmd>+s", answering(1))->process(events), std::bad_variant_access);
    EXPECT_THROW(compile("<cmd>+s", answering(2))->process(with_events({ down(key_code::command) })),
                 std::bad_variant_access);
    EXPECT_THROW(compile("<cmd>+s", kiv::gesture_step())->process(events), std::bad_function_call);
    EXPECT_THROW(compile("<cmd>+s", kiv::plain_action())->process(events), std::bad_function_call);
}

TEST(GestureMachines, NegatedMachinesCompleteWithoutConsuming)
{
    const expr negated_a { expr::negated { expr { key_code::a } } };
    state::top_level top({}, kiv::menu_item_t("item", "", {}, kiv::plain_action([] {})));
    top.inner = state::machine_rec(negated_a, &top, 0);
    const auto other = top.process(with_events({ down(key_code::b) }));
    ASSERT_TRUE(other.is_yes());
    EXPECT_EQ(other.state()->events.size(), 1u);
    EXPECT_TRUE(top.process(with_events({ down(key_code::a) })).is_no());
}

TEST(GestureMachines, StringsReferToAnotherItemsGesture)
{
    auto stage = kiv::test::make_stage();
    auto& root = kiv::test::install_root(*stage);
    kiv::test::handler_log log;
    root.menu_items = { kiv::menu_item_t("File", { kiv::menu_item_t("Save", "<cmd>+s", {}, log.plain("save")) }) };
    const auto top = compile("${File -> Save}", log.plain("referring"), root.weak_from_this());
    EXPECT_TRUE(top->process(with_events({ down(key_code::command), down(key_code::s) })).is_yes());
    EXPECT_THAT(log.take(), ElementsAre("referring"));
    // a path that names no item matches nothing
    EXPECT_TRUE(compile("$File->Open}", {}, root.weak_from_this())->process(with_events({ down(key_code::o) })).is_no());

    // an item that refers to itself cannot compile forever
    root.menu_items = { kiv::menu_item_t("Loop", "$Loop}", {}, log.plain("loop")) };
    EXPECT_THROW(compile("$Loop}", {}, root.weak_from_this()), std::runtime_error);

    try
    {
        compile("$File->Save}"); // no node behind the item
        FAIL() << "expected runtime_error";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), "Unable to compile expression");
    }
}

} // namespace
