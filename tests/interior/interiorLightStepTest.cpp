// Animated light steps on a detail level built in memory: ramps, loops and flickers as a
// table, lights that have no defined step, the light mask bits, the dirty-surface bits and
// the compositing of intensity maps.
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLights.h"
#include "math/mRandom.h"
#include "support/vectorItems.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Stored in AnimatedLight::flags as the light's type. The value 1 is none of these three, and the
// step table uses it as the unknown type.
constexpr U16 Ramp = 0;
constexpr U16 Loop = 2;
constexpr U16 Flicker = 4;

// One light state: its grey value and the time in milliseconds, counted from the start of a cycle,
// at which it is reached.
struct StateRow {
    U8 shade;
    U32 activeTime;
};

// A level with one light of the type over the states, each state grey of its shade.
std::unique_ptr<Interior> levelWithLight(U16 type, U32 duration, const std::vector<StateRow>& states) {
    std::unique_ptr<Interior> level(new Interior);
    Interior::AnimatedLight light;
    light.flags = type;
    light.duration = duration;
    // Must equal the number of states pushed below, since the light refers to them by count.
    light.stateCount = U16(states.size());
    level->animatedLights.pushBack(light);
    for (const StateRow& row : states) {
        Interior::LightState state;
        state.red = state.green = state.blue = row.shade;
        state.activeTime = row.activeTime;
        level->lightStates.pushBack(state);
    }
    return level;
}

// One row of the step table: the light to build, the steps to feed it, and the time, state index
// and grey expected after the last step.
struct StepCase {
    const char* what;
    U16 type;
    U32 duration;
    std::vector<StateRow> states;
    std::vector<U32> steps; // elapsed milliseconds, one step each
    U32 time;
    U32 state;
    U8 shade;
};

} // namespace

TEST(InteriorLightStep, RampsAndLoopsInterpolateAndStopOrWrap) {
    // Black at 0 and white at 500, so 250 is halfway up and 127.5 rounds to 128. A loop fades back
    // to black between 500 and 1000, which makes 750 halfway again.
    const std::vector<StateRow> blackWhite = {{0, 0}, {255, 500}};
    // In the overflow row the first step stops at 1000. Adding 0xFFFFFFFF to that in 32 bits would
    // give 999, so an expected time of 1000 shows that the sum did not wrap.
    const StepCase cases[] = {
        {"ramp halfway", Ramp, 1000, blackWhite, {250}, 250, 0, 128},
        {"ramp past its duration", Ramp, 1000, blackWhite, {2000}, 1000, 1, 255},
        {"ramp in small steps", Ramp, 1000, blackWhite, {100, 100, 50}, 250, 0, 128},
        {"ramp whose time would overflow", Ramp, 1000, blackWhite, {0xFFFFFFFFu, 0xFFFFFFFFu},
         1000, 1, 255},
        {"loop halfway back", Loop, 1000, blackWhite, {750}, 750, 1, 128},
        {"loop wrapped", Loop, 1000, blackWhite, {1250}, 250, 0, 128},
        {"loop of one state", Loop, 1000, {{90, 0}}, {300}, 300, 0, 90},
        {"loop of duration 0 stays", Loop, 0, blackWhite, {300}, 0, 0, 7},
        {"flicker of one state stays", Flicker, 1000, {{90, 0}}, {5000}, 0, 0, 7},
        {"flicker before its second state", Flicker, 1000, {{0, 0}, {255, 100}}, {50, 49}, 99,
         0, 7},
        {"unknown type stays", 1, 1000, blackWhite, {700}, 0, 0, 7},
        {"no states", Ramp, 1000, {}, {700}, 0, 0, 7},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Interior> level = levelWithLight(c.type, c.duration, c.states);
        InstanceLight light;
        // Grey 7 is the shade of no state in the table, so a row that expects 7 asserts that the
        // step left the color untouched.
        light.color = ColorI(7, 7, 7, 255);
        // Left empty because no row gets as far as a flicker's draw: one has a single state, the
        // other stops at 99 of 100 milliseconds.
        std::unique_ptr<MRandomLCG> random;
        for (U32 elapsed : c.steps) {
            advanceInteriorLight(*level, 0, light, elapsed, random);
        }
        EXPECT_EQ(light.time, c.time);
        EXPECT_EQ(light.currentState, c.state);
        EXPECT_EQ(light.color.red, c.shade);
        EXPECT_EQ(light.color.blue, c.shade);
        EXPECT_EQ(light.color.alpha, 255);
    }
}

// A flicker changes only once its second state's time has passed, then starts again from
// 0 with a state drawn from its own generator; a duration of 2^32 - 1 draws in 64 bits.
TEST(InteriorLightStep, FlickersDrawAStateOncePerSecondStateTime) {
    // The larger duration makes duration + 1 equal to 2^32, which would wrap to 0 in 32 bits and
    // leave the remainder undefined.
    for (U32 duration : {1000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(duration);
        std::unique_ptr<Interior> level =
            levelWithLight(Flicker, duration, {{10, 0}, {20, 100}, {30, 400}});
        InstanceLight light;
        std::unique_ptr<MRandomLCG> random(new MRandomLCG(77));
        // Has the same seed as the light's generator and advances once per round, so a draw too
        // many or too few in the light code would put the two out of step.
        MRandomLCG expected(77);
        // The first 60 ms stay below the second state's 100. The next 60 reach 120, which draws a
        // state and sets the time to 0 rather than carrying the extra 20 over.
        for (U32 round = 0; round < 20; ++round) {
            advanceInteriorLight(*level, 0, light, 60, random);
            ASSERT_EQ(light.time, 60u);
            advanceInteriorLight(*level, 0, light, 60, random);
            ASSERT_EQ(light.time, 0u);
            const U64 pick = U64(expected.nextRaw()) % (U64(duration) + 1);
            // Picks the last state whose time is not after the draw: 250 gives state 1, 400 gives
            // state 2.
            const U32 state = pick >= 400 ? 2 : pick >= 100 ? 1 : 0;
            ASSERT_EQ(light.currentState, state);
            ASSERT_EQ(light.color.red, 10 * (state + 1));
        }
    }
}

TEST(InteriorLightStep, MaskBitsGoRoundRobinOverBitsThreeToTen) {
    LightMaskAllocator mask(3, 10);
    // Nine keys for the eight bits 3 to 10: the ninth wraps round to bit 3 and shares it with the
    // first, so the key added next gets bit 4.
    for (U32 i = 0; i < 9; ++i) {
        mask.addKey(LightMaskAllocator::keyOf(0, i));
    }
    mask.addKey(LightMaskAllocator::keyOf(1, 0));
    struct Case {
        S32 key;
        U32 mask;
    };
    // Bit 3 is 0x8 and bit 10 is 0x400. The last key was not added, so its mask is 0.
    const Case cases[] = {{LightMaskAllocator::keyOf(0, 0), 0x8},
                          {LightMaskAllocator::keyOf(0, 7), 0x400},
                          {LightMaskAllocator::keyOf(0, 8), 0x8},
                          {LightMaskAllocator::keyOf(1, 0), 0x10},
                          {LightMaskAllocator::keyOf(2, 0), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(mask.maskForKey(c.key), c.mask) << c.key;
    }
    EXPECT_EQ(itemsOf(mask.group(3)), (std::vector<S32>{0, 8}));
    // 0x10000 is keyOf(1, 0): the first number sits above the low 16 bits. A group lists its keys
    // in the order they were added.
    EXPECT_EQ(itemsOf(mask.group(4)), (std::vector<S32>{1, 0x10000}));
    EXPECT_EQ(itemsOf(mask.group(10)), (std::vector<S32>{7}));
    EXPECT_TRUE(mask.group(11).empty());
}

TEST(InteriorLightStep, DirtyBitsKeepTheirStorageInWholeWords) {
    BitVector bits;
    struct Case {
        U32 size;
        U32 bytes;
    };
    // The order matters, as one vector runs through all sizes: 10 after 64 keeps its 8 bytes,
    // while 0 gives the storage up.
    const Case cases[] = {{1, 4}, {33, 8}, {64, 8}, {10, 8}, {65, 12}, {0, 0}};
    for (const Case& c : cases) {
        bits.setSize(c.size);
        EXPECT_EQ(bits.storageBytes(), c.bytes) << c.size;
    }
    bits.setSize(20);
    bits.clear();
    bits.set(19);
    // Bit 20 would still fit in the 32-bit word that holds 20 bits, so it is the size that
    // excludes it, not the storage.
    bits.set(20); // outside: ignored
    EXPECT_TRUE(bits.test(19));
    EXPECT_FALSE(bits.test(20));
    bits.unset(19);
    EXPECT_FALSE(bits.test(19));
}

TEST(InteriorLightStep, IntensityAddsRoundedAndStopsAt255) {
    struct Case {
        U8 pixel[3];
        U8 intensity;
        ColorI color;
        U8 result[3];
    };
    // The added amount is color times intensity over 256, rounded: 255 * 255 gives 254, and 1 *
    // 128 gives 0.5, which becomes 1. In the first row 10 + 254 is capped at 255.
    const Case cases[] = {
        {{250, 10, 0}, 255, ColorI(255, 255, 255), {255, 255, 254}},
        {{1, 2, 3}, 0, ColorI(255, 255, 255), {1, 2, 3}},
        {{0, 0, 0}, 128, ColorI(128, 64, 1), {64, 32, 1}},
        {{100, 100, 100}, 255, ColorI(0, 0, 0), {100, 100, 100}},
    };
    for (const Case& c : cases) {
        U8 pixels[6] = {c.pixel[0], c.pixel[1], c.pixel[2], 9, 9, 9};
        const U8 intensity[2] = {c.intensity, 0};
        InteriorInstance::addLightIntensity(pixels, 2, 1, intensity, c.color);
        EXPECT_EQ(pixels[0], c.result[0]);
        EXPECT_EQ(pixels[1], c.result[1]);
        EXPECT_EQ(pixels[2], c.result[2]);
        EXPECT_EQ(pixels[5], 9); // intensity 0 leaves the second pixel
    }
}
