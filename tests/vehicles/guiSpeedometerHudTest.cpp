// The speedometer on Mesa: nothing at all unless the player drives a vehicle, the needle's
// angle over the speed range, and the needle drawn about the control's middle.
#include "game/gameConnection.h"
#include "game/vehicles/guiSpeedometerHud.h"
#include "platform/glEntryTable.h"
#include "support/offscreenGL.h"
#include "support/windowPixels.h"
#include "vehicleTestSupport.h"

#include <gtest/gtest.h>

using namespace VehicleTests;

namespace {

// Checks the needle's angle arithmetic directly, then renders the control offscreen and counts red
// pixels in two rectangles, one right of the middle and one above it. The fixture makes its own
// GameConnection the current server connection, and a test chooses what the HUD sees by setting
// that connection's control object. SetUp assigns no needle colour, so the counts rest on the
// HUD's default being red.
const ColorI Red(255, 0, 0, 255);
const S32 Size = 100;

class GuiSpeedometerHudTest : public VehicleWorld {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(Size, Size)); }
    void SetUp() override {
        VehicleWorld::SetUp();
        NetConnection::setConnectionToServer(&server);
        hud.assignFieldByName("extent", "100 100");
        hud.assignFieldByName("minAngle", "0");
        hud.assignFieldByName("maxAngle", "90");
        hud.assignFieldByName("maxSpeed", "10");
        hud.assignFieldByName("length", "40");
    }
    void TearDown() override {
        server.setControlObject(nullptr);
        // The current connection outlives the fixture, so it must be cleared before the member
        // server is destroyed.
        NetConnection::setConnectionToServer(nullptr);
        VehicleWorld::TearDown();
    }
    WindowPixels draw() {
        glViewport(0, 0, Size, Size);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, Size, Size, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        hud.render(Point2I(0, 0), RectI(0, 0, Size, Size));
        return WindowPixels();
    }

    GameConnection server;
    GuiSpeedometerHud hud;
};

TEST_F(GuiSpeedometerHudTest, TheNeedleTurnsOverTheSpeedRangeAndStopsAtTheTop) {
    GuiSpeedometerHud dial; // the defaults: 200 degrees standing, 0 at 100 and above
    struct Case { F32 speed; F32 angle; };
    // Half the range gives 200 + (0 - 200) * 50 / 100 = 100. A speed of 250 is held at 100, or the
    // angle would run on to -300.
    const Case cases[] = {{0.0f, 200.0f}, {50.0f, 100.0f}, {100.0f, 0.0f}, {250.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_FLOAT_EQ(dial.needleAngle(c.speed), c.angle);
    }
}

TEST_F(GuiSpeedometerHudTest, NothingIsDrawnUnlessTheControlObjectIsAVehicle) {
    PlayerTestWorld::SolidShape walker(Box3F(Point3F(-1, -1, 0), Point3F(1, 1, 2)));
    server.setControlObject(&walker);
    EXPECT_EQ(draw().countOf(Red, RectI(0, 0, Size, Size)), 0u);
    // The walker is a local that dies before TearDown runs, so it is released here; the second
    // draw then has no connection either.
    server.setControlObject(nullptr);
    NetConnection::setConnectionToServer(nullptr);
    EXPECT_EQ(draw().countOf(Red, RectI(0, 0, Size, Size)), 0u);
}

TEST_F(GuiSpeedometerHudTest, TheNeedlePivotsInTheMiddleAndPointsBySpeed) {
    FallingVehicle* car = addCar(Point3F(0, 0, 10));
    server.setControlObject(car);
    // Standing: along +x from the middle.
    WindowPixels standing = draw();
    EXPECT_GT(standing.countOf(Red, RectI(60, 40, 30, 20)), 20u);
    EXPECT_EQ(standing.countOf(Red, RectI(40, 5, 20, 35)), 0u);
    // Past the top speed: turned 90 degrees, pointing up the screen.
    car->body().linMomentum.set(0, 40, 0); // 20 units a second
    car->body().refreshVelocities();
    WindowPixels fast = draw();
    // The speed is held at maxSpeed: 20 unheld would turn the needle 180 degrees, out of both
    // rectangles.
    EXPECT_FLOAT_EQ(hud.lastSpeed(), 10.0f);
    EXPECT_GT(fast.countOf(Red, RectI(40, 5, 20, 35)), 20u);
    EXPECT_EQ(fast.countOf(Red, RectI(60, 40, 30, 20)), 0u);
}

} // namespace
