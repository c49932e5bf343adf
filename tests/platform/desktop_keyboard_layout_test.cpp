// Needs an X display; the test list runs it under a private X server, whose
// layout starts as US English.
#include "platform/gdk_keyboard_layout.h"
#include "platform/gtk_session.h"
#include "tests/support/environment.h"
#include "ui_toolkit/event.h"
#include "ui_toolkit/local_char.h"

#include <gdk/gdk.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using kiv::key_code;

std::string typed(const platform::gdk_keyboard_layout& layout, key_code code, std::uint32_t modifiers = 0)
{
    std::uint32_t dead = 0;
    return layout.translate(code, modifiers, dead);
}

/// A key press as the desktop reports it: hardware key code, GDK state, group.
kiv::event desktop_press(std::uint32_t keycode, std::uint32_t state = 0, std::uint32_t group = 0)
{
    kiv::event e;
    e.type = kiv::event_type::key_down;
    e.desktop_key = { keycode, state, group };
    return e;
}

std::string typed(const platform::gdk_keyboard_layout& layout, const kiv::event& e)
{
    std::uint32_t dead = 0;
    return layout.translate_event(e, dead);
}

class DesktopKeyboardLayout : public testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr || !platform::open_display())
            GTEST_SKIP() << "no X display";
    }

    // The server tells GDK of a new keymap through events, which the main loop delivers.
    bool switch_to(const char* layout_name, key_code probe, const char* expected)
    {
        if (std::system((std::string("setxkbmap ") + layout_name).c_str()) != 0)
            return false;
        return vyr::test::run_main_loop_until([&] { return typed(layout, probe) == expected; });
    }

    platform::gdk_keyboard_layout layout;
};

TEST_F(DesktopKeyboardLayout, TypesTheCharactersOfTheServersLayout)
{
    EXPECT_EQ(typed(layout, key_code::z), "z");
    EXPECT_EQ(typed(layout, key_code::z, kiv::modifier::shift), "Z");
    EXPECT_EQ(typed(layout, key_code::z, kiv::modifier::caps_lock), "Z");
    EXPECT_EQ(typed(layout, key_code::equal), "=");
    EXPECT_EQ(typed(layout, key_code::one, kiv::modifier::shift), "!");
    EXPECT_EQ(typed(layout, key_code::return_key), "\r"); // control characters as the layout gives them
    EXPECT_EQ(typed(layout, key_code::f11), "");          // no character
    EXPECT_EQ(typed(layout, key_code::unknown), "");

    platform::use_desktop_keyboard_layout();
    EXPECT_EQ(kiv::local_char(key_code::period), ".");
    EXPECT_EQ(kiv::local_char(key_code::f11), "<f11>");
    kiv::install_keyboard_layout(std::make_shared<kiv::us_keyboard_layout>());
}

TEST_F(DesktopKeyboardLayout, FollowsALayoutChangeWithDeadKeys)
{
    ASSERT_TRUE(switch_to("de", key_code::z, "y"));
    EXPECT_EQ(typed(layout, key_code::y), "z");

    // The key right of "ß" is a dead acute on a German layout.
    std::uint32_t dead = 0;
    EXPECT_EQ(layout.translate(key_code::equal, 0, dead), "");
    EXPECT_NE(dead, 0u);
    EXPECT_EQ(layout.spacing_mark(dead), "\xc2\xb4");
    EXPECT_EQ(layout.translate(key_code::e, 0, dead), "\xc3\xa9"); // é
    EXPECT_EQ(dead, 0u);
    EXPECT_EQ(layout.translate(key_code::equal, 0, dead), "");
    EXPECT_EQ(layout.translate(key_code::space, 0, dead), "\xc2\xb4");
    EXPECT_EQ(layout.translate(key_code::equal, 0, dead), "");
    EXPECT_EQ(layout.translate(key_code::x, 0, dead), "\xc2\xb4x"); // no composed form

    platform::use_desktop_keyboard_layout();
    EXPECT_EQ(kiv::local_char(key_code::z), "y");
    EXPECT_EQ(kiv::local_char(key_code::equal), "<equal>"); // a dead key shows its name
    kiv::install_keyboard_layout(std::make_shared<kiv::us_keyboard_layout>());

    EXPECT_TRUE(switch_to("us", key_code::z, "z"));
}

TEST_F(DesktopKeyboardLayout, TypesTheThirdLevelWithAltGr)
{
    // Hardware codes: 24 Q, 17 the 8 key, 26 E; AltGr is Mod5.
    ASSERT_TRUE(switch_to("de", key_code::z, "y"));
    EXPECT_EQ(typed(layout, desktop_press(24)), "q");
    EXPECT_EQ(typed(layout, desktop_press(24, GDK_MOD5_MASK)), "@");
    EXPECT_EQ(typed(layout, desktop_press(17, GDK_MOD5_MASK)), "[");
    EXPECT_EQ(typed(layout, desktop_press(26, GDK_MOD5_MASK)), "\xe2\x82\xac"); // €
    EXPECT_EQ(typed(layout, desktop_press(17, GDK_SHIFT_MASK)), "(");
    EXPECT_TRUE(switch_to("us", key_code::z, "z"));
}

TEST_F(DesktopKeyboardLayout, ComposesTheDeadKeysOfAFrenchLayout)
{
    // The key right of P (hardware 34) is a dead circumflex, with Shift a dead diaeresis.
    ASSERT_TRUE(switch_to("fr", key_code::q, "a"));
    std::uint32_t dead = 0;
    EXPECT_EQ(layout.translate_event(desktop_press(34), dead), "");
    EXPECT_EQ(layout.spacing_mark(dead), "^");
    EXPECT_EQ(layout.translate_event(desktop_press(26), dead), "\xc3\xaa"); // ê
    EXPECT_EQ(layout.translate_event(desktop_press(34, GDK_SHIFT_MASK), dead), "");
    EXPECT_EQ(layout.translate_event(desktop_press(26), dead), "\xc3\xab"); // ë
    EXPECT_EQ(dead, 0u);
    EXPECT_TRUE(switch_to("us", key_code::z, "z"));
}

TEST_F(DesktopKeyboardLayout, TypesInTheGroupTheKeyWasPressedIn)
{
    ASSERT_EQ(std::system("setxkbmap -layout us,ru"), 0);
    ASSERT_TRUE(vyr::test::run_main_loop_until([&] { return typed(layout, desktop_press(24, 0, 1)) == "\xd0\xb9"; }))
        << typed(layout, desktop_press(24, 0, 1)); // й
    EXPECT_EQ(typed(layout, desktop_press(25, 0, 1)), "\xd1\x86");        // ц
    EXPECT_EQ(typed(layout, desktop_press(25, GDK_SHIFT_MASK, 1)), "\xd0\xa6"); // Ц
    EXPECT_EQ(typed(layout, desktop_press(24, 0, 0)), "q");
    // Shortcut texts keep naming the keys of the first group.
    EXPECT_EQ(typed(layout, key_code::q), "q");
    EXPECT_TRUE(switch_to("us", key_code::z, "z"));
}

} // namespace
