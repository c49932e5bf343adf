#include "ui_toolkit/gesture_parser.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using kiv::gesture::parse;
using kiv::gesture::to_debug_string;

struct parse_case
{
    const char* text;
    const char* tree;
};

class ParsesTo : public testing::TestWithParam<parse_case>
{
};

TEST_P(ParsesTo, Tree)
{
    const auto parsed = parse(GetParam().text);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(to_debug_string(*parsed), GetParam().tree);
}

// The shortcuts the application's menus carry.
INSTANTIATE_TEST_SUITE_P(ApplicationShortcuts, ParsesTo, testing::Values(
    parse_case { "z", "z" },
    parse_case { "<shift>+z...", "compound(<shift>, repeated(z))" },
    parse_case { "x|{<cmd>+x}", "alternative(x, hidden(compound(<cmd>, x)))" },
    parse_case { "<fwd_del>", "<fwd_del>" },
    parse_case { "<cmd>+(<down>|<up>)...", "compound(<cmd>, repeated(alternative(<down>, <up>)))" },
    parse_case { "<cmd>+<alt>+(<down>|<up>)...|{<alt>+<cmd>+(<down>|<up>)...}",
                 "alternative(compound(<cmd>, compound(<alt>, repeated(alternative(<down>, <up>)))), "
                 "hidden(compound(<alt>, compound(<cmd>, repeated(alternative(<down>, <up>))))))" },
    parse_case { "<shift>+(<left>|<right>|<down>|<up>|{<ctrl>})...",
                 "compound(<shift>, repeated(alternative(<left>, alternative(<right>, alternative(<down>, "
                 "alternative(<up>, hidden(<ctrl>)))))))" },
    parse_case { "b+(<left>|<right>|<down>|<up>)...",
                 "compound(b, repeated(alternative(<left>, alternative(<right>, alternative(<down>, <up>)))))" },
    parse_case { "tna", "sequential(t, sequential(n, a))" },
    parse_case { "tii", "sequential(t, sequential(i, i))" },
    parse_case { "{t+s...}|ts", "alternative(hidden(compound(t, repeated(s))), sequential(t, s))" },
    parse_case { "t+(<down>|<up>)...|{t(<down>|<up>)}",
                 "alternative(compound(t, repeated(alternative(<down>, <up>))), "
                 "hidden(sequential(t, alternative(<down>, <up>))))" },
    parse_case { "{t+<del>...}|t<del>|{t+<fwd_del>...}|{t<fwd_del>}",
                 "alternative(hidden(compound(t, repeated(<del>))), alternative(sequential(t, <del>), "
                 "alternative(hidden(compound(t, repeated(<fwd_del>))), hidden(sequential(t, <fwd_del>)))))" },
    parse_case { "p<del>", "sequential(p, <del>)" },
    parse_case { "r(c+(<up>|<down>)...)", "sequential(r, compound(c, repeated(alternative(<up>, <down>))))" },
    parse_case { "<cmd>+<shift>+s", "compound(<cmd>, compound(<shift>, s))" },
    parse_case { "<cmd>+<comma>", "compound(<cmd>, <comma>)" },
    parse_case { "<cmd>+<alt>+f|<f11>", "alternative(compound(<cmd>, compound(<alt>, f)), <f11>)" }));

// How the grammar treats texts at its corners.
INSTANTIATE_TEST_SUITE_P(GrammarCorners, ParsesTo, testing::Values(
    parse_case { "Z", "z" },
    parse_case { "<CMD>+Z", "compound(<cmd>, z)" },
    parse_case { "a.b", "repeated(a)" },                 // "." eats itself and two bytes
    parse_case { "<cmd>+ab", "compound(<cmd>, a)" },     // no sequence after a chord
    parse_case { "ab", "sequential(a, b)" },
    parse_case { "a*", "a" },                            // a sequence goes on only with a key, "(" or "{"
    parse_case { "a$x}", "a" },
    parse_case { "(a|b)c", "sequential(alternative(a, b), c)" },
    parse_case { "a|b|c", "alternative(a, alternative(b, c))" },
    parse_case { "(a", "a" },
    parse_case { "a)", "a" },
    parse_case { "!a", "hidden(a)" },
    parse_case { "?a", "hidden(a)" },
    parse_case { "-a", "hidden(a)" },
    parse_case { "{a}", "hidden(a)" },
    parse_case { "z......", "repeated(z)" },
    parse_case { "*", "any" },
    parse_case { "*...", "repeated(any)" },
    parse_case { "<foo>a<bar>", "a" },
    parse_case { "$File->Save}", "string(\"File->Save\")" },
    parse_case { "${Edit -> Undo}", "string(\"Edit -> Undo\")" }));

class YieldsNothing : public testing::TestWithParam<const char*>
{
};

TEST_P(YieldsNothing, NoExpression)
{
    EXPECT_FALSE(parse(GetParam()).has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Malformed, YieldsNothing, testing::Values(
    "", "<foo>", "<equals>", "<cmd", "$abc", "a<b",
    // a dangling operator or group opener never reads past the tokens
    "a+", "<cmd>+", "<cmd>+<alt>+", "a|", "<cmd>+s|", "(", "a(", "(a|", "{", "a{", "!", "a+(", "a|{", "(<foo>)"));

TEST(GestureParser, SingleCharactersWithoutANameThrowTheTablesError)
{
    for (const char* text : { "a b", "a@", "=", ",", ">", "a/", "_", "\xc3\xa9" })
    {
        SCOPED_TRACE(text);
        try
        {
            (void)parse(text);
            ADD_FAILURE() << "expected out_of_range";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "bimap<>: invalid key");
        }
    }
}

TEST(GestureParser, TreesAreValuesThatCopyDeeply)
{
    auto original = parse("<cmd>+(<down>|<up>)...");
    ASSERT_TRUE(original);
    const auto copy = *original;
    original.reset();
    EXPECT_EQ(to_debug_string(copy), "compound(<cmd>, repeated(alternative(<down>, <up>)))");
    EXPECT_EQ(copy, *parse("<cmd>+(<down>|<up>)..."));
    EXPECT_NE(copy, *parse("<cmd>+(<up>|<down>)..."));
}

} // namespace
