#include "ui_toolkit/menu_item.h"

#include <gtest/gtest.h>

using kiv::menu_item_t;

TEST(menu_item, a_submenu_entry_has_the_defaults)
{
    const menu_item_t item("Edit", {menu_item_t("Undo", "<cmd>z", {}, kiv::plain_action([] {}))});
    EXPECT_TRUE(item.gesture.empty());
    EXPECT_EQ(item.icon.index(), 0u);
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.checked);
    EXPECT_EQ(item.id, -1);
    EXPECT_FALSE(item.shortcut_override);
    EXPECT_EQ(item.handler.index(), 0u);
    EXPECT_NO_THROW(item.handler.invoke(kiv::event {}));
    ASSERT_EQ(item.children.size(), 1u);
    EXPECT_EQ(item.children[0].gesture, "<cmd>z");
}

TEST(menu_item, invoking_directly_passes_the_direct_choice_values)
{
    int received = 0;
    menu_item_t integer("Zoom", "", {}, [&](int v) { received = v; });
    EXPECT_EQ(integer.handler.index(), 1u) << "a lambda taking an int is an integer action";
    integer.handler.invoke(kiv::event {});
    EXPECT_EQ(received, -2);

    kiv::handler::state seen;
    kiv::event chooser;
    chooser.type = kiv::event_type::mouse_up;
    chooser.click_count = 2;
    menu_item_t step("Drag", "", {}, kiv::gesture_step([&](kiv::handler::state s) {
        seen = s;
        s.kind = 0;
        return s;
    }));
    step.handler.invoke(chooser);
    EXPECT_EQ(seen.kind, 2);
    EXPECT_EQ(seen.step, 0);
    EXPECT_EQ(seen.repeat, 0);
    EXPECT_EQ(seen.value, -2);
    EXPECT_EQ(seen.event.type, kiv::event_type::mouse_up);
    EXPECT_EQ(seen.event.click_count, 0);
    EXPECT_TRUE(seen.payload.empty());
}

TEST(menu_item, empty_callables_throw_and_call_nothing)
{
    for (const kiv::handler_t& h : {kiv::handler_t(kiv::plain_action()), kiv::handler_t(kiv::integer_action()),
                                    kiv::handler_t(kiv::gesture_step())})
        EXPECT_THROW(h.invoke(kiv::event {}), std::bad_function_call);
}

TEST(menu_item, copies_are_independent_trees)
{
    int calls = 0;
    auto copy = [&] {
        menu_item_t leaf("Leaf", "", {}, kiv::plain_action([&calls] { ++calls; }));
        menu_item_t middle("Middle", {leaf});
        menu_item_t top("Top", {middle});
        menu_item_t result = top;
        result.children[0].children[0].checked = true;
        EXPECT_FALSE(top.children[0].children[0].checked);
        return result;
    }();
    copy.children[0].children[0].handler.invoke(kiv::event {});
    EXPECT_EQ(calls, 1);
}

TEST(menu_item, only_two_hyphens_make_a_separator)
{
    EXPECT_EQ(kiv::menu_separator.text, "--");
    EXPECT_EQ(kiv::menu_separator.handler.index(), 1u);
    EXPECT_NO_THROW(kiv::menu_separator.handler.invoke(kiv::event {}));
    for (const char* text : {"--", "-", "---", "- -", "-- "})
    {
        const menu_item_t item(text, "<cmd>s", {}, kiv::plain_action([] {}));
        EXPECT_EQ(kiv::is_separator(item), std::string(text) == "--") << '"' << text << '"';
    }
}
