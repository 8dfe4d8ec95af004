// FilterCurve: parsing one text or several, the identity ramp, and the clamped spline at the
// ends, between points and for points outside [0, 1].
#include "math/mFilterCurve.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

FilterCurve curveOf(const std::vector<const char*>& texts) {
    FilterCurve curve;
    curve.parse(S32(texts.size()), texts.data());
    return curve;
}

std::vector<F32> pointsOf(const FilterCurve& curve) {
    return std::vector<F32>(curve.begin(), curve.end());
}

} // namespace

TEST(FilterCurve, ParsesOneTextAtBlanksOrOneValuePerText) {
    struct Case {
        std::vector<const char*> texts;
        std::vector<F32> points;
    };
    const Case cases[] = {
        {{"0 1 0"}, {0.0f, 1.0f, 0.0f}},
        {{"  0.5   x 2 "}, {0.5f, 0.0f, 2.0f}},
        {{""}, {}},
        {{"0.25", "abc", "1"}, {0.25f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.front());
        FilterCurve curve = curveOf({"9 9 9 9"});
        curve.parse(S32(c.texts.size()), c.texts.data());
        EXPECT_EQ(pointsOf(curve), c.points);
    }
}

TEST(FilterCurve, OneLongTextIsCutAtTheWorkingBuffer) {
    // 600 values "1 " fill 1200 characters; the first 1023 hold 512 of them.
    std::string text;
    for (int i = 0; i < 600; ++i) {
        text += "1 ";
    }
    const FilterCurve curve = curveOf({text.c_str()});
    EXPECT_EQ(curve.size(), 512u);
}

TEST(FilterCurve, SamplesTheClampedSpline) {
    struct Case {
        const char* points;
        F32 t;
        F32 value;
    };
    const Case cases[] = {
        {"0 1 0", 0.5f, 1.0f},
        {"0 1 0", 0.0f, 0.0f},
        {"0 1 0", 1.0f, 0.0f},
        {"0 0.5 1", 0.25f, 0.25f},   // a straight line stays straight
        {"0 0.5 1", -3.0f, 0.0f},    // t clamps to 0
        {"0 0.5 1", 7.0f, 1.0f},     // and to 1
        {"0.7", 0.5f, 0.0f},         // one point samples as 0
        {"", 0.5f, 0.0f},
        {"-1 2", 0.0f, 0.0f},        // results clamp into [0, 1]
        {"-1 2", 1.0f, 1.0f},
        {"0 1 1 0", 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.points) + " at " + std::to_string(c.t));
        EXPECT_NEAR(curveOf({c.points}).sample(c.t), c.value, 1e-6f);
    }
    // Halfway between the first two of 0 1 0, with the point before the first mirrored to -1:
    // 0.5 * (2 * 0.5 + 2 * 0.25 - 2 * 0.125).
    const FilterCurve hump = curveOf({"0 1 0"});
    EXPECT_NEAR(hump.sample(0.25f), 0.625f, 1e-6f);
    EXPECT_EQ(hump.sample(std::numeric_limits<F32>::quiet_NaN()), 0.0f);
}

TEST(FilterCurve, IdentityKeepsTheCount) {
    FilterCurve curve = curveOf({"1 1 1 1 1"});
    curve.setIdentity();
    EXPECT_EQ(pointsOf(curve), (std::vector<F32>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
}
