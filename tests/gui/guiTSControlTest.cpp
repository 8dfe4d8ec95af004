// The 3-D view base on Mesa: the frustum of a forced field of view, a clipped view showing
// its part of the full picture, the camera turned about its z axis, projection both ways
// through the last frame, children over the picture and the script methods.
#include "guiGLSupport.h"

#include "console/sim.h"
#include "dgl/viewGL.h"
#include "gui/guiTSControl.h"
#include "guiTestColours.h"

#include <cstdio>

namespace {

// A wall of four coloured quadrants 10 units ahead of a camera at the origin looking along
// +y (red top left, green top right, blue bottom left, white bottom right) and a grey wall
// 10 units behind it (its -x half yellow).
class QuadrantView : public GuiTSCtrl {
public:
    DECLARE_CONOBJECT(QuadrantView, GuiTSCtrl);

    bool queryCamera(CameraQuery* query) override {
        if (!answer) {
            return false;
        }
        query->nearPlane = 0.1f;
        query->farPlane = 100.0f;
        query->fov = fovRadians;
        query->cameraMatrix = camera;
        return true;
    }
    void drawWorld(const RectI& updateRect) override {
        ++draws;
        quad(-20, 10, 0, 20, 1, 0, 0);
        quad(0, 10, 0, 20, 0, 1, 0);
        quad(-20, 10, -20, 0, 0, 0, 1);
        quad(0, 10, -20, 0, 1, 1, 1);
        quad(-20, -10, -20, 20, 1, 1, 0);
        quad(0, -10, -20, 20, 0.5f, 0.5f, 0.5f);
    }

    bool answer = true;
    F32 fovRadians = 1.5707964f;
    Matrix44F camera;
    U32 draws = 0;

private:
    static void quad(F32 x, F32 y, F32 zLow, F32 zHigh, F32 r, F32 g, F32 b) {
        glColor3f(r, g, b);
        glBegin(GL_QUADS);
        glVertex3f(x, y, zLow);
        glVertex3f(x + 20, y, zLow);
        glVertex3f(x + 20, y, zHigh);
        glVertex3f(x, y, zHigh);
        glEnd();
    }
};
IMPLEMENT_CONOBJECT(QuadrantView);

class TSControlTest : public GuiGLTest {
protected:
    // A canvas with the view at the bounds inside its content.
    QuadrantView* makeView(const RectI& bounds) {
        mCanvas = makeCanvas(320, 240);
        GuiControl* content = makeControl("Content");
        mCanvas->setContent(content);
        auto* view = static_cast<QuadrantView*>(makeControl("View", "QuadrantView"));
        content->addObject(view);
        view->resize(bounds.point, bounds.extent);
        return view;
    }
    WindowPixels frame() {
        clearWindow();
        mCanvas->renderScreen(false);
        return WindowPixels();
    }
    static void frustum(F64* out) {
        F64 nearDistance = 0.0;
        F64 farDistance = 0.0;
        ViewGL::getFrustum(&out[0], &out[1], &out[2], &out[3], &nearDistance, &farDistance);
    }

    GuiCanvas* mCanvas = nullptr;
};

} // namespace

TEST_F(TSControlTest, TheWorldFillsTheViewWithoutABackgroundAndChildrenDrawOver) {
    QuadrantView* view = makeView(RectI(60, 70, 200, 100));
    eval("new GuiControlProfile(Solid) { opaque = true; fillColor = \"255 0 255 255\"; };"
         "new GuiControl(Badge) { profile = Solid; position = \"90 40\"; extent = \"20 20\"; };"
         "View.add(Badge);");
    WindowPixels pixels = frame();
    EXPECT_EQ(pixels.at(110, 95), Red);
    EXPECT_EQ(pixels.at(210, 95), Green);
    EXPECT_EQ(pixels.at(110, 145), Blue);
    EXPECT_EQ(pixels.at(210, 145), White);
    EXPECT_EQ(pixels.at(160, 120), ColorI(255, 0, 255, 255));
    EXPECT_EQ(pixels.at(30, 120), Black);
    EXPECT_EQ(pixels.at(290, 120), Black);

    // No camera: nothing, children included.
    view->answer = false;
    pixels = frame();
    EXPECT_EQ(pixels.at(110, 95), Black);
    EXPECT_EQ(pixels.at(160, 120), Black);
}

TEST_F(TSControlTest, AForcedFieldOfViewSpansTheNearPlaneByTheAspect) {
    QuadrantView* view = makeView(RectI(60, 70, 200, 100));
    view->fovRadians = 0.3f;
    eval("View.forceFOV = 90;");
    EXPECT_EQ(view->forceFOV(), 90.0f);
    frame();
    F64 bounds[4];
    frustum(bounds);
    EXPECT_NEAR(bounds[0], -0.1, 1e-7);
    EXPECT_NEAR(bounds[1], 0.1, 1e-7);
    EXPECT_NEAR(bounds[2], -0.05, 1e-7);
    EXPECT_NEAR(bounds[3], 0.05, 1e-7);
}

TEST_F(TSControlTest, AViewHalfOffTheLeftShowsTheRightHalfOfItsPicture) {
    makeView(RectI(-100, 70, 200, 100));
    const WindowPixels pixels = frame();
    F64 bounds[4];
    frustum(bounds);
    EXPECT_NEAR(bounds[0], 0.0, 1e-7);
    EXPECT_NEAR(bounds[1], 0.1, 1e-7);
    EXPECT_EQ(pixels.countOf(Green, RectI(0, 70, 100, 50)), 5000u);
    EXPECT_EQ(pixels.countOf(White, RectI(0, 120, 100, 50)), 5000u);
    EXPECT_EQ(pixels.at(100, 95), Black);
}

TEST_F(TSControlTest, TurningTheCameraHalfwayAboutItsZAxisShowsWhatLiesBehind) {
    makeView(RectI(60, 70, 200, 100));
    eval("View.cameraZRot = 180;");
    const WindowPixels pixels = frame();
    // Behind the camera, the wall's -x half is on the right now.
    EXPECT_EQ(pixels.at(110, 120), ColorI(128, 128, 128, 255));
    EXPECT_EQ(pixels.at(210, 120), ColorI(255, 255, 0, 255));
}

TEST_F(TSControlTest, ProjectionRunsThroughTheLastFrame) {
    QuadrantView* view = makeView(RectI(60, 70, 200, 100));
    view->camera.setColumn(3, Point3F(1.0f, 2.0f, 3.0f));
    frame();
    Point3F screen;
    ASSERT_TRUE(view->projectToScreen(Point3F(1.0f, 12.0f, 3.0f), &screen));
    EXPECT_NEAR(screen.x, 160.0f, 1e-3f);
    EXPECT_NEAR(screen.y, 120.0f, 1e-3f);
    EXPECT_GT(screen.z, 0.0f);
    EXPECT_LT(screen.z, 1.0f);
    // A pixel right of and below the centre lies right and below in the world.
    ASSERT_TRUE(view->projectToScreen(Point3F(2.0f, 12.0f, 2.0f), &screen));
    EXPECT_GT(screen.x, 160.0f);
    EXPECT_GT(screen.y, 120.0f);
    // Behind the camera: no screen point.
    EXPECT_FALSE(view->projectToScreen(Point3F(1.0f, -8.0f, 3.0f), &screen));

    Point3F world;
    ASSERT_TRUE(view->unproject(Point3F(160.0f, 120.0f, 0.0f), &world));
    EXPECT_NEAR(world.x, 1.0f, 1e-4f);
    EXPECT_NEAR(world.y, 2.1f, 1e-4f);
    EXPECT_NEAR(world.z, 3.0f, 1e-4f);

    EXPECT_EQ(eval("return View.getLastCameraTransform();"), "1 2 3 1 0 0 0");
    EXPECT_EQ(eval("return View.getLastCameraTransformInverted();"), "-1 -2 -3 1 0 0 0");
    F32 x = 0.0f;
    F32 y = 0.0f;
    F32 z = 0.0f;
    ASSERT_EQ(
        std::sscanf(eval("return View.unproject(\"160 120\");").c_str(), "%f %f %f", &x, &y, &z),
        3);
    EXPECT_NEAR(x, 1.0f, 1e-4f);
    EXPECT_NEAR(y, 2.1f, 1e-4f);
    EXPECT_NEAR(z, 3.0f, 1e-4f);
}

TEST_F(TSControlTest, TheSelectionSettingsHaveTheirDefaults) {
    EXPECT_EQ(eval("return $TSControl::objSelRange;"), "20");
    EXPECT_EQ(evalInt("return $TSControl::objSelTypeMasks;"),
              S32((1u << 3) | (1u << 14) | (1u << 28) | (1u << 30)));
    EXPECT_EQ(eval("return $TSControl::objSelLastMouseOver;"), "0");
    EXPECT_EQ(eval("return $TSControl::objSelContinuous;"), "0");
}

namespace {

Matrix44F gAdvertWorldToCamera;
U32 gAdvertViews = 0;

void noteAdvertView(const Matrix44F& worldToCamera, const F64* projection) {
    gAdvertWorldToCamera = worldToCamera;
    ++gAdvertViews;
}

} // namespace

TEST_F(TSControlTest, ARunningAdvertisingEngineGetsEachFramesView) {
    QuadrantView* view = makeView(RectI(60, 70, 200, 100));
    view->camera.setColumn(3, Point3F(4.0f, 5.0f, 6.0f));
    frame();
    EXPECT_EQ(gAdvertViews, 0u);
    GuiTSCtrl::setAdvertViewFunction(noteAdvertView);
    frame();
    GuiTSCtrl::setAdvertViewFunction(nullptr);
    EXPECT_EQ(gAdvertViews, 1u);
    EXPECT_EQ(gAdvertWorldToCamera(0, 3), -4.0f);
    EXPECT_EQ(gAdvertWorldToCamera(2, 3), -6.0f);
}
