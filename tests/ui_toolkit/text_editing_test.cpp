#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

using namespace kiv;
namespace mod = kiv::modifier;

namespace {

struct editing_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage();
    node& root = test::install_root(*s);
    text_node& field = root.add_child<text_node>();
    int changes = 0;
    int focus_losses = 0;

    void SetUp() override
    {
        field.set_bounds({100, 100, 200, 20});
        field.editable = true;
        field.on_text_changed = [this] { ++changes; };
        field.lose_focus([this](text_node&) { ++focus_losses; });
    }

    void start(const std::string& text)
    {
        field.text(text, false);
        field.edit();
    }

    void press(key_code code, std::uint32_t modifiers = 0) { field.on_key_down(test::key_event(code, modifiers)); }
};

struct key_step
{
    key_code code;
    std::uint32_t modifiers;
};

struct key_script
{
    const char* name;
    const char* text;
    std::vector<key_step> keys;
    const char* result;
    int caret;
    int anchor;
};

} // namespace

TEST_F(editing_fixture, key_scripts)
{
    const key_script scripts[] = {
        {"typing replaces the whole selection", "hello", {{key_code::x, 0}}, "x", 1, 1},
        {"shift types capitals", "", {{key_code::a, mod::shift}, {key_code::one, mod::shift}}, "A!", 2, 2},
        {"caps lock types capitals instead of nothing", "", {{key_code::a, mod::caps_lock}, {key_code::b, 0}}, "Ab", 2, 2},
        {"command letters type nothing", "", {{key_code::a, mod::command}, {key_code::b, mod::control}}, "", 0, 0},
        {"backspace at the start changes nothing", "ab", {{key_code::left, mod::command}, {key_code::del, 0}}, "ab", 0, 0},
        {"forward delete at the end changes nothing", "ab", {{key_code::right, 0}, {key_code::forward_delete, 0}}, "ab", 2, 2},
        {"backspace deletes before the caret", "abc", {{key_code::right, 0}, {key_code::del, 0}}, "ab", 2, 2},
        {"left collapses one left of the caret", "abc", {{key_code::left, 0}}, "abc", 2, 2},
        {"shift left extends", "abc", {{key_code::right, 0}, {key_code::left, mod::shift}, {key_code::left, mod::shift}}, "abc", 1, 3},
        {"word left stops before the space", "ab cd", {{key_code::right, 0}, {key_code::left, mod::option}}, "ab cd", 2, 2},
        {"word right stops before the space", "ab cd", {{key_code::left, mod::command}, {key_code::right, mod::option}}, "ab cd", 2, 2},
        {"control B and F move", "abc", {{key_code::b, mod::control}, {key_code::b, mod::control}, {key_code::f, mod::control}}, "abc", 2, 2},
        {"an acute dead key composes", "", {{key_code::e, mod::option}, {key_code::e, 0}}, "\xC3\xA9", 1, 1},
        {"a dead key shows its mark selected", "", {{key_code::u, mod::option}}, "\xC2\xA8", 1, 0},
        {"the next key replaces the mark", "", {{key_code::u, mod::option}, {key_code::o, mod::shift}}, "\xC3\x96", 1, 1},
        {"a dead key that cannot compose types both", "", {{key_code::n, mod::option}, {key_code::x, 0}}, "\xCB\x9C" "x", 2, 2},
        {"tab and function keys are ignored", "a", {{key_code::right, 0}, {key_code::tab, 0}, {key_code::f5, 0}}, "a", 1, 1},
        {"keys after non-ASCII text count characters", "\xC3\xA9\xC3\xA9", {{key_code::left, 0}, {key_code::z, 0}}, "\xC3\xA9z\xC3\xA9", 2, 2},
    };
    for (const auto& script : scripts)
    {
        field.on_lose_focus();
        start(script.text);
        for (const auto& k : script.keys)
            press(k.code, k.modifiers);
        EXPECT_EQ(field.edit_text, script.result) << script.name;
        EXPECT_EQ(field.caret, script.caret) << script.name;
        EXPECT_EQ(field.anchor, script.anchor) << script.name;
    }
}

TEST_F(editing_fixture, restricted_input_filters_by_the_first_character)
{
    field.restrict_input = true;
    field.allowed_chars = "0123456789.";
    start("");
    for (auto k : {key_code::one, key_code::a, key_code::period, key_code::two})
        press(k);
    EXPECT_EQ(field.edit_text, "1.2");
}

TEST_F(editing_fixture, starting_an_edit_raises_the_node_and_takes_the_focus)
{
    node& other = root.add_child<node>();
    int other_lost = 0;
    other.lose_focus = [&](node&) { ++other_lost; };
    s->focus(other);
    start("abc");
    EXPECT_TRUE(field.editing);
    EXPECT_EQ(kiv::detail::impl_of(*s).focus_node, &field);
    EXPECT_EQ(other_lost, 1);
    EXPECT_EQ(field.z_index(), text_node::editing_z);
    ASSERT_EQ(field.children.size(), 1u);
    EXPECT_EQ(field.children[0]->z_index(), text_node::click_catcher_z);
    EXPECT_EQ(field.anchor, 0);
    EXPECT_EQ(field.caret, 3);
    ASSERT_NE(s->current_system_cursor(), nullptr);
    EXPECT_EQ(*s->current_system_cursor(), system_mouse_cursor_type::i_beam);
}

TEST_F(editing_fixture, edit_does_nothing_unless_editable_interactive_and_idle)
{
    field.editable = false;
    field.edit();
    EXPECT_FALSE(field.editing);
    field.editable = true;
    field.interactive_flag = false;
    field.edit();
    EXPECT_FALSE(field.editing);
}

TEST_F(editing_fixture, escape_restores_and_return_commits)
{
    start("old");
    press(key_code::n);
    press(key_code::escape);
    EXPECT_EQ(field.text_value, "old");
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(focus_losses, 1);
    EXPECT_FALSE(field.editing);
    EXPECT_TRUE(field.children.empty()) << "the click catcher goes with the edit";
    EXPECT_EQ(field.z_index(), 0);

    field.edit();
    press(key_code::n);
    press(key_code::return_key);
    EXPECT_EQ(field.text_value, "n");
    EXPECT_EQ(changes, 1);

    field.edit();
    press(key_code::return_key);
    EXPECT_EQ(changes, 1) << "no change, only the lose-focus hook";
    EXPECT_EQ(focus_losses, 3);
}

TEST_F(editing_fixture, a_click_outside_ends_the_edit_and_goes_no_further)
{
    start("abc");
    press(key_code::z);
    node& catcher = *field.children.at(0);
    event click = test::pointer_event(event_type::mouse_click, 5, 5);
    catcher.on_mouse_click(click);
    EXPECT_TRUE(click.handled);
    EXPECT_FALSE(field.editing);
    EXPECT_EQ(field.text_value, "z");
}

TEST_F(editing_fixture, copy_goes_out_as_plain_text_too_and_paste_reads_both)
{
    start("hello");
    press(key_code::c, mod::command);
    const auto& pasteboard = static_cast<memory_clipboard&>(*kiv::detail::impl_of(*s).clipboard).general;
    EXPECT_EQ(pasteboard.text, std::optional<std::string>("hello")) << "other applications receive the text";
    EXPECT_EQ(pasteboard.envelope, std::optional<std::string>(R"({"data":"hello","type":"string"})"));

    press(key_code::right);
    press(key_code::v, mod::command);
    EXPECT_EQ(field.edit_text, "hellohello");
    EXPECT_EQ(field.caret, 10);

    kiv::detail::impl_of(*s).clipboard_contents("system_string", "\xC3\xA9t\xC3\xA9"); // copied in another application
    press(key_code::v, mod::command);
    EXPECT_EQ(field.edit_text, "hellohello\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(field.caret, 13);

    field.anchor = 0;
    field.caret = 5;
    press(key_code::x, mod::command);
    EXPECT_EQ(field.edit_text, "hello\xC3\xA9t\xC3\xA9");

    field.anchor = field.caret = 0;
    kiv::detail::impl_of(*s).clipboard_contents("plugin", nlohmann::json::object());
    static_cast<memory_clipboard&>(*kiv::detail::impl_of(*s).clipboard).general.text.reset();
    press(key_code::v, mod::command);
    EXPECT_EQ(field.edit_text, "hello\xC3\xA9t\xC3\xA9") << "a payload that is no text pastes nothing";
}

TEST_F(editing_fixture, mouse_places_the_caret_and_double_click_selects_a_word)
{
    start("ab cd\tef");
    // Glyphs are 7 points wide from the field's left edge at 100 (no scrolling needed).
    field.on_mouse_down(test::pointer_event(event_type::mouse_down, 100 + 7 * 4 + 1, 110));
    EXPECT_EQ(field.caret, 4);
    EXPECT_EQ(field.anchor, 4);
    field.on_mouse_drag(test::pointer_event(event_type::mouse_drag, 100 + 7 * 1, 110));
    EXPECT_EQ(field.caret, 1);
    EXPECT_EQ(field.anchor, 4) << "dragging extends the selection";

    field.on_mouse_down(test::pointer_event(event_type::mouse_down, 100 + 7 * 4 + 1, 110, 0, 2));
    EXPECT_EQ(field.anchor, 3);
    EXPECT_EQ(field.caret, 5) << "the word between the space and the tab";
    field.on_mouse_down(test::pointer_event(event_type::mouse_down, 100 + 7 * 2 + 1, 110, 0, 2));
    EXPECT_EQ(field.anchor, 3);
    EXPECT_EQ(field.caret, 2) << "a double click on a space selects that space";
}

TEST_F(editing_fixture, caret_is_opaque_after_input_then_blinks)
{
    start("ab");
    const auto caret_alpha = [&] {
        const auto rects = test::ops_of<render::op::fill_rect>(field.render_passes(kiv::detail::impl_of(*s).arena));
        // The caret is the last rect drawn, after the field's own look.
        return rects.back().color.alpha();
    };
    press(key_code::c);
    EXPECT_EQ(caret_alpha(), 255);
    field.last_input = std::chrono::system_clock::now() - std::chrono::milliseconds(628);
    EXPECT_LT(caret_alpha(), 10) << "half a blink period later the caret is nearly gone";
}

TEST_F(editing_fixture, a_long_text_scrolls_to_keep_the_caret_in_view)
{
    field.set_bounds({100, 100, 50, 20});
    start("abcdefghij"); // 70 wide in a 50 wide field
    field.render_passes(kiv::detail::impl_of(*s).arena);
    EXPECT_DOUBLE_EQ(field.scroll_x, -30) << "a long text shows its end";
    press(key_code::left, mod::command);
    EXPECT_DOUBLE_EQ(field.scroll_x, 0);
    for (int i = 0; i < 7; ++i)
        press(key_code::right);
    EXPECT_DOUBLE_EQ(field.scroll_x, -(49 - 40)) << "the caret sits 10 points inside the right edge";
}
