// fxSunLight: its fields, the ghost update and its refusal when cut short, the setters and
// reset, the placement of the flares around the camera and the animated elevation.
#include "game/fx/fxSunLight.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The mask chooses what the server packs, and cutBytes shortens what the ghost may read. Success
// means that the shared packet error is still empty after unpackUpdate; it is cleared on both
// sides of the read to keep calls independent.
bool sendUpdate(fxSunLight& server, fxSunLight& ghost, U32 mask, U32 cutBytes = 0) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream out(packet, sizeof(packet));
    server.packUpdate(nullptr, mask, &out);
    BitStream in(packet, (out.getBitPosition() + 7) / 8 - cutBytes);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    const bool ok = NetConnection::getPacketError()[0] == '\0';
    NetConnection::clearPacketError();
    return ok;
}

// The sun is made by script, so the tests can reach the same object as TestSun and through
// mServer. The visible distance of 1000 puts the flares at 999 from the camera, 0.999 of it.
class FxSunLightTest : public testing::Test {
protected:
    void SetUp() override {
        run("new fxSunLight(TestSun) {};");
        mServer = dynamic_cast<fxSunLight*>(Sim::lookupObject("TestSun"));
        ASSERT_NE(mServer, nullptr);
        mGraph.setVisibleDistance(1000.0f);
        gClientSceneGraph = &mGraph;
    }
    void TearDown() override {
        // The global points at a member of this fixture and has to be cleared before that member
        // is destroyed.
        gClientSceneGraph = nullptr;
        mServer->deleteSelf();
    }

    fxSunLight* mServer = nullptr;
    SceneGraph mGraph{true};
};

} // namespace

TEST_F(FxSunLightTest, FieldsHaveTheirDefaults) {
    struct Case {
        const char* field;
        const char* value;
    };
    // Values are compared as script text, so a bool reads as 1 and a colour as four numbers with
    // spaces.
    const Case cases[] = {
        {"Enable", "1"},         {"SunAzimuth", "0"},     {"SunElevation", "30"},
        {"LockToRealSun", "1"},  {"FlareTP", "1"},        {"Colour", "1 1 1 1"},
        {"FadeTime", "0.1"},     {"BlendMode", "0"},      {"AnimElevation", "0"},
        {"LerpSize", "1"},       {"MinElevation", "-30"}, {"MaxElevation", "210"},
        {"MinSize", "0.5"},      {"RedKeys", "AZA"},      {"AzimuthKeys", "AZ"},
        {"ElevationKeys", "AZ"}, {"SizeTime", "5"},       {"MaxRotation", "359"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(run(std::string("return TestSun.") + c.field + ";"), c.value);
    }
    // Only a part of the path is looked for, so what stands before or after it may differ.
    EXPECT_NE(run("return TestSun.LocalFlareBitmap;").find("common/lighting/corona"),
              std::string::npos);
    EXPECT_TRUE(mServer->isScopeAlways());
}

TEST_F(FxSunLightTest, TheUpdateCarriesEveryFieldButTheRealSunLock) {
    mServer->setPosition(Point3F(1, 2, 3));
    // The second bitmap is set to an empty name on purpose: it must reach the ghost as empty and
    // not leave the default there. The lock is switched off on the server so that its absence from
    // the update can be seen.
    run("TestSun.setFlareBitmaps(\"fx/near\", \"\"); TestSun.setSunAzimuth(45);"
        "TestSun.setFlareColour(0.5, 0.25, 1); TestSun.setUseElevation(true);"
        "TestSun.setElevationKeys(\"AMZ\"); TestSun.setElevationTime(8);"
        "TestSun.setMaxSize(3); TestSun.setBlendMode(2); TestSun.LockToRealSun = false;");
    // The setters must leave StateMask dirty, as these are the bits under which the changed fields
    // are packed below.
    EXPECT_TRUE(mServer->dirtyMask() & fxSunLight::StateMask);
    fxSunLight ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(sendUpdate(*mServer, ghost, fxSunLight::StateMask));
    EXPECT_STREQ(ghost.localFlareBitmap, "fx/near");
    EXPECT_STREQ(ghost.remoteFlareBitmap, "");
    EXPECT_EQ(ghost.sunAzimuth, 45.0f);
    // The colour is compared to within 0.01, while the other floats here must arrive exactly.
    EXPECT_NEAR(ghost.colour.green, 0.25f, 0.01f);
    EXPECT_TRUE(ghost.animElevation);
    EXPECT_STREQ(ghost.keys[fxSunLight::ElevationKeys], "AMZ");
    EXPECT_EQ(ghost.times[fxSunLight::ElevationChannel], 8.0f);
    EXPECT_EQ(ghost.maxSize, 3.0f);
    EXPECT_EQ(ghost.blendMode, 2);
    // The server's lock is false by now, so true here is the ghost's own default, untouched by the
    // update.
    EXPECT_TRUE(ghost.lockToRealSun);
    EXPECT_EQ(ghost.getPosition(), Point3F(1, 2, 3));
    // The ghost's reset counted the new keys: 3 keys over 8 seconds.
    EXPECT_EQ(ghost.keyCount(fxSunLight::ElevationKeys), 3u);
    // The step counts the intervals between keys, not the keys: 3 keys have 2 intervals, and over
    // 8 seconds that is 0.25 keys a second.
    EXPECT_FLOAT_EQ(ghost.keyStep(fxSunLight::ElevationChannel), 2.0f / 8.0f);

    // An update cut short changes nothing.
    run("TestSun.setSunAzimuth(90);");
    // The packet holds 90, but the ghost keeps 45: values from an update that ends early are not
    // applied.
    EXPECT_FALSE(sendUpdate(*mServer, ghost, fxSunLight::StateMask, 8));
    EXPECT_EQ(ghost.sunAzimuth, 45.0f);
}

TEST_F(FxSunLightTest, TimesNotAboveZeroAreIgnoredAndResetRepairsTheBlendMode) {
    // A channel's time is a divisor in its key step, so 0 and -2 are ignored and the default of 5
    // stays. The 2.5 is taken as it is.
    run("TestSun.setSizeTime(0); TestSun.setAzimuthTime(-2); TestSun.setColourTime(2.5);");
    EXPECT_EQ(mServer->times[fxSunLight::SizeChannel], 5.0f);
    EXPECT_EQ(mServer->times[fxSunLight::AzimuthChannel], 5.0f);
    EXPECT_EQ(mServer->times[fxSunLight::ColourChannel], 2.5f);
    // The setter stores any mode unchecked; it is reset() that turns the unknown 7 back into 0.
    run("TestSun.setBlendMode(7);");
    EXPECT_EQ(mServer->blendMode, 7);
    run("TestSun.reset();");
    EXPECT_EQ(mServer->blendMode, 0);
    // These setters change the object at once, with no reset() in between. A key string of a
    // single letter is stored like any other.
    run("TestSun.setMinColour(0.1, 0.2, 0.3); TestSun.setLerpColour(false);"
        "TestSun.setMinBrightness(0.4); TestSun.setRedKeys(\"Q\");");
    EXPECT_NEAR(mServer->minColour.blue, 0.3f, 1e-6f);
    EXPECT_FALSE(mServer->lerpColour);
    EXPECT_EQ(mServer->minBrightness, 0.4f);
    EXPECT_STREQ(mServer->keys[fxSunLight::RedKeys], "Q");
}

TEST_F(FxSunLightTest, TheFlareSitsAlongAzimuthAndElevationAtTheVisibleDistance) {
    // The angles handed to placeFlare, and the angles at which the flare should then appear.
    struct Case {
        F32 azimuth, elevation;
        F32 drawnAzimuth, drawnElevation;
    };
    // Azimuth is held to 0 to 359, so 400 becomes 359 and -20 becomes 0. An elevation above 90 has
    // passed the zenith: 120 is drawn at 180 - 120 = 60 with the azimuth turned by 180, so 10
    // becomes 190, and 200 wraps around to 20. Exactly 90 is left alone.
    const Case cases[] = {
        {0, 30, 0, 30},     {90, 0, 90, 0},     {400, 10, 359, 10}, {-20, 10, 0, 10},
        {10, 120, 190, 60}, {200, 100, 20, 80}, {0, 90, 0, 90},
    };
    // A camera away from the origin shows that the flare is placed relative to it.
    const Point3F camera(5, 6, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.azimuth) + " " + std::to_string(c.elevation));
        mServer->placeFlare(c.azimuth, c.elevation, camera);
        const F32 az = c.drawnAzimuth * 0.017453292f;
        const F32 el = c.drawnElevation * 0.017453292f;
        // Azimuth 0 points along +y and 90 along +x. The cosine of the elevation shortens the
        // horizontal part and its sine gives the height, so the offset is 999 long at all angles.
        const Point3F expected = camera + Point3F(std::cos(el) * std::sin(az),
                                                  std::cos(el) * std::cos(az), std::sin(el)) *
                                              999.0f;
        EXPECT_NEAR(mServer->flarePosition().x, expected.x, 0.05f);
        EXPECT_NEAR(mServer->flarePosition().y, expected.y, 0.05f);
        EXPECT_NEAR(mServer->flarePosition().z, expected.z, 0.05f);
    }
}

TEST_F(FxSunLightTest, AnAnimatedElevationRisesThroughTheZenithAndSetsOnTheOtherSide) {
    // The reset starts the animation afresh with the elevation switched on. The default keys AZ
    // then run from -30 to 210 in 5 seconds.
    run("TestSun.setUseElevation(true); TestSun.reset();");
    mServer->animateSun(0.0f);
    EXPECT_NEAR(mServer->currentElevation(), -30.0f, 0.01f);
    // The argument is the time since the last call, and it adds up. After 2.5 of 5 seconds half of
    // the 240 degrees is done: -30 + 120 = 90.
    mServer->animateSun(2.5f);
    EXPECT_NEAR(mServer->currentElevation(), 90.0f, 0.01f);
    // Now 3.75 seconds have passed, three quarters of the way: -30 + 180 = 150.
    mServer->animateSun(1.25f);
    EXPECT_NEAR(mServer->currentElevation(), 150.0f, 0.01f);
    // 150 degrees is drawn at 30 above the opposite horizon.
    EXPECT_NEAR(mServer->flarePosition().z, 999.0f * 0.5f, 0.1f);
    // With the azimuth at 0 the turn past the zenith points the flare along -y, hence the minus
    // sign. The angle is 30 degrees in radians.
    EXPECT_NEAR(mServer->flarePosition().y, -999.0f * std::cos(0.5235988f), 0.1f);
    // Colour and brightness: not animated, the fields.
    EXPECT_EQ(mServer->currentColour().red, 1.0f);
    EXPECT_EQ(mServer->currentSize(), 1.0f);
}

namespace {

// A control object for the connection that adds nothing to ShapeBase but the camera's type bit.
class SunViewer : public ShapeBase {
public:
    SunViewer() { addTypeMask(CameraObjectType); }
};

} // namespace

TEST_F(FxSunLightTest, TheRemoteFlareIsDrawnAtAConstantScreenSizeFacingTheViewer) {
    ASSERT_TRUE(openOffscreenGL(201, 100));
    // Shorter than the fixture's 1000, so the flare stands at 0.999 * 50 = 49.95.
    mGraph.setVisibleDistance(50.0f);
    auto* connection = new GameConnection;
    connection->setConnectionFlag(NetConnection::ConnectionToServer, true);
    ASSERT_TRUE(connection->addToSim());
    NetConnection::setConnectionToServer(connection);
    // The viewer lives on the stack while the connection refers to it, so it must be detached
    // before the test ends.
    SunViewer viewer;
    connection->setControlObject(&viewer);

    fxSunLight* ghost = new fxSunLight;
    ghost->setNetFlags(NetObject::IsGhost);
    // Elevation 0 with the default azimuth of 0 puts the flare straight along +y, the direction in
    // which the identity camera looks.
    ghost->sunElevation = 0.0f;
    ghost->flareSize = 40.0f;
    ghost->lockToRealSun = false;
    ASSERT_TRUE(ghost->addToSim());
    GBitmap* white = new GBitmap(4, 4, false, GBitmap::RGBA);
    for (U32 y = 0; y < 4; ++y) {
        for (U32 x = 0; x < 4; ++x) {
            white->writePixel(x, y, ColorI(255, 255, 255, 255));
        }
    }
    // The white picture is registered under its name first, so that setFlareBitmaps can find it as
    // a texture. Being opaque white throughout, it lights a covered pixel whichever texel is
    // sampled.
    ASSERT_NE(TextureManager::uploadBitmap("fx/sunTest", white, KindBitmap, true), nullptr);
    ghost->setFlareBitmaps("fx/sunTest", "fx/sunTest");
    ASSERT_NE(ghost->remoteFlareTexture().glName(), 0u);

    SceneRenderPass::Setup setup;
    setup.viewport[2] = 201;
    setup.viewport[3] = 100;
    setup.worldToCamera = Matrix44F(true);
    setup.cameraToWorld = Matrix44F(true);
    SceneRenderPass pass(nullptr, setup);
    glViewport(0, 0, 201, 100);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ghost->renderFlare(&pass, false);
    // Straight ahead at 0.999 of the visible distance.
    EXPECT_NEAR(ghost->flarePosition().y, 49.95f, 0.01f);
    auto litAt = [](S32 x, S32 y) {
        U8 pixel[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0] + pixel[1] + pixel[2] > 0;
    };
    // The window is 201 by 100, so (100, 50) is its middle, where the flare must be. The dark
    // corner shows that the flare is bounded and does not fill the screen.
    EXPECT_TRUE(litAt(100, 50));
    EXPECT_FALSE(litAt(5, 5));
    // renderFlare has to leave blending and texturing off, or whatever is drawn next would inherit
    // them.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_DEPTH_TEST);
    ghost->deleteSelf();
    // The order matters: the connection lets go of the viewer before that leaves scope, and the
    // global connection is cleared before the object behind it is deleted.
    connection->setControlObject(nullptr);
    NetConnection::setConnectionToServer(nullptr);
    connection->deleteSelf();
}
