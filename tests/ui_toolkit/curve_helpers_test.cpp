#include "ui_toolkit/curve_helpers.h"

#include <utf8.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace {

using point = kiv::tpoint<double>;

TEST(CurveHelpers, BernsteinMatrixGivesTheCubicWeights)
{
    const float t = 0.25f;
    const glm::vec4 w = kiv::cubic_bernstein_matrix * glm::vec4(1.0f, t, t * t, t * t * t);
    const float u = 1.0f - t;
    EXPECT_FLOAT_EQ(w[0], u * u * u);
    EXPECT_FLOAT_EQ(w[1], 3 * t * u * u);
    EXPECT_FLOAT_EQ(w[2], 3 * t * t * u);
    EXPECT_FLOAT_EQ(w[3], t * t * t);
}

TEST(CurveHelpers, StraightSegmentIsSolvedAtOnceInTheMiddle)
{
    const point p0 { 0, 0 }, p1 { 1, 1 }, p2 { 2, 2 }, p3 { 3, 3 };
    EXPECT_DOUBLE_EQ(kiv::bezier_curve_t_at_x(p0, p1, p2, p3, 1.5), 0.5);
    EXPECT_DOUBLE_EQ(kiv::bezier_curve_y_at_x(p0, p1, p2, p3, 1.5), 1.5);
}

struct SolveCase
{
    const char* what;
    point p0, p1, p2, p3;
    double x;
};

class CurveSolve : public testing::TestWithParam<SolveCase> {};

// Whatever path finds the parameter, its x must lie within the tolerance and
// the y must be the curve's y there.
TEST_P(CurveSolve, FindsAParameterWithinTheTolerance)
{
    const auto& c = GetParam();
    const double t = kiv::bezier_curve_t_at_x(c.p0, c.p1, c.p2, c.p3, c.x);
    ASSERT_GE(t, 0.0);
    ASSERT_LE(t, 1.0);
    const double u = 1 - t;
    const double x = u * u * u * c.p0.x + 3 * t * u * u * c.p1.x + 3 * t * t * u * c.p2.x + t * t * t * c.p3.x;
    const double y = u * u * u * c.p0.y + 3 * t * u * u * c.p1.y + 3 * t * t * u * c.p2.y + t * t * t * c.p3.y;
    EXPECT_NEAR(x, c.x, 0.0101);
    EXPECT_NEAR(kiv::bezier_curve_y_at_x(c.p0, c.p1, c.p2, c.p3, c.x), y, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    Segments, CurveSolve,
    testing::Values(SolveCase { "at the start", { 0, 2 }, { 1, 2 }, { 3, 0 }, { 4, 0 }, 0.0 },
                    SolveCase { "at the end", { 0, 2 }, { 1, 2 }, { 3, 0 }, { 4, 0 }, 4.0 },
                    SolveCase { "late steep curve", { 0, 0 }, { 4, 0 }, { 4, 0 }, { 4, 1 }, 3.9 },
                    SolveCase { "a fraction of a unit wide", { 0, 0 }, { 0.01, 1 }, { 0.04, 0 }, { 0.05, 1 }, 0.03 },
                    SolveCase { "long segment in beats", { 0, 0 }, { 16, 0 }, { 48, 1 }, { 64, 1 }, 40.0 }));

TEST(CurveHelpers, XOutsideTheSegmentHasNoAnswer)
{
    const point p0 { 0, 0 }, p1 { 1, 1 }, p2 { 2, 2 }, p3 { 3, 3 };
    EXPECT_TRUE(std::isnan(kiv::bezier_curve_y_at_x(p0, p1, p2, p3, 3.5)));
    EXPECT_TRUE(std::isnan(kiv::bezier_curve_y_at_x(p0, p1, p2, p3, -0.5)));
    try
    {
        kiv::bezier_curve_t_at_x(p0, p1, p2, p3, 3.5);
        FAIL() << "no exception";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "bad bezier curve");
    }
}

} // namespace

TEST(CurveHelpers, ToUtf8EncodesOneCodePoint)
{
    EXPECT_EQ(kiv::to_utf8(0x41), "A");
    EXPECT_EQ(kiv::to_utf8(0xE9), "\xC3\xA9");
    EXPECT_EQ(kiv::to_utf8(0xE834), "\xEE\xA0\xB4");
    EXPECT_EQ(kiv::to_utf8(0x1F600), "\xF0\x9F\x98\x80");
    EXPECT_THROW(kiv::to_utf8(0xD800), utf8::invalid_code_point);
    EXPECT_THROW(kiv::to_utf8(0x110000), utf8::invalid_code_point);
}
