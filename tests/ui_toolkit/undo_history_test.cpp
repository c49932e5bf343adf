// The undo history against the toolkit's worked examples, nested and grouped,
// and the failures it must survive without corrupting the model.
#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"
#include "ui_toolkit/undo_history.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace kiv;

namespace {

std::vector<std::int32_t> ids(const std::vector<UndoActionStackEntry>& stack)
{
    std::vector<std::int32_t> out;
    for (const auto& e : stack)
        out.push_back(e.id);
    return out;
}

struct history_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage();
    stage_impl& impl = kiv::detail::impl_of(*s);
    std::vector<std::string> log;

    std::function<void()> note(std::string what)
    {
        return [this, what] { log.push_back(what); };
    }
};

} // namespace

TEST_F(history_fixture, positions_and_redo_emptied_by_a_new_edit)
{
    EXPECT_EQ(s->undo_position(), 0);
    s->perform_undo_action("Edit", note("do"), note("undo"), false);
    EXPECT_TRUE(log.empty()) << "recording only does not perform";
    EXPECT_EQ(s->undo_position(), 2);
    impl.undo_command();
    EXPECT_EQ(s->undo_position(), 0);
    impl.redo_command();
    EXPECT_EQ(s->undo_position(), 2);
    EXPECT_EQ(log, (std::vector<std::string> {"undo", "do"}));

    impl.undo_command();
    s->perform_undo_action("Other", note("do2"), note("undo2"), true);
    EXPECT_EQ(s->undo_position(), 3);
    EXPECT_TRUE(impl.undo.redo_stack.empty());
    impl.redo_command();
    EXPECT_EQ(s->undo_position(), 3);

    // Neither command acts in the middle of a drag.
    impl.mouse_dragging = true;
    impl.undo_command();
    EXPECT_EQ(s->undo_position(), 3);
    impl.mouse_dragging = false;
}

TEST_F(history_fixture, the_song_counts_as_changed_whenever_the_position_differs_from_the_saved_one)
{
    s->perform_undo_action("a", note("do a"), note("undo a"), false);
    s->perform_undo_action("b", note("do b"), note("undo b"), false);
    const auto saved = s->undo_position();
    EXPECT_FALSE(s->changed_since(saved));
    impl.undo_command();
    EXPECT_TRUE(s->changed_since(saved)) << "an Undo past the save leaves the file behind";
    impl.redo_command();
    EXPECT_FALSE(s->changed_since(saved));
    undo_group_t open(impl, "Drag");
    EXPECT_TRUE(s->changed_since(saved)) << "an open group is a change";
    open.commit();
    EXPECT_TRUE(s->changed_since(saved));
}

TEST_F(history_fixture, nested_actions_roll_back_as_one_step_and_never_run_twice)
{
    for (bool nested_run_now : {false, true})
    {
        SCOPED_TRACE(nested_run_now ? "nested edits performed through the history" : "nested edits recorded only");
        impl.undo.clear();
        log.clear();
        const auto k = [&] {
            log.push_back("do k");
            s->perform_undo_action("j", note("do j"), note("undo j"), nested_run_now);
            s->perform_undo_action("i", note("do i"), note("undo i"), nested_run_now);
        };
        const std::int32_t base = impl.undo.undo_counter;
        s->perform_undo_action("k", k, note("undo k"), true);
        const std::int32_t K = base + 1, J = base + 2, I = base + 3;
        EXPECT_EQ(ids(impl.undo.undo_stack), (std::vector<std::int32_t> {K, J, -J, I, -I, -K}));
        const auto recorded = ids(impl.undo.undo_stack);

        log.clear();
        impl.undo_command();
        EXPECT_EQ(log, (std::vector<std::string> {"undo i", "undo j", "undo k"}));
        EXPECT_TRUE(impl.undo.undo_stack.empty());
        EXPECT_EQ(impl.undo.redo_stack.size(), 6u);

        log.clear();
        impl.redo_command();
        EXPECT_EQ(log, (std::vector<std::string> {"do k", "do j", "do i"})) << "each edit is replayed exactly once";
        EXPECT_EQ(ids(impl.undo.undo_stack), recorded);
        EXPECT_EQ(impl.undo.undo_counter, I) << "a replay hands out no ids";
    }
}

TEST_F(history_fixture, groups_bracket_edits_and_stay_open_until_committed)
{
    {
        undo_group_t drag(impl, "Resize region");
        s->perform_undo_action("a", note("do a"), note("undo a"), false);
        s->perform_undo_action("b", note("do b"), note("undo b"), false);
        drag.commit();
        drag.commit();
    }
    impl.undo_command();
    EXPECT_EQ(log, (std::vector<std::string> {"undo b", "undo a"}));
    log.clear();
    impl.redo_command();
    EXPECT_EQ(log, (std::vector<std::string> {"do a", "do b"}));

    // An empty group is one step that runs nothing.
    { undo_group_t empty(impl, "Nothing"); }
    log.clear();
    const auto before = impl.undo.undo_stack.size();
    impl.undo_command();
    EXPECT_EQ(impl.undo.undo_stack.size(), before - 2);
    EXPECT_TRUE(log.empty());

    // Undo inside an open group takes the newest action, then the opening entry alone;
    // the closing entry committed later is a step of its own.
    impl.undo.clear();
    undo_group_t open(impl, "Drag");
    s->perform_undo_action("c", note("do c"), note("undo c"), false);
    impl.redo_command();
    log.clear();
    impl.undo_command();
    EXPECT_EQ(log, (std::vector<std::string> {"undo c"}));
    EXPECT_LT(s->undo_position(), 0) << "the open group's entry is on top";
    impl.undo_command();
    EXPECT_TRUE(impl.undo.undo_stack.empty());
    open.commit();
    EXPECT_EQ(impl.undo.undo_stack.size(), 1u);
    impl.undo_command();
    EXPECT_TRUE(impl.undo.undo_stack.empty());

    // Moving a group hands its bracket over; the source is inert.
    undo_group_t member;
    member = undo_group_t(impl, "Move");
    undo_group_t other = std::move(member);
    EXPECT_EQ(member.id, -1);
    member.commit();
    EXPECT_EQ(impl.undo.undo_stack.size(), 1u);
    other.commit();
    EXPECT_EQ(impl.undo.undo_stack.size(), 2u);
}

TEST_F(history_fixture, an_edit_that_throws_leaves_no_trace)
{
    s->perform_undo_action("kept", note("do kept"), note("undo kept"), false);
    impl.undo_command();
    ASSERT_EQ(impl.undo.redo_stack.size(), 2u);
    const auto undo_before = ids(impl.undo.undo_stack);

    log.clear();
    const auto failing = [&] {
        s->perform_undo_action("inner", note("do inner"), note("undo inner"), true);
        throw std::runtime_error("disk full");
    };
    EXPECT_THROW(s->perform_undo_action("outer", failing, note("undo outer"), true), std::runtime_error);
    EXPECT_EQ(log, (std::vector<std::string> {"do inner", "undo inner"})) << "the completed inner edit is reverted";
    EXPECT_EQ(ids(impl.undo.undo_stack), undo_before);
    EXPECT_EQ(impl.undo.redo_stack.size(), 2u) << "the redo history survives a failed edit";
    EXPECT_FALSE(impl.undo.rolling_back);

    // An empty function throws like any failing edit.
    EXPECT_THROW(s->perform_undo_action("empty", {}, note("undo"), true), std::bad_function_call);
    EXPECT_EQ(ids(impl.undo.undo_stack), undo_before);

    // A function that throws during Undo leaves every entry on one of the stacks.
    impl.undo.clear();
    s->perform_undo_action("x", note("do x"), [] { throw std::runtime_error("gone"); }, false);
    EXPECT_THROW(impl.undo_command(), std::runtime_error);
    EXPECT_FALSE(impl.undo.rolling_back);
    EXPECT_EQ(impl.undo.undo_stack.size() + impl.undo.redo_stack.size(), 2u);

    // Edits recorded from inside an undo function are not recorded.
    impl.undo.clear();
    s->perform_undo_action("y", note("do y"), [&] { s->perform_undo_action("z", note("do z"), note("undo z"), true); },
                           false);
    log.clear();
    impl.undo_command();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(impl.undo.redo_stack.size(), 2u);
}

TEST_F(history_fixture, a_failed_edit_rolls_its_inner_edits_back_newest_first)
{
    // The second inner edit works on what the first made: a list is created,
    // then appended to. Undone oldest first, the append would find no list.
    std::vector<std::string> made;
    std::vector<std::string>* list = nullptr;
    const auto failing = [&] {
        s->perform_undo_action("create", [&] { list = &made; },
                               [&] {
                                   ASSERT_NE(list, nullptr);
                                   EXPECT_TRUE(list->empty()) << "the list goes after what was appended to it";
                                   list = nullptr;
                               },
                               true);
        s->perform_undo_action("append", [&] { list->push_back("note"); },
                               [&] {
                                   ASSERT_NE(list, nullptr) << "the append is undone before the list goes";
                                   list->pop_back();
                               },
                               true);
        throw std::runtime_error("disk full");
    };
    EXPECT_THROW(s->perform_undo_action("outer", failing, note("undo outer"), true), std::runtime_error);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(made.empty());
    EXPECT_TRUE(impl.undo.undo_stack.empty());
}

TEST_F(history_fixture, entries_die_newest_first_with_the_stage)
{
    auto order = std::make_shared<std::vector<int>>();
    struct marker
    {
        std::shared_ptr<std::vector<int>> order;
        int n;
        ~marker() { order->push_back(n); }
    };
    for (int n = 1; n <= 2; ++n)
    {
        auto m = std::make_shared<marker>(marker {order, n});
        s->perform_undo_action("m", [m] {}, [m] {}, false);
    }
    impl.undo_command();
    auto r = std::make_shared<marker>(marker {order, 3});
    s->perform_undo_action("r", [r] {}, [r] {}, false);
    r.reset();
    order->clear();
    s.reset();
    EXPECT_EQ(*order, (std::vector<int> {3, 1})) << "the redo stack was emptied by r; undo entries go newest first";
}
