// The camera spline: Catmull-Rom and linear positions, kinks, position-only knots blending
// by distance, the ring operations and the time-distance conversions.
#include "game/cameraSpline.h"
#include "support/pointNear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

using Knot = CameraSpline::Knot;

struct KnotSpec {
    Point3F position;
    S32 type;
    S32 path;
    F32 speed;
};

// The spec lists type, path and speed, while the Knot constructor takes speed before type and
// path, so the order changes here. Rotations are left at identity. The knots are heap-allocated
// because the spline links them into its ring; one taken out again with unlink is deleted by the
// caller.
void fill(CameraSpline& spline, std::initializer_list<KnotSpec> knots) {
    for (const KnotSpec& k : knots) {
        spline.append(new Knot(k.position, Quat4F(), k.speed, k.type, k.path));
    }
}

TEST(CameraSpline, PositionsFollowCatmullRomWithKinksAndEnds) {
    // Knots (0,0,0) (1,0,0) (2,1,0) (3,0,0); expected values worked out by hand from
    // 0.5 (2 P1 + (P2 - P0) u + (2 P0 - 5 P1 + 4 P2 - P3) u^2 + (3 P1 - 3 P2 + P3 - P0) u^3).
    struct Case {
        const char* name;
        S32 kinkAt; // -1 for none
        S32 path;
        // The whole part picks the segment and the fraction is u: 1.5 is halfway from knot 1 to
        // knot 2.
        F32 t;
        Point3F expected;
    };
    // Inner segment, y at u = 0.5: 0.5 (0 + 1 x 0.5 + 4 x 0.25 - 3 x 0.125) = 0.5625. A kink at
    // the segment's start puts P1 in place of P0, and one at its end puts P2 in place of P3, so
    // the curve ignores what lies beyond the kink. Past the last knot P1, P2 and P3 are all that
    // knot, yet P0 still pulls, which is why x overshoots to 3.0625.
    const Case cases[] = {
        {"inner segment", -1, Knot::Spline, 1.5f, {1.5f, 0.5625f, 0.0f}},
        {"first segment uses the first knot twice", -1, Knot::Spline, 0.5f, {0.4375f, -0.0625f, 0.0f}},
        {"kink at the start knot", 1, Knot::Spline, 1.5f, {1.4375f, 0.5625f, 0.0f}},
        {"kink at the end knot", 2, Knot::Spline, 1.5f, {1.5625f, 0.5f, 0.0f}},
        {"whole index is the knot", -1, Knot::Spline, 2.0f, {2.0f, 1.0f, 0.0f}},
        {"linear segment", -1, Knot::Linear, 1.25f, {1.25f, 0.25f, 0.0f}},
        {"past the last knot both ends are the last", -1, Knot::Spline, 3.5f, {3.0625f, -0.0625f, 0.0f}},
    };
    const Point3F points[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CameraSpline spline;
        for (S32 i = 0; i < 4; ++i) {
            spline.append(new Knot(points[i], Quat4F(), 1.0f,
                                   i == c.kinkAt ? Knot::Kink : Knot::Normal, c.path));
        }
        Knot out;
        spline.evaluate(c.t, out, true);
        expectNear(out.position, c.expected, 1e-5f);
    }
}

// The middle knot's own turn and speed of 50 must not show anywhere. At t = 1.5 the distance is 1
// + 1 = 2 of 3, so the speed is 1 + 3 x 2/3 = 3 and the angle is two thirds of the quarter turn,
// pi / 3.
TEST(CameraSpline, PositionOnlyKnotsBlendRotationAndSpeedByDistance) {
    CameraSpline spline;
    Quat4F quarterTurn;
    quarterTurn.setFromAngleAxis(AngleAxis4F(Point3F(0, 0, 1), F32(M_PI / 2)));
    spline.append(new Knot({0, 0, 0}, Quat4F(), 1.0f, Knot::Normal, Knot::Linear));
    spline.append(new Knot({1, 0, 0}, quarterTurn, 50.0f, Knot::PositionOnly, Knot::Linear));
    spline.append(new Knot({3, 0, 0}, quarterTurn, 4.0f, Knot::Normal, Knot::Linear));

    struct Case {
        F32 t;
        F32 speed;
        F32 angle; // about z, radians
    };
    // Distance 0.5, 1 and 2 of 3 between the two normal knots.
    const Case cases[] = {{0.5f, 1.5f, F32(M_PI / 12)}, {1.0f, 2.0f, F32(M_PI / 6)},
                          {1.5f, 3.0f, F32(M_PI / 3)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        Knot out;
        spline.evaluate(c.t, out, false);
        EXPECT_NEAR(out.speed, c.speed, 1e-4f);
        Quat4F expected;
        expected.setFromAngleAxis(AngleAxis4F(Point3F(0, 0, 1), c.angle));
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_NEAR(std::fabs(out.rotation.dot(expected)), 1.0f, 1e-4f);
    }
}

TEST(CameraSpline, NormalKnotsKeepTheirOwnSegment) {
    CameraSpline spline;
    fill(spline, {{{0, 0, 0}, Knot::Normal, Knot::Linear, 2.0f},
                  {{1, 0, 0}, Knot::Normal, Knot::Linear, 6.0f},
                  {{3, 0, 0}, Knot::Normal, Knot::Linear, 10.0f}});
    Knot out;
    // Halfway between speeds 2 and 6. Blending over the whole spline by distance, as with a
    // position-only middle knot, would give 2 + 8 x 0.5 / 3, about 3.33.
    spline.evaluate(0.5f, out, false);
    EXPECT_NEAR(out.speed, 4.0f, 1e-4f);
    spline.evaluate(2.0f, out, false);
    EXPECT_FLOAT_EQ(out.speed, 10.0f);
}

TEST(CameraSpline, ConvertsBetweenTimeAndDistance) {
    CameraSpline spline;
    fill(spline, {{{0, 0, 0}, Knot::Normal, Knot::Linear, 2.0f},
                  {{2, 0, 0}, Knot::Normal, Knot::Linear, 2.0f},
                  {{3, 0, 0}, Knot::Normal, Knot::Linear, 2.0f}});
    // The first segment is 2 long and the second 1, so time 1.5 lies at 2 + 0.5. The unequal
    // lengths keep time and distance from being mistaken for each other.
    EXPECT_NEAR(spline.distanceAtTime(1.5f), 2.5f, 1e-4f);
    EXPECT_NEAR(spline.timeAtDistance(2.5f), 1.5f, 1e-4f);
    // Time 0.5 is at distance 1; 1.5 further is 2.5, which is time 1.5 again.
    EXPECT_NEAR(spline.timeAfterDistance(0.5f, 1.5f), 1.5f, 1e-4f);
    // 500 ms at 2 units per second from distance 1.
    EXPECT_NEAR(spline.timeAfterMilliseconds(0.5f, 500.0f), 1.0f, 1e-4f);
    // A negative duration runs backwards: from distance 2 back by 1 to distance 1, which is time
    // 0.5.
    EXPECT_NEAR(spline.timeAfterMilliseconds(1.0f, -500.0f), 0.5f, 1e-4f);

    // A change makes the next conversion rebuild the table.
    delete spline.unlink(spline.first());
    // The remaining knots are 1 apart, so half the time is 0.5. The table from before the unlink
    // would still answer 1.
    EXPECT_NEAR(spline.distanceAtTime(0.5f), 0.5f, 1e-4f);
}

TEST(CameraSpline, SingleKnotOrEmptySplineHasNoLength) {
    CameraSpline spline;
    Knot out;
    // With no knots there is nothing to interpolate, and the position of the default knot stays at
    // the origin.
    spline.evaluate(0.7f, out, false);
    EXPECT_EQ(out.position, Point3F());
    fill(spline, {{{4, 5, 6}, Knot::Normal, Knot::Spline, 3.0f}});
    EXPECT_EQ(spline.distanceAtTime(0.5f), 0.0f);
    // A lone knot has no segment to travel, so time stays at 0 although its speed is 3.
    EXPECT_EQ(spline.timeAfterMilliseconds(0.0f, 32.0f), 0.0f);
    spline.evaluate(0.5f, out, false);
    EXPECT_EQ(out.position, Point3F(4, 5, 6));
    EXPECT_EQ(out.speed, 3.0f);
}

TEST(CameraSpline, RingWrapsAndUnlinksKeepOrder) {
    CameraSpline spline;
    fill(spline, {{{0, 0, 0}, 0, 0, 1}, {{1, 0, 0}, 0, 0, 1}, {{2, 0, 0}, 0, 0, 1}});
    // Indices wrap both ways round the three knots: 4 becomes 1 and -1 becomes the last.
    EXPECT_EQ(spline.knotAt(4)->position.x, 1.0f);
    EXPECT_EQ(spline.knotAt(-1)->position.x, 2.0f);
    delete spline.unlink(spline.first());
    EXPECT_EQ(spline.count(), 2);
    // Unlinking the first knot moves the start on to the next one, and its previous link must
    // close the ring on the last knot.
    EXPECT_EQ(spline.first()->position.x, 1.0f);
    EXPECT_EQ(spline.first()->previous->position.x, 2.0f);
    delete spline.unlink(spline.knotAt(1));
    // This is the last knot left, linked only to itself; removing it must leave a null start and
    // no pointer to the deleted knot.
    delete spline.unlink(spline.first());
    EXPECT_TRUE(spline.isEmpty());
    EXPECT_EQ(spline.first(), nullptr);
}

} // namespace
