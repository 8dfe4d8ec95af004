// The Park-Miller generator: the published sequence, the edge states of its two paths and
// the unit float.
#include "math/mRandom.h"

#include <gtest/gtest.h>

#include <vector>

TEST(MRandomLCG, FollowsTheMinimalStandardSequence) {
    MRandomLCG generator(1);
    std::vector<U32> values;
    for (int i = 0; i < 5; ++i) {
        values.push_back(generator.nextRaw());
    }
    EXPECT_EQ(values, (std::vector<U32>{16807, 282475249, 1622650073, 984943658, 1144108930}));
    // The 10,000th value from seed 1 is the published check value.
    MRandomLCG check(1);
    U32 value = 0;
    for (int i = 0; i < 10000; ++i) {
        value = check.nextRaw();
    }
    EXPECT_EQ(value, 1043618065u);
}

TEST(MRandomLCG, EdgeSeeds) {
    struct Case {
        S32 seed;
        U32 first;
    };
    const Case cases[] = {
        {0, 0},
        {127773, 2147480811}, // the largest state of the wrapping path
        {127774, 13971},      // the smallest state of Schrage's path
        {0x7FFFFFFE, 2147466840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        MRandomLCG generator(c.seed);
        EXPECT_EQ(generator.nextRaw(), c.first);
    }
    MRandomLCG zero(0);
    EXPECT_EQ(zero.nextRaw(), 0u);
    EXPECT_EQ(zero.nextUnitFloat(), 0.0f);
    MRandomLCG negative(S32(0xDEADBEEF));
    U32 first = negative.nextRaw();
    EXPECT_GE(first, 1u);
    EXPECT_LE(first, 0x7FFFFFFEu);
}

TEST(MRandomLCG, SeedingAndUnitFloats) {
    MRandomLCG generator(5);
    generator.setSeed(42);
    EXPECT_EQ(generator.getState(), 42);
    generator.nextRaw();
    EXPECT_EQ(generator.getState(), 16807 * 42);
    for (int i = 0; i < 1000; ++i) {
        F32 unit = generator.nextUnitFloat();
        ASSERT_GE(unit, 0.0f);
        ASSERT_LE(unit, 1.0f);
    }
}
