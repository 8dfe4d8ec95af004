// Tests of the colour conversions.
#include "math/mColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// Float colours go to bytes and back here. The conversion to bytes scales by 255, adds a half and
// keeps the low byte, so a caller who wants saturation must call clampToUnit first.
TEST(ColorF, ToColorIRoundsHalfUpAndWrapsWithoutClamping) {
    struct Case {
        F32 value;
        U8 unclamped;
        U8 clamped;
    };
    const Case cases[] = {
        {0.0f, 0, 0},
        {0.5f, 128, 128}, // 127.5 + 0.5
        {1.0f, 255, 255},
        {0.2f, 51, 51},
        {1.2f, 50, 255}, // 306 keeps its low byte
        {-0.3f, 180, 0}, // -76 keeps its low byte
        {1e12f, 0, 255}, // beyond 32 bits
        {std::numeric_limits<F32>::quiet_NaN(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value));
        const ColorF colour(c.value, c.value, c.value, c.value);
        EXPECT_EQ(colour.toColorI(), ColorI(c.unclamped, c.unclamped, c.unclamped, c.unclamped));
        // clampToUnit changes the colour in place, so it works on a copy. It also turns a NaN into
        // 0.
        ColorF clamped = colour;
        clamped.clampToUnit();
        EXPECT_EQ(clamped.toColorI().red, c.clamped);
    }
}

TEST(ColorI, ToColorFScalesEachByteAndRoundTrips) {
    const ColorF converted = ColorI(255, 0, 128, 1).toColorF();
    EXPECT_FLOAT_EQ(converted.red, 1.0f);
    EXPECT_EQ(converted.green, 0.0f);
    EXPECT_FLOAT_EQ(converted.blue, 128.0f / 255.0f);
    // Dividing by 255 and multiplying back leaves an error far below a half, so rounding recovers
    // every byte value exactly.
    for (U32 value = 0; value < 256; ++value) {
        const ColorI original(static_cast<U8>(value), 0, 0, 255);
        ASSERT_EQ(original.toColorF().toColorI(), original) << value;
    }
}
