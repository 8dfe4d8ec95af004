// The shadow detail values derived from the shadow detail level, the detail and distance
// tables and the generic blob.
#include "lighting/shapeShadow.h"

#include "dgl/gBitmap.h"

#include <memory>

#include <gtest/gtest.h>

namespace {

// Each test walks a table of inputs and expected results through one piece of the shadow code. The
// two ShadowDetailTest cases go through setShadowDetail, which takes a level and leaves its
// results in the global gShadowDetail, so both must put that global back before they end. The
// ShapeShadowTest cases call static functions of ShapeShadow and depend on no earlier call. Most
// table rows sit on a threshold or just beside it, so a comparison changed from inclusive to
// exclusive makes a row fail.
TEST(ShadowDetailTest, LevelsGiveTheDerivedValuesAcrossEveryStep) {
    struct Case {
        F32 level, sizeFactor;
        S32 maxDetail;
        F32 minProjectedSize, pull, lengthCut;
    } cases[] = {
        {1.0f, 1.0f, 2, 6.0f, 0.0f, 0.0f},         {0.71f, 0.855f, 2, 6.0f, 0.2465f, 0.145f},
        {0.7f, 0.85f, 2, 7.0f, 0.255f, 0.15f},     {0.5f, 0.75f, 2, 7.0f, 0.425f, 0.25f},
        {0.49f, 0.745f, 3, 7.0f, 0.4335f, 0.255f}, {0.4f, 0.7f, 3, 8.0f, 0.51f, 0.3f},
        {0.3f, 0.65f, 3, 9.0f, 0.595f, 0.35f},     {0.2f, 0.6f, 3, 10.0f, 0.68f, 0.4f},
        {0.0f, 0.5f, 3, 10.0f, 0.85f, 0.5f},
    };
    // Three values are linear in the level: the size factor is 0.5 + 0.5 x level, the pull 0.85 x
    // (1 - level) and the length cut 0.5 x (1 - level). Level 0.71 thus gives 0.855, 0.2465 and
    // 0.145. The other two go in steps: the maximum detail turns from 2 to 3 below 0.5, and the
    // minimum projected size rises at 0.7, 0.4, 0.3 and 0.2, each bound belonging to the coarser
    // side.
    for (const Case& c : cases) {
        setShadowDetail(c.level);
        const ShadowDetail& d = gShadowDetail;
        EXPECT_FLOAT_EQ(d.shadowLevel, c.level);
        EXPECT_FLOAT_EQ(d.shadowSizeFactor, c.sizeFactor) << c.level;
        EXPECT_EQ(d.shadowMaxDetail, c.maxDetail) << c.level;
        EXPECT_FLOAT_EQ(d.shadowMinProjectedSize, c.minProjectedSize) << c.level;
        EXPECT_NEAR(d.shadowDirectionPull, c.pull, 1e-6f) << c.level;
        EXPECT_NEAR(d.shadowLengthCut, c.lengthCut, 1e-6f) << c.level;
    }
    // The level is global state, so the last row's 0.0 would otherwise stay in force for whatever
    // runs next.
    setShadowDetail(1.0f);
}

TEST(ShadowDetailTest, DefaultsAreThoseOfLevelOne) {
    const ShadowDetail defaults;
    ShadowDetail levelOne;
    // The global is saved and restored around the call, so the result does not depend on which
    // test ran before.
    const ShadowDetail saved = gShadowDetail;
    setShadowDetail(1.0f);
    levelOne = gShadowDetail;
    gShadowDetail = saved;
    EXPECT_EQ(defaults.shadowMaxDetail, levelOne.shadowMaxDetail);
    EXPECT_FLOAT_EQ(defaults.shadowSizeFactor, levelOne.shadowSizeFactor);
    EXPECT_FLOAT_EQ(defaults.shadowMinProjectedSize, levelOne.shadowMinProjectedSize);
    EXPECT_FLOAT_EQ(defaults.shadowDirectionPull, levelOne.shadowDirectionPull);
    EXPECT_FLOAT_EQ(defaults.shadowLengthCut, levelOne.shadowLengthCut);
}

TEST(ShapeShadowTest, DetailRowsArePickedByTheirMinimumProjectedSize) {
    struct Case {
        S32 table;
        F32 projected;
        U32 interval, size;
        bool blur, generic;
    } cases[] = {
        {0, 130.0f, 5, 256, true, false},  {0, 129.9f, 10, 128, true, false},
        {0, 25.0f, 10, 128, true, false},  {0, 5.0f, 20, 64, true, false},
        {0, 4.9f, 0, 0, false, true},      {1, 7.0f, 50, 64, false, false},
        {1, 6.9f, 0, 0, false, true},      {2, 200.0f, 10, 128, true, false},
        {3, 8.0f, 100, 32, true, false},   {4, 9.9f, 0, 0, false, true},
        {4, 10.0f, 100, 32, true, false},  {5, 25.0f, 75, 32, true, false},
        {5, 10.0f, 0, 0, false, true},     {6, 500.0f, 0, 0, false, true},
        {-1, 130.0f, 5, 256, true, false}, {9, 130.0f, 0, 0, false, true},
        {0, -1.0f, 0, 0, false, true},
    };
    // A row applies from its minimum size upwards: in table 0, 130 picks the 256 texture and 129.9
    // the 128 one. A size below the last minimum gives the generic row, with interval and size 0.
    // Table -1 answers like table 0, while table 9 gives the generic row even at 130.
    for (const Case& c : cases) {
        const ShadowDetailRow& row = ShapeShadow::detailRow(c.table, c.projected);
        EXPECT_EQ(row.updateIntervalMs, c.interval) << c.table << " " << c.projected;
        EXPECT_EQ(row.textureSize, c.size) << c.table << " " << c.projected;
        EXPECT_EQ(row.blur, c.blur) << c.table << " " << c.projected;
        EXPECT_EQ(row.generic, c.generic) << c.table << " " << c.projected;
    }
}

TEST(ShapeShadowTest, DistanceFactorsInterpolateAndHoldPastTheEnds) {
    struct Case {
        F32 distance, pull, cut;
    } cases[] = {
        {-5.0f, 0.0f, 0.0f},  {0.0f, 0.0f, 0.0f},   {100.0f, 0.0f, 0.0f},  {300.0f, 0.5f, 0.25f},
        {500.0f, 1.0f, 0.5f}, {750.0f, 1.0f, 0.6f}, {1000.0f, 1.0f, 0.7f}, {5000.0f, 1.0f, 0.7f},
    };
    for (const Case& c : cases) {
        // Neither output can be -1 in the table, so an output left unwritten fails.
        F32 pull = -1.0f;
        F32 cut = -1.0f;
        // Both factors are 0 up to distance 100. At 300, halfway to 500, they are half of 1.0 and
        // 0.5; at 750 the cut is halfway between 0.5 and 0.7.
        ShapeShadow::distanceFactors(c.distance, pull, cut);
        EXPECT_NEAR(pull, c.pull, 1e-6f) << c.distance;
        EXPECT_NEAR(cut, c.cut, 1e-6f) << c.distance;
    }
}

TEST(ShapeShadowTest, TheGenericBlobFadesFromTheCentreToNothing) {
    // The caller owns the returned bitmap.
    std::unique_ptr<GBitmap> blob(ShapeShadow::buildGenericBitmap());
    ASSERT_EQ(blob->width, 32u);
    ASSERT_EQ(blob->height, 32u);
    EXPECT_EQ(blob->internalFormat, GBitmap::Luminance);
    struct Case {
        U32 x, y;
        U8 value;
    } cases[] = {
        {16, 16, 180}, {24, 16, 135}, {16, 8, 135}, {1, 16, 21}, {31, 16, 21},
        {1, 11, 4},    {0, 16, 0},    {16, 0, 0},   {0, 0, 0},   {31, 31, 0},
    };
    // The values fit 180 x (1 - d² / 256), cut to a whole number, with d measured from (16, 16).
    // At (24, 16) d² is 64, giving 135; at (1, 11) it is 250, giving 4.2 and so 4. From d = 16 on
    // the result is held at 0, as in the corners.
    for (const Case& c : cases) {
        EXPECT_EQ(*blob->pixelAddress(c.x, c.y), c.value) << c.x << "," << c.y;
    }
}

} // namespace
