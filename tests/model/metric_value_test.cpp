#include "model/metric_value.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Score::MetricValue;
using Score::TimeSignature;

struct Step
{
    int step;
    MetricValue value;
    const char* text;
};

constexpr Step table[] = {
    { 0, { -1, -1 }, "Off" }, { 1, { 1, 4 }, "1/4" },   { 2, { 1, 8 }, "1/8" },     { 3, { 1, 16 }, "1/16" },
    { 4, { 1, 32 }, "1/32" }, { 5, { 1, 6 }, "1/6" },   { 6, { 1, 12 }, "1/12" },   { 7, { 1, 24 }, "1/24" },
    { 8, { 1, 48 }, "1/48" }, { 9, { 3, 8 }, "3/8" },   { 10, { 3, 16 }, "3/16" }, { 11, { 3, 32 }, "3/32" },
    { 12, { 3, 64 }, "3/64" }, { 13, { 3, 128 }, "3/128" },
};

TEST(MetricValue, EveryStepOfTheTableConvertsBothWays)
{
    for (const auto& row : table)
    {
        const float v = row.value.toAutomationValue();
        EXPECT_EQ(v, static_cast<float>(row.step) * (1.0f / 13.0f)) << row.text;
        EXPECT_EQ(MetricValue::fromAutomationValue(v), row.value) << row.text;
        EXPECT_EQ(MetricValue::fromStep(row.step), row.value) << row.text;
        EXPECT_EQ(row.value.text(), row.text);
    }
}

TEST(MetricValue, ParameterValuesOffTheStepsTruncateAndClamp)
{
    struct Case { float v; MetricValue expected; };
    for (const auto& c : { Case { 0.999f, { 3, 64 } }, Case { 1.0f, { 3, 128 } }, Case { -0.5f, { -1, -1 } },
                           Case { 7.0f, { 3, 128 } }, Case { 0.0f, { -1, -1 } }, Case { 0.08f, { 1, 4 } },
                           Case { std::nanf(""), { -1, -1 } } })
        EXPECT_EQ(MetricValue::fromAutomationValue(c.v), c.expected) << c.v;
}

TEST(MetricValue, ValuesOutsideTheTableFollowTheSameRule)
{
    struct Case { MetricValue value; float steps; };
    for (const auto& c : { Case { { -1, 4 }, 1 }, Case { { 1, 1 }, -1 }, Case { { 1, 2 }, 0 },
                           Case { { 1, 64 }, 5 }, Case { { 3, 4 }, 8 }, Case { { 2, 3 }, 4 }, Case { { 1, 9 }, 2 } })
        EXPECT_EQ(c.value.toAutomationValue(), c.steps * (1.0f / 13.0f)) << c.value.text();
}

TEST(MetricValue, MajorGridDistanceAtScale)
{
    struct Case { TimeSignature signature; MetricValue value; int scale; double beats; };
    const MetricValue sixteenth { 1, 16 };
    const MetricValue triplet { 1, 12 };
    for (const auto& c : {
             Case { { 4, 4 }, sixteenth, 3, 8 },        Case { { 4, 4 }, sixteenth, 2, 4 },
             Case { { 4, 4 }, sixteenth, 1, 2 },        Case { { 4, 4 }, sixteenth, 0, 1 },
             Case { { 4, 4 }, sixteenth, -1, 0.5 },     Case { { 4, 4 }, triplet, -1, 1.0 / 3 },
             Case { { 4, 4 }, sixteenth, -2, 0.25 },    Case { { 4, 4 }, triplet, -2, 1.0 / 6 },
             Case { { 4, 4 }, sixteenth, -3, 0.125 },   Case { { 4, 4 }, triplet, -3, 1.0 / 12 },
             Case { { 3, 4 }, sixteenth, 1, 3 },        Case { { 3, 4 }, sixteenth, 2, 6 },
             Case { { 6, 8 }, sixteenth, 1, 1.5 },      Case { { 6, 8 }, sixteenth, 0, 0.5 },
             Case { { 7, 8 }, sixteenth, 1, 3.5 },      Case { { 4, 4 }, sixteenth, 40, std::ldexp(2.0, 39) },
         })
        EXPECT_DOUBLE_EQ(Score::major_dt_at_scale(c.signature, c.value, c.scale), c.beats)
            << c.signature.numerator << "/" << c.signature.denominator << " at " << c.scale;
}

TEST(MetricValue, ExtremeScalesEndInZeroOrInfinity)
{
    EXPECT_EQ(Score::major_dt_at_scale({ 4, 4 }, { 1, 16 }, -100000), 0.0);
    EXPECT_TRUE(std::isinf(Score::major_dt_at_scale({ 4, 4 }, { 1, 16 }, 100000)));
}

} // namespace
