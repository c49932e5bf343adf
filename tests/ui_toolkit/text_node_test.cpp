#include "tests/ui_toolkit/toolkit_fixtures.h"
#include "ui_toolkit/stage_access.h"

#include "ui_toolkit/text_node.h"

#include <gtest/gtest.h>

using namespace kiv;
using render::op::stroke_glyph;

namespace {

// Atlas u of the test font's glyph for an ASCII character (glyph index = c - 32).
float atlas_u(char32_t c)
{
    if (c == 0xE9)
        return 95.0f / 128;
    if (c == 0xFFFD)
        return 96.0f / 128;
    return float(c - 32) / 128;
}

struct text_fixture : testing::Test
{
    std::unique_ptr<stage> s = test::make_stage();
    node& root = test::install_root(*s);
    text_node& label = root.add_child<text_node>();

    std::vector<stroke_glyph> glyph_ops() { return test::ops_of<stroke_glyph>(label.render_passes(kiv::detail::impl_of(*s).arena)); }
};

} // namespace

TEST(glyph_layout, one_glyph_per_character_with_kerning_and_fallbacks)
{
    const auto fonts = test::test_fonts();
    const auto& f = *fonts.find_font("ubuntu REGULAR");
    EXPECT_EQ(fonts.find_font("Ubuntu Bold"), nullptr);
    std::vector<font::glyph_descr> out;

    font::inplace::glyph_descrs(out, "AVA", f, 10, 1, 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_DOUBLE_EQ(out[0].box.x, 0.5) << "the first glyph is never kerned";
    EXPECT_DOUBLE_EQ(out[1].box.x, 5 - 1 + 0.5) << "V follows A closer by the kerning";
    EXPECT_DOUBLE_EQ(out[2].pen_end, 14);
    EXPECT_DOUBLE_EQ(out[0].box.y, -7);
    EXPECT_DOUBLE_EQ(out[0].quad.x, 0.5 - 1) << "the quad grows by the padding";
    EXPECT_FLOAT_EQ(out[0].atlas[2], 1.0f / 128);

    // Missing characters (inside the range and above the font's last) draw the
    // fallback glyph, so indices of characters and glyphs agree.
    font::inplace::glyph_descrs(out, "a\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xA9", f, 10, 1, 1);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_FLOAT_EQ(out[1].atlas[0], atlas_u(0xFFFD));
    EXPECT_FLOAT_EQ(out[2].atlas[0], atlas_u(0xFFFD));
    EXPECT_FLOAT_EQ(out[3].atlas[0], atlas_u(0xE9));

    font::inplace::glyph_descrs(out, "a\xC3(", f, 10, 1, 1); // a malformed byte is one replacement character
    ASSERT_EQ(out.size(), 3u);
    EXPECT_FLOAT_EQ(out[1].atlas[0], atlas_u(0xFFFD));
}

TEST_F(text_fixture, text_changes_notify_once)
{
    int changes = 0;
    label.on_text_changed = [&] { ++changes; };
    label.text("abc", true);
    label.text("abc", true);
    EXPECT_EQ(changes, 1);
    label.text("xyz", false);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(label.edit_text, "xyz");
    EXPECT_TRUE(std::isnan(label.scroll_x));
}

TEST_F(text_fixture, measuring)
{
    EXPECT_EQ(label.rendered_size(), (tsize<double> {0, 14}));
    label.shrink_to_fit();
    EXPECT_DOUBLE_EQ(label.bounds().w, 10);
    label.text("abcd").shrink_to_fit();
    EXPECT_EQ(label.min_size, label.max_size);
    EXPECT_DOUBLE_EQ(label.max_size->w, 28 + 10);
    EXPECT_DOUBLE_EQ(label.max_size->h, 14);

    EXPECT_FALSE(text_node(*s, nullptr).currently_visible());
    label.text("");
    label.editable = true;
    EXPECT_TRUE(label.currently_visible()) << "an empty editable node still takes the click";
}

TEST_F(text_fixture, flush_left_shows_the_end_and_cuts_glyphs_at_the_edge)
{
    label.text("abcdefghij"); // 70 points wide at size 14
    label.set_bounds({100, 0, 50, 20});
    label.alignment = 0;
    const auto ops = glyph_ops();
    // Window 100..140; the run starts at 100 - (70 - 40) = 70.
    ASSERT_FALSE(ops.empty());
    EXPECT_FLOAT_EQ(ops.front().x, 100.0f);
    EXPECT_LT(ops.front().color.alpha(), 255) << "the cut glyph is faded by its visible share";
    EXPECT_EQ(ops.back().color.alpha(), 255);
    EXPECT_FLOAT_EQ(ops.back().u, atlas_u('j'));
    // Baseline centred: y + h/2 + (a + d) s / 2 = 10 + 4.2; glyph quads start 0.7 + 0.1 em above it.
    EXPECT_NEAR(ops.back().y, 10 + 4.2 - 0.8 * 14, 1e-4);
}

TEST_F(text_fixture, names_that_keep_their_start_end_in_an_ellipsis_after_whole_characters)
{
    label.set_bounds({100, 0, 50, 20}); // the run may reach 140
    label.alignment = 0;
    label.keep_start_visible = true;
    // 7 points a glyph at size 14: "..." takes 21 of the 40, leaving room for two whole characters.
    const struct
    {
        std::string text;
        std::vector<char32_t> shown;
    } rows[] = {
        {"abcdefghij", {'a', 'b', '.', '.', '.'}},
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", {0xE9, 0xE9, '.', '.', '.'}},
        {"abcdef", {'a', 'b', '.', '.', '.'}}, // 42 points: just too wide
        {"abcde", {'a', 'b', 'c', 'd', 'e'}}, // 35 points: fits, no ellipsis
    };
    for (const auto& row : rows)
    {
        label.text(row.text);
        const auto ops = glyph_ops();
        ASSERT_EQ(ops.size(), row.shown.size()) << row.text;
        for (std::size_t i = 0; i < ops.size(); ++i)
        {
            EXPECT_FLOAT_EQ(ops[i].u, atlas_u(row.shown[i])) << row.text << " glyph " << i;
            EXPECT_EQ(ops[i].color.alpha(), 255) << "no glyph is cut or faded: " << row.text;
        }
        EXPECT_LE(ops.back().x + ops.back().w, 140.0f + 1e-4f) << "nothing is drawn past w - 10: " << row.text;
        EXPECT_LT(ops[0].x, ops[1].x);
    }

    label.text("abc"); // fits: the same run as without the flag
    auto ops = glyph_ops();
    label.keep_start_visible = false;
    const auto plain = glyph_ops();
    ASSERT_EQ(ops.size(), plain.size());
    for (std::size_t i = 0; i < ops.size(); ++i)
        EXPECT_FLOAT_EQ(ops[i].x, plain[i].x);
}

TEST_F(text_fixture, centred_labels_elide_at_the_front_on_character_boundaries)
{
    label.alignment = 4;
    label.set_bounds({0, 0, 200, 20});
    label.text("abc");
    auto ops = glyph_ops();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_NEAR(ops[0].x, (200 - 21) / 2.0 + 0.7 - 1.4, 1e-4) << "margin, then the quad left of the pen";

    struct row { std::string text; double width; };
    const row rows[] = {{"abcdefghijklmnopqrst", 70}, {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 57}};
    for (const auto& r : rows)
    {
        label.text(r.text);
        label.set_bounds({0, 0, r.width, 20});
        ops = glyph_ops();
        ASSERT_GE(ops.size(), 3u) << r.text;
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(ops[std::size_t(i)].u, atlas_u('.')) << r.text;
        EXPECT_FLOAT_EQ(ops.back().u, atlas_u(r.text == rows[0].text ? U't' : 0xE9)) << "the end is kept";
        for (const auto& op : ops)
            EXPECT_NE(op.u, atlas_u(0xFFFD)) << "no character was cut in two: " << r.text;
    }
}

TEST_F(text_fixture, flush_right_baselines)
{
    label.text("ab");
    label.set_bounds({0, 0, 100, 5});
    const auto y_for = [&](int alignment) {
        label.alignment = alignment;
        return glyph_ops().front().y;
    };
    const float centred = y_for(6);
    EXPECT_FLOAT_EQ(y_for(7), centred) << "M (box height times size) exceeds the height";
    EXPECT_FLOAT_EQ(glyph_ops().front().x, float(100 - 14 + 0.7 - 1.4));
}

TEST_F(text_fixture, multiline_wraps_words_and_collapses_blanks)
{
    label.multiline = true;
    label.set_bounds({0, 0, 30, 100});
    label.text("  ab  cd\nef");
    const auto ops = glyph_ops();
    // "ab " (21), "cd" does not fit after it: new line; "\n" then "ef" on a third line.
    ASSERT_EQ(ops.size(), 7u);
    EXPECT_FLOAT_EQ(ops[0].x, ops[3].x) << "cd starts a new line at the left edge";
    EXPECT_GT(ops[3].y, ops[0].y);
    EXPECT_FLOAT_EQ(ops[5].x, ops[0].x);
    EXPECT_NEAR(ops[5].y - ops[3].y, 14, 1e-4);

    label.text(" \n \n");
    EXPECT_TRUE(glyph_ops().empty());
}

TEST_F(text_fixture, a_missing_font_draws_only_the_node_look)
{
    label.font("No Such Font");
    label.text("abc");
    EXPECT_TRUE(glyph_ops().empty());
    EXPECT_EQ(label.rendered_size(), (tsize<double> {}));
}
