// The shape viewer's camera: free flight along the camera's axes, the orbit that stops at its
// minimum distance and limits each turn, the camera the view reports, and the script modes.
#include "guiTestSupport.h"

#include "gui/shapeViewer.h"
#include "support/pointNear.h"

#include <cmath>

TEST(ShapeViewerCamera, FreeFlightMovesAlongTheCameraAxes) {
    struct Case {
        F32 yaw;
        ShapeViewerMoves moves;
        Point3F expected;
    };
    const F32 quarter = F32(M_PI / 2.0);
    const Case cases[] = {
        {0.0f, {1, 0, 0, 0, 0, 0}, {10, 12, 10}}, {0.0f, {0, 1, 0, 0, 0, 0}, {10, 8, 10}},
        {0.0f, {0, 0, 1, 0, 0, 0}, {10, 10, 12}}, {0.0f, {0, 0, 0, 0, 1, 1}, {10, 10, 10}},
        {0.0f, {0, 0, 0, 0, 0, 1}, {12, 10, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.x + c.expected.y * 100 + c.expected.z * 10000);
        ShapeViewerCamera camera;
        camera.yaw = c.yaw;
        camera.rebuildTransform();
        stepShapeViewerCamera(camera, c.moves, 2.0f);
        expectNear(camera.position, c.expected);
    }
    // Turned a quarter about z, forward is no longer +y.
    ShapeViewerCamera turned;
    turned.yaw = quarter;
    turned.rebuildTransform();
    stepShapeViewerCamera(turned, {1, 0, 0, 0, 0, 0}, 1.0f);
    EXPECT_NEAR(std::fabs(turned.position.x - 10.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(turned.position.y, 10.0f, 1e-4f);
}

TEST(ShapeViewerCamera, OrbitStopsAtTheMinimumDistanceAndLimitsTurns) {
    ShapeViewerCamera camera;
    camera.orbiting = true;
    camera.orbitTarget = Point3F(1, 2, 3);
    camera.orbitDistance = 3.0f;
    camera.minOrbitDistance = 1.5f;
    for (U32 i = 0; i < 4; ++i) {
        stepShapeViewerCamera(camera, {1, 0, 0, 0, 0, 0}, 1.0f);
    }
    EXPECT_FLOAT_EQ(camera.orbitDistance, 1.5f);
    expectNear(camera.position, Point3F(1, 0.5f, 3));
    // A huge step turns by at most the angular limit and never produces NaN.
    stepShapeViewerCamera(camera, {0, 0, 0, 0, 1, 0}, 100.0f);
    EXPECT_NEAR(camera.yaw, 0.2f, 1e-5f);
    EXPECT_FALSE(std::isnan(camera.position.x));
    EXPECT_NEAR((camera.position - camera.orbitTarget).length(), 1.5f, 1e-4f);
}

TEST(ShapeViewerCamera, TheViewReportsTheViewerCamera) {
    ShapeViewerCamera& camera = shapeViewerCamera();
    camera.position = Point3F(4, 5, 6);
    ShowTSCtrl view;
    CameraQuery query;
    ASSERT_TRUE(view.queryCamera(&query));
    EXPECT_FLOAT_EQ(query.nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(query.farPlane, 2100.0f);
    EXPECT_FLOAT_EQ(query.fov, 1.57075f);
    Point3F at;
    query.cameraMatrix.getColumn(3, at);
    expectNear(at, Point3F(4, 5, 6));
    camera = ShapeViewerCamera();
}

class ShapeViewerScriptTest : public GuiTest {};

TEST_F(ShapeViewerScriptTest, OrbitNeedsAShapeAndKeyboardModeReadsTheFirstLetter) {
    ShapeViewerCamera& camera = shapeViewerCamera();
    eval("showSetCamera(\"true\");");
    EXPECT_FALSE(camera.orbiting);
    camera.hasOrbitTarget = true;
    eval("showSetCamera(\"True\");");
    EXPECT_TRUE(camera.orbiting);
    eval("showSetCamera(\"free\");");
    EXPECT_FALSE(camera.orbiting);
    eval("showSetKeyboard(\"T\");");
    EXPECT_TRUE(camera.keyboardMovesShape);
    eval("showSetKeyboard(\"\");");
    EXPECT_FALSE(camera.keyboardMovesShape);
    eval("showTurnLeft(0.5); showTurnRight(2);");
    EXPECT_FLOAT_EQ(camera.turnLeft, 0.5f);
    EXPECT_FLOAT_EQ(camera.turnRight, 2.0f);
    // The light points the way the camera looks from: backward.
    eval("showSetLightDirection();");
    expectNear(camera.lightDirection, Point3F(0, -1, 0));
    camera = ShapeViewerCamera();
}
