#include "ui_toolkit/gesture_description.h"
#include "ui_toolkit/gesture_parser.h"
#include "ui_toolkit/keyboard_layout.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using kiv::key_code;

// What a layout prints on the keys the cases use; the letters of the ANSI
// positions except where a case swaps them.
class table_layout final : public kiv::keyboard_layout
{
public:
    explicit table_layout(std::map<key_code, std::string> overrides) : overrides_(std::move(overrides)) {}
    std::optional<std::string> key_text(key_code code) const override
    {
        if (const auto found = overrides_.find(code); found != overrides_.end())
            return found->second;
        static const std::map<key_code, std::string> us = {
            { key_code::equal, "=" }, { key_code::minus, "-" }, { key_code::backslash, "\\" },
            { key_code::semicolon, ";" }, { key_code::one, "1" } };
        if (const auto found = us.find(code); found != us.end())
            return found->second;
        const int c = static_cast<int>(code);
        static const char letters[] = "asdfhgzxcv?bqweryt";
        if (c >= 0 && c < 18 && letters[c] != '?')
            return std::string(1, letters[c]);
        static const std::map<key_code, char> more = {
            { key_code::o, 'o' }, { key_code::u, 'u' }, { key_code::i, 'i' }, { key_code::p, 'p' },
            { key_code::l, 'l' }, { key_code::j, 'j' }, { key_code::k, 'k' }, { key_code::n, 'n' },
            { key_code::m, 'm' } };
        if (const auto found = more.find(code); found != more.end())
            return std::string(1, found->second);
        return std::nullopt; // function keys and the like print nothing
    }

private:
    std::map<key_code, std::string> overrides_;
};

class ShortcutText : public testing::Test
{
protected:
    void SetUp() override { kiv::set_keyboard_layout(std::make_shared<table_layout>(std::map<key_code, std::string> {})); }
    void TearDown() override { kiv::set_keyboard_layout(nullptr); }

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
    kiv::set_keyboard_layout(std::make_shared<table_layout>(std::map<key_code, std::string> {
        { key_code::z, "y" }, { key_code::semicolon, "\xc3\xb6" }, { key_code::equal, "\xc3\xa9t\xc3\xa9" } }));
    EXPECT_EQ(text("<cmd>+z"), "Ctrl+Y");
    EXPECT_EQ(text("<semicolon>"), "\xc3\x96");               // ö shown as Ö
    EXPECT_EQ(text("<equal>"), "\xc3\xa9t\xc3\xa9");          // longer texts as the layout gives them

    kiv::set_keyboard_layout(nullptr);
    EXPECT_EQ(text("<cmd>+z"), "Ctrl+Z");
    EXPECT_EQ(text("<equal>"), "<equal>");                    // no layout: the table's name
}

TEST(KeysString, ReplacesKnownNamesOnly)
{
    EXPECT_EQ(kiv::gesture::keys_string("<Cmd><shift>x"), "CtrlShiftx");
    EXPECT_EQ(kiv::gesture::keys_string("<foo>"), "<foo>");
    EXPECT_EQ(kiv::gesture::keys_string("<right_shift><right>"), "ShiftRight");
    EXPECT_EQ(kiv::gesture::keys_string("<f1><f10>"), "F1F10");
}

} // namespace
