#include "ui_toolkit/key_code_map.h"
#include "ui_toolkit/local_char.h"

#include "tests/ui_toolkit/fake_keyboard_layout.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kiv::key_code;

TEST(KeyCodeMap, NamesKeyPositionsBothWays)
{
    const std::pair<const char*, int> cases[] = {
        { "a", 0 }, { "s", 1 }, { "z", 6 }, { "y", 16 }, { "q", 12 }, { "1", 18 }, { "0", 29 }, { "5", 23 },
        { "<equal>", 24 }, { "<minus>", 27 }, { "<left>", 123 }, { "<right>", 124 }, { "<down>", 125 },
        { "<up>", 126 }, { "<f1>", 122 }, { "<f11>", 103 }, { "<esc>", 53 }, { "<del>", 51 },
        { "<fwd_del>", 117 }, { "<space>", 49 }, { "<ret>", 36 }, { "<cmd>", 55 }, { "<alt>", 58 },
        { "<ctrl>", 59 }, { "<shift>", 56 }, { "<right_shift>", 60 }, { "<caps_lock>", 57 },
        { "<comma>", 43 }, { "<period>", 47 }, { "<left_bracket>", 33 }, { "<right_bracket>", 30 },
    };
    const auto& table = kiv::key_code_map();
    for (const auto& [name, code] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(static_cast<int>(table.right.at(name)), code);
        EXPECT_EQ(table.left.at(static_cast<key_code>(code)), name);
    }
}

TEST(KeyCodeMap, DuplicateInsertionsAreDroppedAndUnknownsAreMissing)
{
    const auto& table = kiv::key_code_map();
    EXPECT_EQ(table.size(), 72u);
    EXPECT_EQ(table.right.find("<equals>"), table.right.end());
    EXPECT_EQ(table.left.find(key_code::tab), table.left.end());
    EXPECT_EQ(table.left.find(key_code::keypad_enter), table.left.end());
    try
    {
        (void)table.right.at("<tab>");
        FAIL() << "an unknown name must throw";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "bimap<>: invalid key");
    }
    EXPECT_THROW((void)table.left.at(key_code::tab), std::out_of_range);
}

TEST(LocalChar, AsksTheLayoutAndFallsBackToTheTableName)
{
    {
        // A German-style layout: Y on the Z position, a dead key on "=", a control character on Return.
        kiv::test::scoped_keyboard_layout german(std::make_shared<kiv::test::fake_keyboard_layout>(
            std::map<key_code, std::string> { { key_code::z, "y" }, { key_code::y, "z" }, { key_code::return_key, "\r" },
                                              { key_code::tab, "\t" } },
            std::set<key_code> { key_code::equal, key_code::keypad_enter }));
        EXPECT_EQ(kiv::local_char(key_code::z), "y");
        EXPECT_EQ(kiv::local_char(key_code::y), "z");
        EXPECT_EQ(kiv::local_char(key_code::equal), "<equal>");
        EXPECT_EQ(kiv::local_char(key_code::return_key), "\r");
        EXPECT_EQ(kiv::local_char(key_code::tab), "\t");
        EXPECT_EQ(kiv::local_char(key_code::keypad_enter), "");
        EXPECT_EQ(kiv::local_char(key_code::f11), "<f11>");
    }
    // the built-in US layout
    EXPECT_EQ(kiv::local_char(key_code::z), "z");
    EXPECT_EQ(kiv::local_char(key_code::equal), "=");
}

} // namespace
