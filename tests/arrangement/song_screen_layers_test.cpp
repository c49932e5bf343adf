// What the grid, the ruler and the play-head layer draw, as data.
#include "arrangement/arrangement_background.h"
#include "arrangement/play_head_overlay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace event_surface;

struct Label
{
    std::string text;
    double size;
    friend bool operator==(const Label&, const Label&) = default;
};

/// A lane area 20 points per beat wide, the song from beat 0 to `end`.
grid_view_t view_of(int numerator, int denominator, int level, double end = 1000)
{
    grid_view_t v;
    v.a = 20;
    v.e = 245;
    v.d = 60;
    v.f = 25;
    v.level = level;
    v.width = 1280;
    v.height = 800;
    v.signature = { numerator, denominator };
    v.end_beats = end;
    return v;
}

std::vector<Label> first_labels(const grid_view_t& v, std::size_t count)
{
    std::vector<Label> labels;
    for_each_ruler_label(v, [&](const ruler_label_t& l) {
        if (labels.size() < count)
            labels.push_back({ std::string(l.text), l.size });
    });
    return labels;
}

TEST(BarNumberRuler, LabelsCountBarsBeatsAndSteps)
{
    EXPECT_EQ(first_labels(view_of(4, 4, 0), 6),
              (std::vector<Label> { { "1", 15 }, { "1.2", 13 }, { "1.3", 13 }, { "1.4", 13 }, { "2", 15 }, { "2.2", 13 } }));
    EXPECT_EQ(first_labels(view_of(4, 4, -1), 5),
              (std::vector<Label> { { "1", 15 }, { "1.1.2", 9 }, { "1.2", 13 }, { "1.2.2", 9 }, { "1.3", 13 } }));
    EXPECT_EQ(first_labels(view_of(3, 4, 2), 3), (std::vector<Label> { { "1", 13 }, { "3", 13 }, { "5", 13 } }));
    EXPECT_EQ(first_labels(view_of(6, 8, 0), 7),
              (std::vector<Label> { { "1", 15 }, { "1.2", 13 }, { "1.3", 13 }, { "1.4", 13 }, { "1.5", 13 },
                                    { "1.6", 13 }, { "2", 15 } }));
}

TEST(BarNumberRuler, StaysWithinTheSongAndNeedsAContentView)
{
    auto v = view_of(4, 4, 0, 4);
    v.start_beats = 1;
    std::vector<double> lines;
    for_each_ruler_label(v, [&](const ruler_label_t& l) { lines.push_back(l.line_x); });
    EXPECT_EQ(lines, (std::vector<double> { 265, 285, 305, 325 })) << "beats 1 to 4, the end beat labelled";

    v.width = v.height = 0;
    int count = 0;
    for_each_ruler_label(v, [&](const ruler_label_t&) { ++count; });
    EXPECT_EQ(count, 0);
}

TEST(ArrangementBackground, FineLinesAreOneDevicePixelAndBandsNeedLanes)
{
    for (const double pixel : { 1.0, 0.5 })
    {
        auto v = view_of(4, 4, 0);
        v.device_pixel = pixel;
        const std::uint8_t fineAlpha = pixel == 1.0 ? 0x80 : 0xcc;
        int fine = 0, bands = 0;
        for_each_background_rect(v, 2, [](int) { return Score::MetricValue { 1, 16 }; }, [&](const grid_rect_t& r) {
            if (r.h == 60 && r.color.alpha() != 0xff)
            {
                ++fine;
                EXPECT_EQ(r.color.alpha(), fineAlpha) << pixel;
                EXPECT_EQ(r.w, static_cast<float>(pixel)) << "one device pixel wide";
            }
            if (r.y == 0 && r.h == 800)
                ++bands;
        });
        EXPECT_GT(fine, 0) << pixel;
        EXPECT_GT(bands, 0) << pixel;
    }

    std::vector<grid_rect_t> rows;
    for_each_background_rect(view_of(4, 4, 0), 0, [](int) { return Score::MetricValue { 1, 16 }; },
                             [&](const grid_rect_t& r) { rows.push_back(r); });
    ASSERT_FALSE(rows.empty());
    for (const auto& r : rows)
        EXPECT_TRUE(r.h == 1 && r.w == 1280) << "a song without tracks shows only the row lines";
}

TEST(PlayHeadOverlay, CaretColoursBlinkingAndThePlayHeadsPlace)
{
    struct Case { int mode; bool automation; std::uint32_t argb; };
    for (const auto c : { Case { 0, false, 0xfff20000u }, Case { 0, true, 0xffe5d32eu }, Case { 1, false, 0xff00b300u },
                          Case { 1, true, 0xff74dde8u }, Case { 2, false, 0xffffffffu }, Case { 3, true, 0xffffffffu } })
        EXPECT_EQ(caret_color(c.mode, c.automation).argb(), c.argb) << c.mode << c.automation;

    const kiv::color white(0xffffffffu);
    EXPECT_EQ(blinking(white, 499), white) << "steady for half a second";
    EXPECT_EQ(blinking(white, 523).alpha(), 255) << "half a period: fully shown";
    EXPECT_EQ(blinking(white, 1046).alpha(), 0) << "a whole period: gone";
    EXPECT_EQ(blinking(white, std::uint64_t(-5)).argb() & 0xffffffu, 0xffffffu) << "a clock set back keeps blinking";

    EXPECT_EQ(play_head_x(245, 20, 16), 564.0f);
    EXPECT_EQ(play_head_x(245, 20, 0.5), 254.0f);
}

} // namespace
