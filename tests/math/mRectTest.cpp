// Tests of RectI (exclusive edges, clipping over inclusive last pixels, growth) and of
// fitting a RectF into another.
#include "math/mRect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes position, then extent, in the order the case tables use, so a failing trace can be
// matched to its row.
std::string describe(const RectI& r) {
    return "(" + std::to_string(r.point.x) + ", " + std::to_string(r.point.y) + ", " +
           std::to_string(r.extent.x) + ", " + std::to_string(r.extent.y) + ")";
}

} // namespace

TEST(RectI, ContainsPointHasExclusiveRightAndBottomEdges) {
    // Covers x from 10 to 14 and y from 20 to 23: the far edges, 10 + 5 = 15 and 20 + 4 = 24, are
    // the first values outside.
    const RectI rect(10, 20, 5, 4);
    struct Case {
        Point2I p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true},  {{14, 23}, true}, {{15, 20}, false},
        {{10, 24}, false}, {{9, 20}, false}, {{10, 19}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        EXPECT_EQ(rect.containsPoint(c.p), c.inside);
    }
    // A negative extent holds no point, not even the rectangle's own corner.
    EXPECT_FALSE(RectI(0, 0, -3, 5).containsPoint(Point2I(0, 0)));
}

TEST(RectI, ClipToAlwaysWritesTheOverlapAndReportsWhetherItIsNonEmpty) {
    struct Case {
        RectI rect;
        RectI other;
        RectI result;
        bool nonEmpty;
    };
    // Each result runs from the larger near edge to the smaller far edge and is not held at zero.
    // In the third row x starts at 20 and ends at 10, giving an extent of -10, and y gives 10 - 30
    // = -20. An extent of zero, as with touching edges, already counts as empty.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false}, // touching edges
        {{0, 0, 10, 10}, {20, 30, 5, 5}, {20, 30, -10, -20}, false},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
        {{-5, -5, 10, 10}, {0, 0, 100, 1}, {0, 0, 5, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.rect) + " clipped to " + describe(c.other));
        // clipTo changes the rectangle in place, so each case works on a copy.
        RectI rect = c.rect;
        EXPECT_EQ(rect.clipTo(c.other), c.nonEmpty);
        EXPECT_EQ(rect, c.result) << describe(rect);
    }
}

TEST(RectI, GrowToIncludeCountsEveryCornerEvenOfEmptyRectangles) {
    struct Case {
        RectI rect;
        RectI other;
        RectI result;
    };
    // The third row shows that an empty rectangle still counts as a point: the result reaches from
    // its corner at 5 to 10 + 2 = 12, an extent of 7, where skipping it would give just the other
    // rectangle.
    const Case cases[] = {
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 25, 25}},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}},
        {{5, 5, 0, 0}, {10, 10, 2, 2}, {5, 5, 7, 7}},
        {{0, 0, 4, 4}, {-6, 1, 1, 1}, {-6, 0, 10, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describe(c.rect) + " grown by " + describe(c.other));
        RectI rect = c.rect;
        rect.growToInclude(c.other);
        EXPECT_EQ(rect, c.result) << describe(rect);
    }
}

TEST(RectI, ExtremeCornersAndExtentsDoNotOverflow) {
    const S32 big = S32_MAX;
    // The right edge, big - 1 + big, does not fit in an S32, so a plain comparison with point +
    // extent would wrap and lose this point.
    EXPECT_TRUE(RectI(big - 1, 0, big, 1).containsPoint(Point2I(big, 0)));
    RectI rect(big - 10, big - 10, big, big);
    EXPECT_TRUE(rect.clipTo(RectI(big - 5, big - 5, 100, 100)));
    // The full extent of 100 is kept, although the far edge lies past S32_MAX and cannot be
    // written as a coordinate.
    EXPECT_EQ(rect, RectI(big - 5, big - 5, 100, 100));
}

TEST(RectF, FitInsideKeepsTheAspectRatioAndPlacesByMode) {
    struct Case {
        const char* name;
        RectF size;
        RectF target;
        S32 mode;
        RectF expected;
        bool fitted;
    };
    // The size is scaled until one side fills the target: 4 by 3 into 8 by 8 becomes 8 by 6 and
    // leaves 2 spare rows. Mode 0 splits them (y + 1), a negative mode puts the result at the near
    // edge (y 20) and a positive one, whatever its size, at the far edge (y 22). With a zero side
    // there is no ratio to keep: the call returns false, copies the target's extent and leaves the
    // position alone.
    const Case cases[] = {
        {"wide into a square, centred", {0, 0, 4, 3}, {0, 0, 8, 8}, 0, {0, 1, 8, 6}, true},
        {"wide, at the top", {0, 0, 4, 3}, {10, 20, 8, 8}, -1, {10, 20, 8, 6}, true},
        {"wide, at the bottom", {0, 0, 4, 3}, {10, 20, 8, 8}, 5, {10, 22, 8, 6}, true},
        {"tall, centred", {0, 0, 3, 4}, {0, 0, 8, 8}, 0, {1, 0, 6, 8}, true},
        {"tall, at the right", {0, 0, 3, 4}, {0, 0, 8, 8}, 1, {2, 0, 6, 8}, true},
        {"the same shape fills", {0, 0, 1, 1}, {2, 3, 8, 8}, 0, {2, 3, 8, 8}, true},
        {"a flat size takes the extent", {5, 6, 0, 3}, {1, 1, 8, 8}, 0, {5, 6, 8, 8}, false},
        {"a flat target too", {5, 6, 4, 3}, {1, 1, 8, 0}, 0, {5, 6, 8, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RectF rect = c.size;
        EXPECT_EQ(rect.fitInside(c.target, c.mode), c.fitted);
        EXPECT_FLOAT_EQ(rect.point.x, c.expected.point.x);
        EXPECT_FLOAT_EQ(rect.point.y, c.expected.point.y);
        EXPECT_FLOAT_EQ(rect.extent.x, c.expected.extent.x);
        EXPECT_FLOAT_EQ(rect.extent.y, c.expected.extent.y);
    }
}
