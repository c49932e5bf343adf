// The texts the panel flashes while its controls move, and the scales behind them.
#include "arrangement/panel/texts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace event_surface;

TEST(PanelTexts, StripAndCableValues)
{
    struct Case { std::string text; std::string expected; };
    const Case cases[] = {
        { volume_text(unity_gain_value), "Volume: 0.0 dB" },
        { volume_text(1.0), "Volume: 20.0 dB" },
        { volume_text(0.0), "Volume: -\u221e dB" },
        { volume_text(0.005), "Volume: -49.6 dB" },
        { pan_text(0.25), "Pan: L 50 %" },
        { pan_text(1.0), "Pan: R100 %" },
        { pan_text(0.5), "Pan:    0 %" },
        { gain_text(0.0), "Gain: -\u221e dB" },
        { gain_text(0.5), "Gain: -15.0 dB" },
        { quantize_amount_text(0.5), "Quantize amount:  50 %" },
        { swing_text(1.0), "Swing: 100 %" },
        { swing_text(0.5), "Swing:  50 %" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
    EXPECT_EQ(std::string(midi_fx_section_title), "Quantize" + std::string(15, ' ') + "Note Repeat");
}

TEST(PanelTexts, NoteValuesReadFromParameters)
{
    struct Case { float value; std::string text; };
    const Case cases[] = {
        { 0.0f, "Off" }, { -0.5f, "Off" }, { 0.1f, "1/4" }, { 1.5f, "3/128" },
        { 2 * 0.07692308f, "1/8" }, { 12 * 0.07692308f, "3/64" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(note_value_of_parameter(c.value).text(), c.text) << c.value;
    // The grid offers every step but the last, and each reads back as itself.
    std::vector<std::string> texts;
    for (const auto& row : note_value_grid)
        for (const auto& v : row)
        {
            texts.push_back(v.text());
            EXPECT_EQ(note_value_of_parameter(v.toAutomationValue()), v) << v.text();
        }
    EXPECT_EQ(texts, (std::vector<std::string> { "1/4", "1/6", "3/8", "1/8", "1/12", "3/16", "1/16", "1/24", "3/32",
                                                 "1/32", "1/48", "3/64" }));
    EXPECT_FLOAT_EQ((Score::MetricValue { 1, 8 }.toAutomationValue()), 2 * 0.07692308f);
}

TEST(PanelTexts, MeterAndBalanceScales)
{
    EXPECT_EQ(level_on_gain_scale(0, 0), 0.0);
    EXPECT_NEAR(level_on_gain_scale(0.5, 0.5), unity_gain_value, 1e-12);
    EXPECT_EQ(level_on_gain_scale(1e-9, 0), 0.0) << "floored at -50 dB";
    EXPECT_EQ(balance_indicator(0, 0), 0.5) << "silence is centred";
    EXPECT_NEAR(balance_indicator(0.1, 0.1), 0.5, 1e-12);
    EXPECT_NEAR(balance_indicator(0, 1), 0.5 + 50.0 / 140.0, 1e-12);
    EXPECT_NEAR(balance_indicator(1, std::pow(10.0, -70.0 / 20.0)), 0.5 - 50.0 / 140.0, 1e-12);
}

} // namespace
