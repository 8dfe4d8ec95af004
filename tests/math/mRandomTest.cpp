// The random generators: the Park-Miller published sequence, the edge states of its two
// paths and the unit float; the R250 recurrence; ranges; the process-wide generators.
#include "math/mRandom.h"

#include <gtest/gtest.h>

#include <vector>

// Checks the generators against known sequences, against a second computation of their recurrences
// and against range limits. The LCG multiplies its state by 16807 modulo 2^31 - 1, and the new
// state is also the draw. R250 fills its table from an LCG with the same seed and then combines
// earlier words by XOR. Ranges and unit floats are derived from these raw draws, so fixed seeds
// make their results predictable.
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
    // Zero maps to itself. 0x7FFFFFFE is -1 modulo 2^31 - 1, so its successor is 2147483647 -
    // 16807 = 2147466840.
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
    // As a signed number this seed is negative; the draw must still land in the generator's normal
    // range.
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
        // The end 1 is allowed: the largest draw, 2147483646, rounds up to 2^31 as a float, and
        // the division then gives exactly 1.
        ASSERT_LE(unit, 1.0f);
    }
}

// The draws are table words shifted right by one bit, hence below 2^31. The recurrence survives
// the shift because XOR treats each bit separately. It is checked from the 251st draw, the first
// with 250 draws before it.
TEST(MRandomR250, EachValueIsTheXorOfTheValues250And147Before) {
    MRandomR250 generator(12345);
    std::vector<U32> values;
    for (int i = 0; i < 2000; ++i) {
        values.push_back(generator.nextRaw());
        ASSERT_LT(values.back(), 0x80000000u);
    }
    for (size_t n = 250; n < values.size(); ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(values[n], values[n - 250] ^ values[n - 147]);
    }
}

TEST(MRandomR250, SeedsAlikeGiveTheSameSequence) {
    MRandomR250 a(7);
    MRandomR250 b(99);
    // Reseeding must replace the whole table left by seed 99; 600 draws go through its 250 words
    // more than twice.
    b.setSeed(7);
    EXPECT_EQ(b.getSeed(), 7);
    bool differsFromAnotherSeed = false;
    MRandomR250 other(8);
    for (int i = 0; i < 600; ++i) {
        const U32 value = a.nextRaw();
        ASSERT_EQ(value, b.nextRaw());
        differsFromAnotherSeed = differsFromAnotherSeed || value != other.nextRaw();
    }
    EXPECT_TRUE(differsFromAnotherSeed);
    // The first value: the first filler word XOR the 104th (the 148th back from 250).
    MRandomLCG filler(7);
    std::vector<U32> words;
    for (int i = 0; i < 500; ++i) {
        words.push_back(filler.nextRaw());
    }
    MRandomR250 fresh(7);
    const U32 first = fresh.nextRaw();
    // Filler draws have 31 bits, so a second run of 250 supplies the top bit: word i gets it when
    // draw 250 + i exceeds 0x40000000. For word 103 that is draw 353.
    const U32 word0 = words[0] | (words[250] > 0x40000000u ? 0x80000000u : 0u);
    const U32 word103 = words[103] | (words[353] > 0x40000000u ? 0x80000000u : 0u);
    EXPECT_EQ(first, (word0 ^ word103) >> 1);
}

TEST(MRandomGenerator, IntegersInARange) {
    MRandomLCG generator(1);
    // 16807 mod 11 = 10, 282475249 mod 11 = 1.
    EXPECT_EQ(generator.randomIntInRange(-5, 5), 5);
    // The range holds 5 - (-5) + 1 = 11 values, and the remainder is added to the minimum: -5 + 1
    // = -4.
    EXPECT_EQ(generator.randomIntInRange(-5, 5), -4);
    for (int i = 0; i < 1000; ++i) {
        const S32 value = generator.randomIntInRange(3, 5);
        ASSERT_GE(value, 3);
        ASSERT_LE(value, 5);
    }
    EXPECT_EQ(generator.randomIntInRange(9, 9), 9);
    // The full range of 2^32 values takes the whole draw.
    generator.setSeed(1);
    // The size -1 - 0 + 1 wraps to 0 in 32 bits, which can't be a divisor, so the draw is used
    // without a modulo.
    EXPECT_EQ(generator.randomIntInRange(0, -1), 16807);
    EXPECT_EQ(generator.randomIntInRange(S32_MIN, S32_MAX), S32(0x80000000u + 282475249u));
}

TEST(MRandomGenerator, ProcessWideGenerators) {
    MRandomLCG cone(S32(0xDEADBEEF));
    const U32 first = cone.nextRaw();
    // The generator is shared by the process and may have been advanced already; seeding it first
    // makes the comparison independent of the test order.
    ConeRandom.setSeed(S32(0xDEADBEEF));
    EXPECT_EQ(ConeRandom.nextRaw(), first);

    ProcessRandom.setSeed(1);
    // The first draw from seed 1 is 16807; divided by 2^31 and spread over a width of 10, it adds
    // about 0.00008 to the minimum.
    EXPECT_FLOAT_EQ(mRandomFloatInRange(10.0f, 20.0f), 10.0f + 16807.0f / 2147483648.0f * 10.0f);
    for (int i = 0; i < 1000; ++i) {
        const F32 value = mRandomFloatInRange(-2.0f, 2.0f);
        ASSERT_GE(value, -2.0f);
        ASSERT_LE(value, 2.0f);
    }
}
