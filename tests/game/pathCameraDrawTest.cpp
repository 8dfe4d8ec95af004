// The path camera's drawing: a wire box of its scale around it while the editors are awake,
// nothing otherwise; drawn on Mesa (SDL's offscreen driver) and read back.
#include "game/pathCamera.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "platform/glEntryTable.h"
#include "sim/netObject.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The view covers world x and y 0..20 at this many pixels a unit, looking down.
constexpr S32 PathPixelsPerUnit = 4;
constexpr S32 PathViewUnits = 20;

class PathCameraDrawTest : public testing::Test {
protected:
    // Every drawing test opens the same window size; the first one opened stays.
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }

    void SetUp() override {
        Con::evaluateScript("new PathCameraData(TestDrawnPathData) {};", false, nullptr);
        PathCameraData* data =
            dynamic_cast<PathCameraData*>(Sim::lookupObject("TestDrawnPathData"));
        ASSERT_NE(data, nullptr);
        mCamera.pushBack(new CameraSpline::Knot(Point3F(10, 10, 0), Quat4F(), 1.0f,
                                                CameraSpline::Knot::Normal,
                                                CameraSpline::Knot::Linear));
        ASSERT_TRUE(mCamera.setDataBlock(data));
        ASSERT_TRUE(mCamera.addToSim());
        mCamera.setScale(Point3F(4, 4, 4));
        mCamera.setPosition(0.0f); // onto the knot
        ASSERT_EQ(mCamera.getPosition(), Point3F(10, 10, 0));
    }
    void TearDown() override {
        NetObject::setEditorActive(false);
        mCamera.removeFromSim();
        Con::evaluateScript("TestDrawnPathData.delete();", false, nullptr);
    }

    static void clear() {
        glViewport(0, 0, PathViewUnits * PathPixelsPerUnit, PathViewUnits * PathPixelsPerUnit);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, PathViewUnits, 0, PathViewUnits, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // Whether any pixel within one of the world point (x, y) is lit.
    static bool litNear(F32 x, F32 y) {
        const S32 px = S32(x * PathPixelsPerUnit);
        const S32 py = S32(y * PathPixelsPerUnit);
        U8 pixels[3 * 3 * 4] = {};
        glReadPixels(px - 1, py - 1, 3, 3, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        for (U32 i = 0; i < 9; ++i) {
            if (pixels[i * 4] > 128) {
                return true;
            }
        }
        return false;
    }

    PathCamera mCamera;
};

} // namespace

TEST_F(PathCameraDrawTest, EditorsSeeAWireBoxOfTheCamerasScale) {
    struct Case {
        const char* where;
        F32 x, y;
        bool lit; // with the editors awake
    };
    // The box spans 6..14 in x and y about the camera at (10, 10).
    const Case cases[] = {
        {"left side", 6, 10, true},   {"right side", 14, 10, true}, {"bottom side", 10, 6, true},
        {"top side", 10, 14, true},   {"inside", 10, 10, false},    {"outside", 3, 10, false},
        {"unscaled side", 11, 10, false},
    };
    for (bool awake : {true, false}) {
        SCOPED_TRACE(awake ? "editors awake" : "editors asleep");
        NetObject::setEditorActive(awake);
        clear();
        mCamera.drawShape(nullptr, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.where);
            EXPECT_EQ(litNear(c.x, c.y), awake && c.lit);
        }
        // The camera's placement is undone after drawing.
        GLfloat modelView[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        EXPECT_EQ(modelView[12], 0.0f);
        EXPECT_EQ(modelView[0], 1.0f);
    }
}
