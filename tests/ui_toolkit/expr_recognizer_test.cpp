#include "ui_toolkit/expr_recognizer.h"
#include "ui_toolkit/node.h"
#include "ui_toolkit/stage.h"

#include "tests/ui_toolkit/gesture_test_support.h"
#include "tests/ui_toolkit/toolkit_fixtures.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kiv::key_code;
using kiv::menu_item_t;
using kiv::test::auto_repeat;
using kiv::test::down;
using kiv::test::up;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr key_code cmd = key_code::command;
constexpr key_code shift = key_code::shift;

class Recogniser : public testing::Test
{
protected:
    Recogniser()
        : stage(kiv::test::make_stage()), root(kiv::test::install_root(*stage)), panel(root.add_child<kiv::node>()),
          target(panel.add_child<kiv::node>())
    {
    }

    /// Sends the events to a node (or to no node) and answers the handler calls they caused.
    std::vector<std::string> send(kiv::node* to, std::initializer_list<kiv::event> events)
    {
        for (const auto& e : events)
        {
            recogniser.handle_event(to, e);
            EXPECT_TRUE(e.handled);
        }
        return log.take();
    }
    std::vector<std::string> send(std::initializer_list<kiv::event> events) { return send(&target, events); }

    static menu_item_t item(const char* text, const char* gesture, kiv::handler_t handler)
    {
        menu_item_t made(text, gesture, {}, kiv::plain_action([] {}));
        made.handler = std::move(handler);
        return made;
    }

    std::unique_ptr<kiv::stage> stage;
    kiv::node& root;
    kiv::node& panel;
    kiv::node& target;
    kiv::gesture::expr_recognizer_t recogniser;
    kiv::test::handler_log log;
};

TEST_F(Recogniser, ChordFiresOnceAndItsReleasesReachNoItem)
{
    target.menu_items = { item("Save", "<cmd>+s", log.plain("save")) };

    EXPECT_THAT(send({ down(cmd) }), IsEmpty());
    EXPECT_EQ(recogniser.partials.size(), 1u);
    EXPECT_THAT(send({ down(key_code::s) }), ElementsAre("save"));
    EXPECT_THAT(recogniser.partials, IsEmpty());
    EXPECT_THAT(send({ up(key_code::s), up(cmd) }), IsEmpty());
    EXPECT_THAT(recogniser.state.events, IsEmpty());
    EXPECT_THAT(recogniser.state.pressed, IsEmpty());

    // a chord fires again only once its key has gone up and down again
    EXPECT_THAT(send({ down(cmd), down(key_code::s), up(key_code::s), down(key_code::s) }), ElementsAre("save"));
    EXPECT_THAT(send({ up(key_code::s), up(cmd), down(cmd), down(key_code::s) }), ElementsAre("save"));
}

TEST_F(Recogniser, EventsNothingWantsAreForgotten)
{
    target.menu_items = { item("Save", "<cmd>+s", log.plain("save")) };
    EXPECT_THAT(send({ down(cmd), down(key_code::x) }), IsEmpty());
    EXPECT_THAT(recogniser.partials, IsEmpty());
    EXPECT_THAT(recogniser.state.events, IsEmpty());
    EXPECT_THAT(recogniser.state.pressed, IsEmpty());

    EXPECT_THAT(send({ up(key_code::x) }), IsEmpty()); // a release nobody pressed
    EXPECT_THAT(recogniser.state.events, IsEmpty());
}

TEST_F(Recogniser, AShortcutOverrideChangesOnlyTheMenuText)
{
    target.menu_items = { item("Zoom", "<cmd>+z", log.plain("zoom")) };
    target.menu_items.front().shortcut_override = "Ctrl+Wheel";
    EXPECT_THAT(send({ down(cmd), down(key_code::z) }), ElementsAre("zoom"));
}

TEST_F(Recogniser, ChordKeysMustGoDownInTheWrittenOrder)
{
    target.menu_items = { item("Save As", "<cmd>+<shift>+s", log.plain("save as")) };
    EXPECT_THAT(send({ down(cmd), down(shift), down(key_code::s) }), ElementsAre("save as"));
    recogniser.clear_state();
    EXPECT_THAT(send({ down(shift), down(cmd), down(key_code::s) }), IsEmpty());
}

TEST_F(Recogniser, AutomaticRepeatsFireSingleKeysAndRepeatedChordsOnly)
{
    target.menu_items = { item("Undo", "z", log.plain("undo")), item("Save", "<cmd>+s", log.plain("save")),
                          item("Redo", "<shift>+z...", log.plain("redo")) };
    EXPECT_THAT(send({ down(key_code::z), auto_repeat(key_code::z), auto_repeat(key_code::z), up(key_code::z) }),
                ElementsAre("undo", "undo", "undo"));
    EXPECT_THAT(send({ down(cmd), down(key_code::s), auto_repeat(key_code::s), auto_repeat(key_code::s) }),
                ElementsAre("save"));
    EXPECT_THAT(send({ up(key_code::s), up(cmd) }), IsEmpty());
    EXPECT_THAT(send({ down(shift), down(key_code::z), auto_repeat(key_code::z), auto_repeat(key_code::z) }),
                ElementsAre("redo", "redo", "redo"));
}

TEST_F(Recogniser, RepeatedGestureCountsItsCompletionsUntilTheChordKeyGoesUp)
{
    target.menu_items = { item("Redo", "<shift>+z...", log.stepper("redo")) };
    std::vector<int> repeats;
    for (const auto& e : { down(shift), down(key_code::z), up(key_code::z), down(key_code::z), up(key_code::z),
                           down(key_code::z) })
    {
        recogniser.handle_event(&target, e);
        if (e.type == kiv::event_type::key_down && e.key_code == key_code::z)
            repeats.push_back(recogniser.state.repeat);
    }
    EXPECT_THAT(repeats, ElementsAre(1, 2, 3));
    std::vector<std::string> completions;
    for (const auto& call : log.take())
        if (call.rfind("redo 2/", 0) == 0)
            completions.push_back(call.substr(call.rfind('/')));
    EXPECT_THAT(completions, ElementsAre("/0", "/1", "/2")); // the handler sees the count before each completion

    EXPECT_THAT(send({ up(key_code::z) }), ElementsAre("redo 1/0/6/3")); // the release, told as a step
    send({ up(shift) });
    EXPECT_FALSE(recogniser.repeated);
    EXPECT_THAT(recogniser.state.events, IsEmpty());
}

TEST_F(Recogniser, HeldKeyRepeatsAreDroppedWhileAGestureIsPending)
{
    target.menu_items = { item("Next track panel", "t+(<down>|<up>)...|{t(<down>|<up>)}", log.integer("next")) };
    EXPECT_THAT(send({ down(key_code::t), auto_repeat(key_code::t), auto_repeat(key_code::t) }), IsEmpty());
    EXPECT_EQ(recogniser.partials.size(), 1u);
    EXPECT_THAT(send({ down(key_code::down) }), ElementsAre("next 0"));
    EXPECT_THAT(send({ down(key_code::up) }), ElementsAre("next 1"));
}

TEST_F(Recogniser, CompletedPartialCancelsTheOthersGestureSteps)
{
    target.menu_items = { item("Next clip", "r(c+(<up>|<down>)...)", log.stepper("clip")) };
    send({ down(key_code::r), up(key_code::r), down(key_code::c) });
    EXPECT_EQ(recogniser.partials.size(), 3u); // one more for each event
    const auto calls = send({ down(key_code::up) });
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("clip 0/-1/", 0) == 0; }),
              2);
    EXPECT_THAT(recogniser.partials, IsEmpty());
    EXPECT_TRUE(recogniser.repeated);

    recogniser.clear_state();
    target.menu_items = { item("A", "<cmd>+s...", log.stepper("a")), item("B", "<cmd>+d", log.stepper("b")) };
    send({ down(cmd) });
    EXPECT_EQ(recogniser.partials.size(), 2u);
    EXPECT_THAT(send({ down(key_code::s) }), ElementsAre("a 2/0/1/0", "b 0/-1/1/0"));
    EXPECT_TRUE(recogniser.repeated);
}

TEST_F(Recogniser, PendingGestureStaysWithItsNode)
{
    auto& other = root.add_child<kiv::node>();
    target.menu_items = { item("Save", "<cmd>+s", log.plain("first")) };
    other.menu_items = { item("Save", "<cmd>+s", log.plain("second")) };
    send({ down(cmd) });
    EXPECT_THAT(send(&other, { down(key_code::s) }), ElementsAre("first"));
}

TEST_F(Recogniser, SearchOrderIsChildrenThenItemThenAncestors)
{
    const auto only_once = [](std::vector<menu_item_t> items) { return items; };
    target.menu_items = only_once({ menu_item_t("Group", { item("Child", "g", log.plain("child")) }) });
    target.menu_items.front().gesture = "g";
    target.menu_items.front().handler = log.plain("group");
    panel.menu_items = { item("Panel g", "g", log.plain("panel")), item("Panel h", "h", log.plain("panel h")) };
    EXPECT_THAT(send({ down(key_code::g) }), ElementsAre("child"));
    EXPECT_THAT(send({ down(key_code::h) }), ElementsAre("panel h"));

    // neither a disabled item nor its children fire; the two of one node both see the event
    target.menu_items = { menu_item_t("Off", { item("Child", "k", log.plain("child")) }),
                          item("First q", "q", log.plain("q1")), item("Second q", "q", log.plain("q2")) };
    target.menu_items.front().enabled = false;
    EXPECT_THAT(send({ down(key_code::k), down(key_code::q) }), ElementsAre("q1"));
}

TEST_F(Recogniser, KeyHooksAndAbsentTargets)
{
    target.menu_items = { item("Save", "<cmd>+s", log.plain("save")) };
    target.key_down = [](const kiv::event& e) {
        if (e.key_code == key_code::x)
            e.handled = true;
    };
    send({ down(cmd), down(key_code::x) }); // the hook takes x: nothing is recorded
    EXPECT_EQ(recogniser.partials.size(), 1u);
    EXPECT_THAT(send({ down(key_code::s) }), ElementsAre("save"));

    // without a target the events are recorded and wait for the next search
    recogniser.clear_state();
    EXPECT_THAT(send(nullptr, { down(cmd) }), IsEmpty());
    EXPECT_EQ(recogniser.state.events.size(), 1u);
    EXPECT_THAT(send({ down(key_code::s) }), ElementsAre("save"));
}

TEST_F(Recogniser, ClearedStateStartsAfresh)
{
    target.menu_items = { item("Save", "<cmd>+s", log.plain("save")), item("Undo", "z", log.plain("undo")) };
    send({ down(cmd) });
    recogniser.clear_state();
    EXPECT_THAT(send({ down(key_code::s) }), IsEmpty());
    EXPECT_THAT(send({ up(key_code::s), down(key_code::z) }), ElementsAre("undo"));
}

// A handler may clear the recogniser while its own machine runs (commands
// that open a file panel do so): the run must neither touch freed machines
// nor adopt its result over the cleared state.
TEST_F(Recogniser, HandlersMayClearTheStateDuringTheirOwnRun)
{
    const auto clearing = [this](std::string name) {
        return kiv::plain_action([this, name] {
            log.calls.push_back(name);
            recogniser.clear_state();
        });
    };
    const auto clearing_step = [this](std::string name) {
        return kiv::gesture_step([this, name](kiv::handler::state s) {
            log.calls.push_back(name + " " + std::to_string(s.kind));
            recogniser.clear_state();
            return s;
        });
    };
    const auto is_empty = [this] {
        return recogniser.state.events.empty() && recogniser.state.pressed.empty() && !recogniser.repeated
            && recogniser.partials.empty();
    };

    target.menu_items = { item("Open", "<cmd>+o", clearing("open")), item("Undo", "z", clearing("undo")),
                          item("Redo", "<shift>+z...", clearing("redo")) };
    EXPECT_THAT(send({ down(cmd), down(key_code::o) }), ElementsAre("open"));
    EXPECT_TRUE(is_empty());
    EXPECT_THAT(send({ down(key_code::z) }), ElementsAre("undo"));
    EXPECT_TRUE(is_empty());
    EXPECT_THAT(send({ down(shift), down(key_code::z) }), ElementsAre("redo"));
    EXPECT_TRUE(is_empty());

    target.menu_items = { item("Step", "<cmd>+(<left>|<right>)...", clearing_step("step")),
                          item("Draw", "<cmd>+(<left>|<right>)...", log.stepper("draw")) };
    EXPECT_THAT(send({ down(cmd) }), ElementsAre("step 1")); // cleared in its first step: the second item is not tried
    EXPECT_TRUE(is_empty());

    // a cancelled partial whose handler clears
    target.menu_items = { item("A", "<cmd>+s", log.plain("a")), item("B", "<cmd>+d", clearing_step("b")) };
    EXPECT_THAT(send({ down(cmd) }), ElementsAre("b 1"));
    target.menu_items = { item("A", "<cmd>+s", log.plain("a")), item("B", "<cmd>+d", kiv::gesture_step([&](kiv::handler::state s) {
                              if (s.kind == 0)
                                  recogniser.clear_state();
                              log.calls.push_back("b " + std::to_string(s.kind));
                              return s;
                          })) };
    EXPECT_THAT(send({ down(cmd), down(key_code::s) }), ElementsAre("b 1", "a", "b 0"));
    EXPECT_TRUE(is_empty());

    // and the recogniser works normally afterwards
    target.menu_items = { item("Save", "<cmd>+s", log.plain("save")) };
    EXPECT_THAT(send({ down(cmd), down(key_code::s) }), ElementsAre("save"));
}

TEST_F(Recogniser, HandlersMayRebuildOrRemoveTheirOwnNode)
{
    auto& doomed = panel.add_child<kiv::node>();
    doomed.menu_items = { item("Close", "w", kiv::plain_action([&] {
                                   log.calls.push_back("close");
                                   doomed.menu_items.clear(); // drops the item whose handler runs
                                   panel.remove_child(&doomed);
                               })) };
    EXPECT_THAT(send(&doomed, { down(key_code::w) }), ElementsAre("close"));
    EXPECT_EQ(panel.children.size(), 1u);
}

TEST_F(Recogniser, PendingGestureOfADestroyedNodeIsDroppedSilently)
{
    auto& doomed = panel.add_child<kiv::node>();
    doomed.menu_items = { item("Save", "<cmd>+s", log.stepper("save")) };
    EXPECT_THAT(send(&doomed, { down(cmd) }), ElementsAre("save 1/0/0/0"));
    panel.remove_child(&doomed);
    EXPECT_THAT(send({ down(key_code::s) }), IsEmpty());
    EXPECT_THAT(recogniser.partials, IsEmpty());
}

TEST_F(Recogniser, ExceptionsFromHandlersReachTheCaller)
{
    target.menu_items = { item("Fail", "f", kiv::plain_action([] { throw std::runtime_error("no disk"); })) };
    EXPECT_THROW(recogniser.handle_event(&target, down(key_code::f)), std::runtime_error);
    recogniser.clear_state();
    kiv::node unowned(*stage, nullptr);
    EXPECT_THROW(recogniser.handle_event(&unowned, down(key_code::f)), std::bad_weak_ptr);
}

} // namespace
