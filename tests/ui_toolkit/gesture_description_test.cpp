#include "ui_toolkit/gesture_description.h"
#include "ui_toolkit/gesture_parser.h"
#include "ui_toolkit/keyboard_layout.h"

#include "tests/ui_toolkit/fake_keyboard_layout.h"

#include <gtest/gtest.h>


namespace {

using kiv::key_code;

class ShortcutText : public testing::Test
{
protected:
    // The cases read the letters of the built-in US layout.
    kiv::test::scoped_keyboard_layout us { std::make_shared<kiv::us_keyboard_layout>() };

    static std::string text(const char* gesture)
    {
        const auto parsed = kiv::gesture::parse(gesture);
        EXPECT_TRUE(parsed) << gesture;
        return parsed ? kiv::gesture::description(*parsed) : "(no expression)";
    }
};

TEST_F(ShortcutText, FollowsTheDesktopAcceleratorStyle)
{
    const std::pair<const char*, const char*> cases[] = {
        { "z", "Z" },
        { "z...", "Z" },
        { "<shift>+z...", "Shift+Z" },
        { "x|{<cmd>+x}", "X" },
        { "<del>", "BackSpace" },
        { "<fwd_del>", "Delete" },
        { "<esc>", "Escape" },
        { "<space>", "Space" },
        { "<ret>", "Return" },
        { "<right>", "Right" },
        { "<left>", "Left" },
        { "<cmd>+n", "Ctrl+N" },
        { "<cmd>+<shift>+s", "Shift+Ctrl+S" },       // modifiers in the desktop's order
        { "<ctrl>+<alt>+<shift>+<cmd>+x", "Shift+Ctrl+Alt+Super+X" },
        { "<cmd>+<comma>", "Ctrl+," },
        { "<cmd>+<alt>+f", "Ctrl+Alt+F" },
        { "<cmd>+(<down>|<up>)...", "Ctrl+Down/Up" },
        { "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}", "Ctrl+Alt+Down/Up" },
        { "<shift>+(<left>|<right>|<down>|<up>|{<ctrl>})...", "Shift+Left/Right/Down/Up" },
        { "tna", "T N A" },
        { "{t+s...}|ts", "T S" },
        { "t+(<down>|<up>)...|{t(<down>|<up>)}", "T+Down/Up" },
        { "{t+<del>...}|t<del>|{t+<fwd_del>...}|{t<fwd_del>}", "T BackSpace" },
        { "r(c+(<up>|<down>)...)", "R C+Up/Down" },
        { "<cmd>+<alt>+f|<f11>", "Ctrl+Alt+F, F11" },
        { "a|b", "A/B" },
        { "a|{b}", "A" },
        { "{a}", "" },
        { "*...", "" },
        { "$File->Save}", "" },
        { "<equal>", "=" },
        { "<backslash>", "Backslash" },
        { "<caps_lock>", "Caps Lock" },
    };
    for (const auto& [gesture, expected] : cases)
        EXPECT_EQ(text(gesture), expected) << gesture;
}

TEST_F(ShortcutText, ShowsWhatTheLayoutPrintsOnTheKey)
{
    kiv::test::scoped_keyboard_layout german(std::make_shared<kiv::test::fake_keyboard_layout>(
        std::map<key_code, std::string> { { key_code::z, "y" }, { key_code::semicolon, "\xc3\xb6" },
                                          { key_code::minus, "\xc3\xa9t\xc3\xa9" } },
        std::set<key_code> { key_code::equal }));
    EXPECT_EQ(text("<cmd>+z"), "Ctrl+Y");
    EXPECT_EQ(text("<semicolon>"), "\xc3\x96");      // ö shown as Ö
    EXPECT_EQ(text("<minus>"), "\xc3\xa9t\xc3\xa9"); // longer texts as the layout gives them
    EXPECT_EQ(text("<equal>"), "<equal>");          // a dead key: the table's name
}

TEST_F(ShortcutText, MenuRowsShowTheOverrideOrTheGesturesDescription)
{
    kiv::menu_item_t item("Save", "<cmd>+s", {}, kiv::plain_action([] {}));
    EXPECT_EQ(kiv::gesture::shortcut_text(item), "Ctrl+S");
    item.gesture = "";
    EXPECT_EQ(kiv::gesture::shortcut_text(item), std::nullopt);
    item.gesture = "<cmd";
    EXPECT_EQ(kiv::gesture::shortcut_text(item), std::nullopt);
    item.gesture = "a b";
    EXPECT_THROW(kiv::gesture::shortcut_text(item), std::out_of_range);
    item.shortcut_override = "Ctrl+Wheel";
    EXPECT_EQ(kiv::gesture::shortcut_text(item), "Ctrl+Wheel"); // even over a malformed gesture
}

TEST(KeysString, ReplacesKnownNamesOnly)
{
    EXPECT_EQ(kiv::gesture::keys_string("<Cmd><shift>x"), "CtrlShiftx");
    EXPECT_EQ(kiv::gesture::keys_string("<foo>"), "<foo>");
    EXPECT_EQ(kiv::gesture::keys_string("<right_shift><right>"), "ShiftRight");
    EXPECT_EQ(kiv::gesture::keys_string("<f1><f10>"), "F1F10");
}

} // namespace
