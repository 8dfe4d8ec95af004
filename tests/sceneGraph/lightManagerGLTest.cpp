// LightManager: hardware lights installed for real under Mesa and read back as pixels and
// light parameters, the GL calls of an installation in order, and the slot limits.
#include "sceneGraph/lightManager.h"

#include "console/consoleCall.h"
#include "sceneGraphTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// GL calls of lights and lighting, recorded through the entry table and passed on.
std::vector<std::string>* gRecorded = nullptr;

// The light constants are consecutive, so GL_LIGHT0 + 2 becomes "L2". The name means something
// only for light constants; a smaller value would wrap around in the unsigned subtraction.
std::string lightName(GLenum light) {
    return "L" + std::to_string(light - GL_LIGHT0);
}

// The recorders pass the call on through driverPointer. Going through activePointer would lead
// back to the recorder and never end. gRecorded must be set before one of them is called.
void recordEnable(GLenum cap) {
    gRecorded->push_back("enable " + (cap == GL_LIGHTING ? std::string("lighting") : lightName(cap)));
    gGLEntries.glEnable.driverPointer(cap);
}

void recordDisable(GLenum cap) {
    gRecorded->push_back("disable " +
                         (cap == GL_LIGHTING ? std::string("lighting") : lightName(cap)));
    gGLEntries.glDisable.driverPointer(cap);
}

// The letter tells the two entry points apart, v for glLightfv and f for glLightf. Only the light
// and the parameter are noted, so a recorded list fixes the order of the calls and not their
// values.
void recordLightfv(GLenum light, GLenum name, const GLfloat* value) {
    gRecorded->push_back(lightName(light) + " v" + std::to_string(name));
    gGLEntries.glLightfv.driverPointer(light, name, value);
}

void recordLightf(GLenum light, GLenum name, GLfloat value) {
    gRecorded->push_back(lightName(light) + " f" + std::to_string(name));
    gGLEntries.glLightf.driverPointer(light, name, value);
}

// The text is the same whatever parameter is passed in name.
void recordLightModelfv(GLenum name, const GLfloat* value) {
    gRecorded->push_back("model ambient");
    gGLEntries.glLightModelfv.driverPointer(name, value);
}

// Each test gets the light manager of the scene graph already initialized, and leaves GL with the
// recorders removed and no lights installed, even when it stopped halfway at a failed assertion.
class LightManagerGL : public SceneRenderTest {
protected:
    void SetUp() override {
        // The base class goes first because mGraph is read on the next line.
        SceneRenderTest::SetUp();
        mManager = mGraph->getLightManager();
        // The first gathering initializes the manager; no "LightSet" exists here.
        mManager->registerLights(false);
    }

    // Recording stops first, so the cleanup calls go straight to the driver. The uninstall is
    // conditional because uninstalling with nothing installed logs a message, and it has to come
    // before the base class takes the scene down.
    void TearDown() override {
        stopRecording();
        if (mManager->lightsInstalled()) {
            mManager->uninstallGLLights();
        }
        SceneRenderTest::TearDown();
    }

    // gRecorded is set before the recorders go in, since each of them writes through it. The
    // driver pointers stay untouched and are what stopRecording restores from.
    void startRecording() {
        gRecorded = &mCalls;
        gGLEntries.glEnable.activePointer = recordEnable;
        gGLEntries.glDisable.activePointer = recordDisable;
        gGLEntries.glLightfv.activePointer = recordLightfv;
        gGLEntries.glLightf.activePointer = recordLightf;
        gGLEntries.glLightModelfv.activePointer = recordLightModelfv;
    }

    // This may be called without a matching startRecording, as TearDown does, because it just
    // copies the driver pointers back. The recorders are taken out before their list pointer is
    // cleared.
    void stopRecording() {
        gGLEntries.glEnable.activePointer = gGLEntries.glEnable.driverPointer;
        gGLEntries.glDisable.activePointer = gGLEntries.glDisable.driverPointer;
        gGLEntries.glLightfv.activePointer = gGLEntries.glLightfv.driverPointer;
        gGLEntries.glLightf.activePointer = gGLEntries.glLightf.driverPointer;
        gGLEntries.glLightModelfv.activePointer = gGLEntries.glLightModelfv.driverPointer;
        gRecorded = nullptr;
    }

    // Installs the lights for a small white quad at the origin facing +z, draws it in an
    // orthographic view and reads its centre pixel.
    ColorI litQuadPixel() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        // GL transforms a light position by the modelview matrix in force when the light is set.
        // The identity must therefore be loaded before the lights are installed, so that their
        // positions stay in the quad's coordinates.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glViewport(0, 0, 320, 240);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // At 160 pixels per unit across and 120 down, the quad is about 6 by 5 pixels. That is
        // enough to cover the centre pixel, yet so small that its corners, where GL computes the
        // lighting, are lit almost alike.
        const F32 half = 0.02f;
        mManager->installGLLightsForBox(Box3F({-half, -half, 0.0f}, {half, half, 0.0f}));
        glBegin(GL_QUADS);
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(-half, -half, 0.0f);
        glVertex3f(half, -half, 0.0f);
        glVertex3f(half, half, 0.0f);
        glVertex3f(-half, half, 0.0f);
        glEnd();
        glFinish();
        mManager->uninstallGLLights();
        return pixel(160, 120);
    }

    LightManager* mManager = nullptr;
    std::vector<std::string> mCalls;
};

// The direction is the way the light travels: down along -z, straight onto a face whose normal is
// +z. With a black ambient colour the pixel shows the diffuse part alone.
LightDescription sunLight(const ColorF& color) {
    LightDescription light;
    light.type = LightDescription::Vector;
    light.direction = Point3F(0.0f, 0.0f, -1.0f);
    light.color = color;
    light.ambientColor = ColorF(0.0f, 0.0f, 0.0f, 1.0f);
    return light;
}

LightDescription pointLight(const Point3F& position, F32 radius, F32 grey) {
    LightDescription light;
    light.type = LightDescription::Point;
    light.position = position;
    light.radius = radius;
    light.color = ColorF(grey, grey, grey, 1.0f);
    return light;
}

// One step of tolerance covers rounding: 0.5 x 255 = 127.5 may be read back as 127 or 128.
void expectNear(const ColorI& got, U8 red, U8 green, U8 blue) {
    EXPECT_NEAR(got.red, red, 1);
    EXPECT_NEAR(got.green, green, 1);
    EXPECT_NEAR(got.blue, blue, 1);
}

TEST_F(LightManagerGL, SunLightsAQuadFacingIt) {
    LightDescription sun = sunLight(ColorF(1.0f, 0.5f, 0.25f, 1.0f));
    mManager->submitLight(&sun);
    expectNear(litQuadPixel(), 255, 128, 64);
    // The level is set after the first quad because every uninstall puts it back to 1. Half of
    // 255, 127.5 and 63.75 gives about 128, 64 and 32.
    mManager->sunLevel = 0.5f;
    expectNear(litQuadPixel(), 128, 64, 32);
    // Uninstalling restores the full level.
    EXPECT_EQ(mManager->sunLevel, 1.0f);
}

TEST_F(LightManagerGL, StockLightFallsWithTheSquareOfTheRadius) {
    struct Case { F32 height; U8 level; };
    // The radius is 0.5. At that distance the light has its full level; at twice the distance it
    // has (0.5 / 1.0) squared = 0.25 of it, and 0.25 x 255 is about 64.
    const Case cases[] = {{0.5f, 255}, {1.0f, 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        LightDescription light = pointLight(Point3F(0.0f, 0.0f, c.height), 0.5f, 1.0f);
        mManager->submitLight(&light);
        expectNear(litQuadPixel(), c.level, c.level, c.level);
        // The manager keeps a pointer to the light, which is local to the loop, so it has to be
        // taken out before the next round.
        mManager->removeLight(&light);
    }
}

TEST_F(LightManagerGL, LightOfScoreZeroIsNotInstalled) {
    LightDescription sun = sunLight(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    mManager->submitLight(&sun);
    // A disabled sun stays in the list but scores 0 when the installation scores the lights, and
    // the score is written into the submitted description.
    mManager->sunEnabled = false;
    expectNear(litQuadPixel(), 0, 0, 0);
    EXPECT_EQ(sun.score, 0);
}

TEST_F(LightManagerGL, TenLightsFillTheEightSlotsWithTheBest) {
    // Equal distance from the origin, brightness by number; submitted out of order.
    const U32 order[10] = {3, 9, 0, 7, 5, 1, 8, 2, 6, 4};
    LightDescription lights[10];
    for (U32 i : order) {
        // Nine steps of 0.6 make 5.4, less than a full turn, so all ten positions differ and a
        // position read back from GL identifies its light.
        const F32 angle = F32(i) * 0.6f;
        lights[i] = pointLight(Point3F(std::cos(angle), std::sin(angle), 0.0f), 1.0f,
                               0.1f * F32(i + 1));
        mManager->submitLight(&lights[i]);
    }
    EXPECT_EQ(mManager->installGLLightsForSphere(Point3F(0, 0, 0), 0.0f), 8u);
    for (U32 slot = 0; slot < 8; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + slot));
        // GL returns the position in eye coordinates, so this comparison depends on an identity
        // modelview matrix.
        GLfloat position[4] = {};
        glGetLightfv(GL_LIGHT0 + slot, GL_POSITION, position);
        // Light 9 is the brightest and belongs in slot 0, light 2 goes in slot 7, and lights 1 and
        // 0 are left out.
        const LightDescription& expected = lights[9 - slot];
        EXPECT_NEAR(position[0], expected.position.x, 1e-5);
        EXPECT_NEAR(position[1], expected.position.y, 1e-5);
    }
    mManager->uninstallGLLights();
    for (U32 slot = 0; slot < 8; ++slot) {
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + slot));
    }
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

TEST_F(LightManagerGL, SpotCutOffIsHalfTheAngleWithinWhatGLAccepts) {
    struct Case { F32 angle; F32 cutoff; };
    // 60 / 2 = 30 is used as it is, 270 / 2 = 135 is held at 90, and -20 / 2 = -10 is raised to 0.
    const Case cases[] = {{60.0f, 30.0f}, {270.0f, 90.0f}, {-20.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        LightDescription light = pointLight(Point3F(0, 0, 1), 1.0f, 1.0f);
        light.type = LightDescription::Spot;
        light.kvSpotAngle = c.angle;
        // installGLLights takes the scores as they stand, unlike the box and sphere variants, so a
        // light needs one set by hand here or it is not installed.
        light.score = 1;
        mManager->submitLight(&light);
        ASSERT_EQ(mManager->installGLLights(), 1u);
        // GL cannot return a negative cut-off, so a query that wrote nothing would show.
        GLfloat cutoff = -1.0f;
        glGetLightfv(GL_LIGHT0, GL_SPOT_CUTOFF, &cutoff);
        EXPECT_EQ(cutoff, c.cutoff);
        mManager->uninstallGLLights();
        mManager->removeLight(&light);
    }
}

TEST_F(LightManagerGL, InstallationCallsGLInOrderPerLight) {
    LightDescription point = pointLight(Point3F(0, 0, 1), 1.0f, 1.0f);
    point.score = 2;
    LightDescription spot = pointLight(Point3F(0, 0, 1), 1.0f, 1.0f);
    spot.type = LightDescription::KVStaticSpot;
    spot.score = 1;
    // The lower score is submitted first, so that L0 going to the point light shows that the score
    // decides the slot and not the order of submission.
    mManager->submitLight(&spot);
    mManager->submitLight(&point);
    startRecording();
    EXPECT_EQ(mManager->installGLLights(), 2u);
    const std::string pos = std::to_string(GL_POSITION);
    // Each light is enabled before its parameters are set, and only the spot has a direction,
    // right after its position. The ambient model and the lighting switch come once, after the
    // last light.
    const std::vector<std::string> expected = {
        "enable L0", "L0 v" + pos, "L0 v" + std::to_string(GL_DIFFUSE),
        "L0 v" + std::to_string(GL_AMBIENT), "L0 v" + std::to_string(GL_SPECULAR),
        "L0 f" + std::to_string(GL_SPOT_CUTOFF), "L0 f" + std::to_string(GL_CONSTANT_ATTENUATION),
        "L0 f" + std::to_string(GL_QUADRATIC_ATTENUATION),
        "L0 f" + std::to_string(GL_LINEAR_ATTENUATION),
        "enable L1", "L1 v" + pos, "L1 v" + std::to_string(GL_SPOT_DIRECTION),
        "L1 v" + std::to_string(GL_DIFFUSE), "L1 v" + std::to_string(GL_AMBIENT),
        "L1 v" + std::to_string(GL_SPECULAR), "L1 f" + std::to_string(GL_SPOT_CUTOFF),
        "L1 f" + std::to_string(GL_CONSTANT_ATTENUATION),
        "L1 f" + std::to_string(GL_QUADRATIC_ATTENUATION),
        "L1 f" + std::to_string(GL_LINEAR_ATTENUATION),
        "model ambient", "enable lighting"};
    EXPECT_EQ(mCalls, expected);
}

TEST_F(LightManagerGL, NextGatheringRepairsAMissingUninstall) {
    LightDescription sun = sunLight(ColorF(1.0f, 1.0f, 1.0f, 1.0f));
    mManager->submitLight(&sun);
    mManager->installGLLightsForSphere(Point3F(0, 0, 0), 1.0f);
    CapturedLog log;
    // Recording starts after the installation, so the list holds only the calls made by the
    // repair: lighting goes off first, then the single light.
    startRecording();
    mManager->registerLights(false);
    EXPECT_EQ(log.containing("LightManager::registerLights: lights are already installed.").size(),
              1u);
    EXPECT_EQ(mCalls, (std::vector<std::string>{"model ambient", "disable lighting",
                                                 "disable L0"}));
    EXPECT_FALSE(mManager->lightsInstalled());
    // The list and the sun went with the frame.
    EXPECT_EQ(mManager->sunLight(), nullptr);
    // The fallback direction equals that of the sun submitted above, so it is the null sun that
    // shows the removal.
    EXPECT_EQ(mManager->sunDirection(), Point3F(0.0f, 0.0f, -1.0f));
}

TEST_F(LightManagerGL, EmptyListStillTurnsLightingOn) {
    // Being installed does not depend on the number of lights. With none, lighting is on all the
    // same, so the first uninstall below is a proper one and only the second logs.
    EXPECT_EQ(mManager->installGLLights(), 0u);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    CapturedLog log;
    mManager->uninstallGLLights();
    mManager->uninstallGLLights();
    EXPECT_EQ(log.containing("LightManager::uninstallGLLights: no lights installed!").size(), 1u);
}

TEST_F(LightManagerGL, SlotCountIsCutToTheHardware) {
    CapturedLog log;
    mManager->setMaxGLLights(16);
    EXPECT_EQ(log.containing("LightManager::setMaxGLLights: too many lights. setting to "
                             "hardware max 8")
                  .size(),
              1u);
    EXPECT_EQ(mManager->maxGLLights(), 8u);
    // A count below the hardware limit is taken as it is.
    mManager->setMaxGLLights(3);
    EXPECT_EQ(mManager->maxGLLights(), 3u);
}

TEST_F(LightManagerGL, ResetLightingReadsTheHardwareLightsPreference) {
    Con::evaluateScript("$pref::OpenGL::maxHardwareLights = 5; resetLighting();", false,
                        nullptr);
    EXPECT_EQ(mManager->maxGLLights(), 5u);
    // Going back up from 5 to 8 shows that a lower preference does not stay behind as a new limit.
    Con::evaluateScript("$pref::OpenGL::maxHardwareLights = 8; resetLighting();", false,
                        nullptr);
    EXPECT_EQ(mManager->maxGLLights(), 8u);
}

} // namespace

// This is a plain test without the fixture, so no scene graph is set up for the script function to
// find.
TEST(LightManagerScript, ResetLightingWithoutClientGraphLogs) {
    CapturedLog log;
    Con::evaluateScript("resetLighting();", false, nullptr);
    EXPECT_EQ(log.containing("LightManager::cResetLighting: no client scenegraph!").size(), 1u);
}

TEST(LightManagerScript, ResetBeforeTheFirstGatheringDoesNothing) {
    LightManager manager;
    // registerLights, which initializes the manager, has not been called, so the reset leaves the
    // limit at 0.
    manager.resetGL();
    EXPECT_EQ(manager.maxGLLights(), 0u);
    EXPECT_FALSE(manager.lightsInstalled());
}
