// The pack's numeric blocks: the Hermite basis, the keyed one- and three-dimensional curves
// and the sinusoidal ease.
#include "spk/spkCurve.h"
#include "spk/spkEase.h"
#include "spk/spkHermiteEval.h"
#include "support/pointNear.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr F32 Pi = 3.1415927f;

} // namespace

// The tangents are asymmetric and differ in every axis, so a swap of the two points, the two
// tangents or a pair of components shows up in at least one check.
TEST(spkHermiteEval, EndsGiveThePointsAndTheTangents) {
    const spkHermiteEval eval;
    const Point3F p0(1, 2, 3), p1(4, 6, 8), m0(0.5f, 0, -1), m1(2, 1, 0);
    Point3F out;
    eval.eval3D(out, p0, p1, m0, m1, 0.0f);
    expectNear(out, p0, 1e-5f);
    eval.eval3D(out, p0, p1, m0, m1, 1.0f);
    expectNear(out, p1, 1e-5f);
    eval.evalTangent3D(out, p0, p1, m0, m1, 0.0f);
    expectNear(out, m0, 1e-5f);
    eval.evalTangent3D(out, p0, p1, m0, m1, 1.0f);
    expectNear(out, m1, 1e-5f);
    // Midway: (p0 + p1) / 2 + (m0 - m1) / 8, and the derivative 1.5 (p1 - p0) - (m0 + m1) / 4.
    eval.eval3D(out, p0, p1, m0, m1, 0.5f);
    // With these inputs the point is (2.5, 4, 5.5) + (-1.5, -1, -1) / 8 = (2.3125, 3.875, 5.375),
    // and the tangent checked next is (4.5, 6, 7.5) - (0.625, 0.25, -0.25) = (3.875, 5.75, 7.75).
    expectNear(out, (p0 + p1) * 0.5f + (m0 - m1) * 0.125f, 1e-5f);
    eval.evalTangent3D(out, p0, p1, m0, m1, 0.5f);
    expectNear(out, (p1 - p0) * 1.5f - (m0 + m1) * 0.25f, 1e-5f);

    // The Unit variants take no tangents and use (1, 0, 0) at both ends, so they must agree with
    // the general form given that vector. Two parameters away from the middle are used because
    // equal tangents cancel in the point at 0.5.
    const Point3F unit(1, 0, 0);
    Point3F withUnit;
    for (F32 t : {0.2f, 0.7f}) {
        eval.eval3DUnit(out, p0, p1, t);
        eval.eval3D(withUnit, p0, p1, unit, unit, t);
        expectNear(out, withUnit, 1e-5f);
        eval.evalTangent3DUnit(out, p0, p1, t);
        eval.evalTangent3D(withUnit, p0, p1, unit, unit, t);
        expectNear(out, withUnit, 1e-5f);
    }
    Point2F flat, flatUnit;
    eval.eval2D(flat, Point2F(0, 0), Point2F(1, 10), Point2F(1, 0), Point2F(1, 0), 0.5f);
    eval.eval2DUnit(flatUnit, Point2F(0, 0), Point2F(1, 10), 0.5f);
    // The tangents have no y part, so halfway the height is the plain mean of 0 and 10.
    EXPECT_NEAR(flat.y, 5.0f, 1e-5f);
    EXPECT_EQ(flat, flatUnit);
    eval.evalTangent2D(flat, Point2F(0, 0), Point2F(1, 10), Point2F(1, 0), Point2F(1, 0), 0.0f);
    eval.evalTangent2DUnit(flatUnit, Point2F(0, 0), Point2F(1, 10), 0.0f);
    EXPECT_EQ(flat, Point2F(1, 0));
    EXPECT_EQ(flatUnit, Point2F(1, 0));
}

TEST(spkCurve, KeysInAnyOrderGiveTheSameValuesOnceSorted) {
    spkCurve inOrder, reversed;
    inOrder.addKey(0, 0);
    inOrder.addKey(1, 10);
    reversed.addKey(1, 10);
    reversed.addKey(0, 0);
    // An unsorted curve answers 0 instead of searching its keys, so sort has to be called after
    // the last addKey and before any evaluation.
    EXPECT_EQ(reversed.evaluate(0.5f), 0.0f); // not sorted yet
    inOrder.sort();
    reversed.sort();
    const struct {
        F32 time;
        F32 value;
    } cases[] = {{-1, 0}, {0, 0}, {0.5f, 5}, {1, 10}, {2, 10}};
    // Times before the first key and after the last hold the end value; the curve is not extended.
    // Once sorted, both curves contain the same keys, so their results are compared exactly.
    for (const auto& c : cases) {
        EXPECT_NEAR(inOrder.evaluate(c.time), c.value, 1e-5f) << c.time;
        EXPECT_EQ(inOrder.evaluate(c.time), reversed.evaluate(c.time)) << c.time;
    }
    EXPECT_EQ(reversed.getKeyTime(1), 1.0f);
    // The curve has keys 0 and 1. An index past the end or below zero gives 0 instead of reading
    // outside the keys.
    EXPECT_EQ(reversed.getKeyTime(2), 0.0f);
    EXPECT_EQ(reversed.getKeyTime(-1), 0.0f);
    // The new key belongs at the end anyway, but adding it still marks the curve unsorted, and
    // evaluation returns 0 until the next sort.
    reversed.addKey(2, 20);
    EXPECT_EQ(reversed.evaluate(0.5f), 0.0f); // unsorted again
}

// Many keys (the long scan), each met exactly at its time; one key holds everywhere.
TEST(spkCurve, EveryKeyIsMetAndOneKeyHolds) {
    spkCurve curve;
    const F32 values[] = {3, -1, 4, 1, 5, 9, 2, 6};
    for (U32 i = 0; i < 8; ++i) {
        curve.addKey(F32(i) * 0.5f, values[i]);
    }
    curve.sort();
    for (U32 i = 0; i < 8; ++i) {
        EXPECT_NEAR(curve.evaluate(F32(i) * 0.5f), values[i], 1e-5f) << i;
    }
    // Between keys 4 (5) and 5 (9) the tangents are (key 5 - key 3) / 2 and (key 6 - key 4) / 2.
    const F32 m0 = (9.0f - 1.0f) / 2.0f, m1 = (2.0f - 5.0f) / 2.0f;
    // Time 2.25 is halfway between key 4 at 2.0 and key 5 at 2.5. The tangents are 4 and -1.5, so
    // the value is 7 + 5.5 / 8 = 7.6875. They are differences of key values, not divided by the
    // half-second spacing.
    EXPECT_NEAR(curve.evaluate(2.25f), 0.5f * (5 + 9) + (m0 - m1) * 0.125f, 1e-4f);

    spkCurve single;
    single.addKey(3, 7);
    single.sort();
    for (F32 t : {0.0f, 3.0f, 9.0f}) {
        EXPECT_EQ(single.evaluate(t), 7.0f);
    }
    // Sorting and evaluating without keys must both be harmless; the result is the same 0 an
    // unsorted curve gives.
    spkCurve empty;
    empty.sort();
    EXPECT_EQ(empty.evaluate(1.0f), 0.0f);
}

TEST(spkCurve3D, KeysOutsideTheUnitRangeAreDroppedAndAnUnsortedCurveIsZero) {
    spkCurve3D curve;
    // The count shows that a key outside 0 to 1 is discarded, not clamped to the nearest end. Both
    // ends themselves are accepted, as the keys at 0 and 1 in these tests show.
    curve.addKey(1.5f, Point3F(9, 9, 9));
    curve.addKey(-0.1f, Point3F(9, 9, 9));
    EXPECT_EQ(curve.getKeyCount(), 0u);
    curve.addKey(0.0f, Point3F(1, 1, 1));
    EXPECT_EQ(curve.evaluate(0.5f), Point3F(0, 0, 0));
    EXPECT_EQ(curve.evaluateTangent(0.5f), Point3F(0, 0, 0));
    curve.sort();
    // One key: its point everywhere, a zero tangent.
    EXPECT_EQ(curve.evaluate(0.7f), Point3F(1, 1, 1));
    EXPECT_EQ(curve.evaluateTangent(0.7f), Point3F(0, 0, 0));
}

// Catmull-Rom tangents on a straight, evenly keyed line: (0.5, 0, 0), (1, 0, 0), (0.5, 0, 0).
TEST(spkCurve3D, UniformCatmullRomTangentsShapeTheSegments) {
    spkCurve3D curve;
    curve.addKey(1.0f, Point3F(2, 0, 0));
    curve.addKey(0.0f, Point3F(0, 0, 0));
    curve.addKey(0.5f, Point3F(1, 0, 0));
    curve.sort(); // sorts the keys before the tangents are taken
    curve.computeTangents();
    curve.sort();
    // At 0.25, halfway along the first segment, x is 0.5 + (0.5 - 1) / 8 = 0.4375 and the tangent
    // is 1.5 - 1.5 / 4 = 1.125. Tangents are per segment, not per unit of the whole parameter. The
    // last two rows show that a parameter outside the range takes the point and tangent of the
    // nearer end.
    const struct {
        F32 parameter;
        F32 x;
        F32 tangentX;
    } cases[] = {
        {0.0f, 0.0f, 0.5f}, {0.25f, 0.4375f, 1.125f}, {0.5f, 1.0f, 1.0f},
        {1.0f, 2.0f, 0.5f}, {-0.5f, 0.0f, 0.5f},      {1.5f, 2.0f, 0.5f},
    };
    for (const auto& c : cases) {
        expectNear(curve.evaluate(c.parameter), Point3F(c.x, 0, 0), 1e-5f);
        expectNear(curve.evaluateTangent(c.parameter), Point3F(c.tangentX, 0, 0), 1e-5f);
    }
    // A new point is met at once; the tangents follow only when computed again.
    curve.setKeyPoint(2, Point3F(2, 4, 0));
    // Index 3 is past the last key and the call changes nothing. Index 2 above is the key at
    // parameter 1, since indexes follow the sorted order and not the order of adding.
    curve.setKeyPoint(3, Point3F(7, 7, 7));
    expectNear(curve.evaluate(1.0f), Point3F(2, 4, 0), 1e-5f);
    expectNear(curve.evaluateTangent(1.0f), Point3F(0.5f, 0, 0), 1e-5f);
    curve.computeTangents();
    // An end key has one neighbour, so its tangent is half the difference to it: ((2, 4, 0) - (1,
    // 0, 0)) / 2 = (0.5, 2, 0).
    expectNear(curve.evaluateTangent(1.0f), Point3F(0.5f, 2, 0), 1e-5f);
}

TEST(spkEase, PiecesJoinAndTheEdgeCasesHold) {
    EXPECT_NEAR(spkEase::eval(0.5f, 0, 1, 0.25f, 0.75f), 0.5f, 1e-6f);
    EXPECT_EQ(spkEase::eval(0.0f, 3, 7, 0.25f, 0.75f), 3.0f);
    EXPECT_EQ(spkEase::eval(1.0f, 3, 7, 0.25f, 0.75f), 7.0f);
    for (F32 t : {0.1f, 0.3f, 0.6f, 0.9f}) {
        // With the joins at 0 and 1 there is no easing at either end, so the result is a straight
        // line from 2 to 6.
        EXPECT_NEAR(spkEase::eval(t, 2, 6, 0, 1), 2 + 4 * t, 1e-5f) << t;
        // With both joins at 0 the whole range is the slowing piece: steep at the start and flat
        // at the end. At t = 0.1 it has already reached 0.1 + 0.309 / 3.1416, about 0.198.
        EXPECT_NEAR(spkEase::eval(t, 0, 1, 0, 0), t + std::sin(Pi * t) / Pi, 1e-5f) << t;
    }
    // Continuous at the joins, rising throughout, and flat at both ends.
    const F32 e1 = 0.2f, e2 = 0.7f, h = 1e-3f;
    for (F32 join : {e1, e2}) {
        // The two samples lie 0.002 apart, so the tolerance leaves room for the curve's own rise
        // between them while a real step at the join would fail.
        EXPECT_NEAR(spkEase::eval(join - h, 0, 1, e1, e2), spkEase::eval(join + h, 0, 1, e1, e2),
                    5e-3f);
    }
    F32 last = 0.0f;
    for (U32 i = 1; i < 100; ++i) {
        const F32 value = spkEase::eval(F32(i) / 100.0f, 0, 1, e1, e2);
        EXPECT_GT(value, last) << i;
        last = value;
    }
    // A straight line would give 0.01 and 0.99 at these two times, so the tighter limits prove
    // that the curve is flat near its ends.
    EXPECT_LT(spkEase::eval(0.01f, 0, 1, e1, e2), 0.001f);
    EXPECT_GT(spkEase::eval(0.99f, 0, 1, e1, e2), 0.999f);
}
