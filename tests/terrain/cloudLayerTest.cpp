// Cloud layers: the dome grid and its rim fade, the scroll, the storm fronts and their
// sweep, and the clipping of quads.
#include "terrain/cloudLayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr F32 Radius = 100.0f;

class CloudLayerTest : public testing::Test {
protected:
    // The storm state is static and shared by the layers and by successive tests. Only the radius
    // and the layer count are reset here; a test that needs a storm calls startStorm itself.
    void SetUp() override {
        CloudLayer::storm().radius = Radius;
        CloudLayer::storm().layerCount = 1;
    }
};

TEST_F(CloudLayerTest, GridHeightsAndRimFade) {
    CloudLayer layer;
    CloudLayer::storm().radius = Radius;
    // The radius must already be set, since the points are laid out at multiples of it.
    layer.setPoints();
    // Default heights 0.5, 0.45, 0.4: corners continue the slope down to 0.35 R.
    const F32 heights[5][5] = {{35, 40, 40, 40, 35},
                               {40, 45, 45, 45, 40},
                               {40, 45, 50, 45, 40},
                               {40, 45, 45, 45, 40},
                               {35, 40, 40, 40, 35}};
    // 1.3 - r / R: 0.59 at the inner diagonal stays, the rim (below 0.4) drops to 0 and
    // the middle (above 0.8) is full.
    const F32 diagonal = 1.3f - std::sqrt(0.5f);
    // At half the radius the fade is 1.3 - 0.5 = 0.8. The rim's edge midpoints reach 0.3 and the
    // corners go below zero, so both end at 0.
    const F32 alphas[5][5] = {{0, 0, 0, 0, 0},
                              {0, diagonal, 0.8f, diagonal, 0},
                              {0, 0.8f, 1, 0.8f, 0},
                              {0, diagonal, 0.8f, diagonal, 0},
                              {0, 0, 0, 0, 0}};
    for (U32 row = 0; row < 5; ++row) {
        for (U32 column = 0; column < 5; ++column) {
            // Points run row by row from the corner at (-R, +R): x grows with the column and y
            // falls with the row, in steps of R / 2. Index 4 is therefore the corner (100, 100).
            const Point3F& p = layer.point(row * 5 + column);
            SCOPED_TRACE(testing::Message() << "row " << row << " column " << column);
            EXPECT_FLOAT_EQ(p.x, -Radius + column * Radius / 2);
            EXPECT_FLOAT_EQ(p.y, Radius - row * Radius / 2);
            EXPECT_NEAR(p.z, heights[row][column], 1e-4f);
            EXPECT_NEAR(layer.baseAlpha(row * 5 + column), alphas[row][column], 1e-5f);
        }
    }
}

TEST_F(CloudLayerTest, ScrollKeepsOffsetsWithinOneOnTheSpeedsSide) {
    struct Case {
        F32 speed;
        F32 step;
        U32 steps;
        F32 expected;
    };
    // The offset grows by speed * step and whole turns are dropped toward zero: three steps of 0.4
    // make 1.2 and leave 0.2, while -0.4 leaves -0.2. Landing exactly on 1 or -2 leaves 0.
    const Case cases[] = {
        {-0.0001f, 1.0f, 3, -0.0003f}, {0.4f, 1.0f, 3, 0.2f},   {-0.4f, 1.0f, 3, -0.2f},
        {0.25f, 4.0f, 1, 0.0f},        {-0.25f, 8.0f, 1, 0.0f},
    };
    for (const Case& c : cases) {
        CloudLayer layer;
        layer.setSpeed(c.speed, c.speed);
        layer.setStep(c.step);
        for (U32 i = 0; i < c.steps; ++i) {
            layer.updateScroll();
        }
        SCOPED_TRACE(c.speed);
        EXPECT_NEAR(layer.offset(0), c.expected, 1e-5f);
        EXPECT_NEAR(layer.offset(1), c.expected, 1e-5f);
        // A negative speed keeps the offset in (-1, 0] instead of wrapping it up to a positive
        // fraction.
        if (c.speed < 0) {
            EXPECT_GT(layer.offset(0), -1.0f);
            EXPECT_LE(layer.offset(0), 0.0f);
        }
    }
}

TEST_F(CloudLayerTest, StormFrontStartsOnTheScrollLine) {
    struct Case {
        F32 su, sv;
        Point2F centre, velocity;
        CloudStormState::Axis axis;
    };
    const F32 s = 10.0f;
    // The axis with the larger speed leads: the front starts two radii out on it and moves at s
    // toward zero. The other coordinate scales by the ratio of the speeds, so 0.0002 and 0.0001
    // give 200 and 100, moving at 10 and 5. A positive speed starts at positive x on the x axis
    // but at negative y on the y axis, and a still layer falls back to x.
    const Case cases[] = {
        {0.0002f, 0.0001f, {200, 100}, {-s, -5}, CloudStormState::AxisX},
        {0.0002f, -0.0001f, {200, -100}, {-s, -5}, CloudStormState::AxisX},
        {-0.0002f, 0.0f, {-200, 0}, {s, 0}, CloudStormState::AxisX},
        {0.0f, 0.0f, {200, 0}, {-s, 0}, CloudStormState::AxisX},
        {0.0f, 0.0003f, {0, -200}, {0, s}, CloudStormState::AxisY},
        {0.0f, -0.0003f, {0, 200}, {0, -s}, CloudStormState::AxisY},
        {0.0001f, 0.0002f, {-100, -200}, {5, s}, CloudStormState::AxisY},
        {-0.0001f, -0.0002f, {100, 200}, {-5, -s}, CloudStormState::AxisY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.su << ", " << c.sv);
        CloudLayer layer;
        CloudLayer::storm().radius = Radius;
        layer.setSpeed(c.su, c.sv);
        layer.setPoints();
        CloudLayer::startStorm(1);
        // Comes last because the result depends on the layer's speeds and on the storm just
        // started.
        layer.computeStorm(s, 0.1f);
        EXPECT_NEAR(layer.stormCentre().x, c.centre.x, 1e-3f);
        EXPECT_NEAR(layer.stormCentre().y, c.centre.y, 1e-3f);
        EXPECT_NEAR(layer.stormVelocity().x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(layer.stormVelocity().y, c.velocity.y, 1e-4f);
        EXPECT_EQ(CloudLayer::storm().axis, c.axis);
    }
}

TEST_F(CloudLayerTest, FrontAcrossTheAxisReachesZeroAtTwiceItsStart) {
    CloudLayer layer;
    CloudLayer::storm().radius = Radius;
    layer.setSpeed(0.0002f, -0.0001f);
    layer.setPoints();
    CloudLayer::startStorm(1);
    layer.computeStorm(10.0f, 0.1f);
    layer.setStep(1.0f);
    // Twenty steps bring x from 200 to 0 and y from -100 to -200, as the minor velocity is -5
    // whatever the sign of v's speed.
    for (U32 i = 0; i < 20; ++i) {
        layer.updateStorm();
    }
    EXPECT_NEAR(layer.stormCentre().x, 0.0f, 1e-3f);
    EXPECT_NEAR(layer.stormCentre().y, -200.0f, 1e-3f);
    // At exactly zero the front has not passed the middle yet, so the fade is still off.
    EXPECT_FALSE(CloudLayer::storm().fadingIn);
}

TEST_F(CloudLayerTest, IncomingStormFadesInOncePastTheMiddleThenMovesOn) {
    CloudLayer layers[2];
    CloudStormState& storm = CloudLayer::storm();
    storm.radius = Radius;
    storm.layerCount = 2;
    // Both layers are prepared although just the first is stepped, as the storm is to move on to
    // the second.
    for (CloudLayer& layer : layers) {
        layer.setSpeed(0.0002f, 0.0f);
        layer.setPoints();
    }
    CloudLayer::startStorm(1);
    EXPECT_EQ(storm.currentLayer, 0);
    layers[0].computeStorm(10.0f, 0.25f);
    layers[0].setStep(1.0f);
    U32 steps = 0;
    // The step limits in these loops turn a storm that never changes state into a failed
    // expectation instead of a hang.
    while (!storm.fadingIn && steps < 100) {
        layers[0].updateStorm();
        ++steps;
    }
    // From x = 200 at 10 a step, the front passes 0 on the 21st step.
    EXPECT_EQ(steps, 21u);
    // The front's alpha follows distance: the far rim is still clear.
    EXPECT_LT(layers[0].stormAlpha(4), 1.0f);
    while (storm.fadingIn && steps < 200) {
        layers[0].updateStorm();
        ++steps;
    }
    for (U32 i = 0; i < CloudLayer::PointCount; ++i) {
        // Exact equality holds only if the alphas are clamped at 1 rather than left wherever the
        // last increment took them.
        EXPECT_EQ(layers[0].stormAlpha(i), 1.0f);
    }
    EXPECT_EQ(storm.currentLayer, 1);
    // The storm stays active because the second of its two layers has yet to fade in.
    EXPECT_TRUE(storm.updating);
}

TEST_F(CloudLayerTest, OutgoingStormStartsAtTheTopDrawnLayerAndFadesToFloor) {
    // One layer more than layerCount, which shows that the starting layer, 1, comes from the count
    // and not from the number of layers that exist.
    CloudLayer layers[3];
    CloudStormState& storm = CloudLayer::storm();
    storm.radius = Radius;
    storm.layerCount = 2;
    for (CloudLayer& layer : layers) {
        layer.setSpeed(0.0002f, 0.0f);
        layer.setPoints();
    }
    CloudLayer::startStorm(2);
    EXPECT_EQ(storm.currentLayer, 1);
    EXPECT_TRUE(storm.fadingOut);
    layers[1].computeStorm(10.0f, 0.5f);
    // An outgoing front begins over the middle, not two radii away as an incoming one does, so
    // fading can start at once.
    EXPECT_EQ(layers[1].stormCentre().x, 0.0f);
    layers[1].setStep(1.0f);
    U32 steps = 0;
    while (storm.fadingOut && steps < 10) {
        layers[1].updateStorm();
        ++steps;
    }
    EXPECT_FALSE(storm.fadingOut);
    for (U32 i = 0; i < CloudLayer::PointCount; ++i) {
        EXPECT_EQ(layers[1].stormAlpha(i), layers[1].floorAlpha(i));
    }
    // Then the front leaves past two radii and the storm goes on with the layer below.
    while (storm.currentLayer == 1 && steps < 100) {
        layers[1].updateStorm();
        ++steps;
    }
    EXPECT_EQ(storm.currentLayer, 0);
    EXPECT_TRUE(storm.fadingOut);
}

// The attributes are linear in x (u and baseAlpha equal x, stormAlpha equals 1 - x), so a clipped
// vertex can be checked from its position alone, wherever the cut falls.
CloudLayer::Polygon unitSquare() {
    CloudLayer::Polygon polygon;
    const Point3F corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    polygon.count = 4;
    for (U32 i = 0; i < 4; ++i) {
        polygon.vertices[i].point = corners[i];
        polygon.vertices[i].u = corners[i].x;
        polygon.vertices[i].baseAlpha = corners[i].x;
        polygon.vertices[i].stormAlpha = 1.0f - corners[i].x;
    }
    return polygon;
}

TEST_F(CloudLayerTest, ClippingKeepsTheFrontAndInterpolatesAtCrossings) {
    struct Case {
        Plane3F plane;
        std::vector<Point3F> expected;
    };
    // The side where x * nx + y * ny + d is positive is kept, and vertices come out in input
    // order. In the first case corner 0 is dropped, so the list opens with the crossing at x =
    // 0.5. In the last, corner (1, 1) alone is in front and gains a crossing halfway along each of
    // its edges, leaving a triangle.
    const Case cases[] = {
        {Plane3F(1, 0, 0, -0.5f), {{0.5f, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 1, 0}}},
        {Plane3F(1, 0, 0, 1), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        {Plane3F(1, 0, 0, -2), {}},
        // Within 0.005 of the plane counts as on it: kept, no crossing made.
        {Plane3F(1, 0, 0, 0.003f), {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}},
        // Nothing in front: on-plane vertices alone are dropped.
        {Plane3F(1, 0, 0, -1), {}},
        {Plane3F(1, 1, 0, -1.5f), {{1, 0.5f, 0}, {1, 1, 0}, {0.5f, 1, 0}}},
    };
    for (const Case& c : cases) {
        CloudLayer::Polygon polygon = unitSquare();
        CloudLayer::clipToPlane(polygon, c.plane);
        SCOPED_TRACE(c.plane.d);
        // Stops the case on a wrong count, because the loop below indexes the expected list by the
        // polygon's count.
        ASSERT_EQ(polygon.count, c.expected.size());
        for (U32 i = 0; i < polygon.count; ++i) {
            const CloudLayer::Vertex& v = polygon.vertices[i];
            EXPECT_NEAR(v.point.x, c.expected[i].x, 1e-5f);
            EXPECT_NEAR(v.point.y, c.expected[i].y, 1e-5f);
            // Texture coordinate and both alphas follow the position along the edge.
            EXPECT_NEAR(v.u, v.point.x, 1e-5f);
            EXPECT_NEAR(v.baseAlpha, v.point.x, 1e-5f);
            EXPECT_NEAR(v.stormAlpha, 1.0f - v.point.x, 1e-5f);
        }
    }
}

} // namespace
