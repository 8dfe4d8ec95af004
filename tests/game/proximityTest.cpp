// The mutual directed proximity of two positions and facings.
#include "game/proximity.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A transform at the position facing along the yaw (radians from +y toward +x).
Matrix44F placed(const Point3F& position, F32 yaw) {
    Matrix44F transform;
    transform.initIdentityOrZero(true);
    transform.setColumn(0, Point3F(std::cos(yaw), -std::sin(yaw), 0));
    transform.setColumn(1, Point3F(std::sin(yaw), std::cos(yaw), 0));
    transform.setColumn(3, position);
    return transform;
}

constexpr F32 Pi = 3.14159265f;
constexpr F32 QuarterTurn = 1.5707964f;

} // namespace

TEST(ProximityMutualDirected, FallsWithDistanceAndWithTheAngleAway) {
    struct Case {
        const char* name;
        Point3F b;
        F32 yawA, yawB, radius, angle;
        F32 value;
    };
    const Case cases[] = {
        {"together", Point3F(0, 0, 0), 0, Pi, 4, QuarterTurn, 1.0f},
        {"facing at half the radius", Point3F(0, 2, 0), 0, Pi, 4, QuarterTurn, 0.5f},
        {"one facing away", Point3F(0, 2, 0), 0, 0, 4, QuarterTurn, 0.25f},
        {"beyond the radius", Point3F(0, 5, 0), 0, Pi, 4, QuarterTurn, 0.0f},
        {"side by side, a quarter turn range", Point3F(2, 0, 0), 0, 0, 4, QuarterTurn, 0.0f},
        {"side by side, a half turn range", Point3F(2, 0, 0), 0, 0, 4, Pi, 0.25f},
        {"no radius", Point3F(0, 2, 0), 0, Pi, 0, QuarterTurn, 0.0f},
        {"no angle range", Point3F(0, 2, 0), 0, Pi, 4, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(proximityMutualDirected(placed(Point3F(0, 0, 0), c.yawA), placed(c.b, c.yawB),
                                            c.radius, c.radius, c.angle, c.angle),
                    c.value, 1e-5f);
    }
}
