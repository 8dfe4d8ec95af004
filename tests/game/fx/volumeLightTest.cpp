// volumeLight: its fields and box, the ghost update in every update and its refusal when
// cut short, the setters, the bands' geometry, and the shaft drawn additively on Mesa.
#include "game/fx/volumeLight.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "dgl/gBitmap.h"
#include "game/kvUniversalStaticLightData.h"
#include "platform/glEntryTable.h"
#include "sim/netConnection.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// cutBytes takes bytes off the end of what the reader sees, to imitate an update that stops early.
// The shared packet error is cleared on both sides of the read, so the result speaks for this
// update alone.
bool sendUpdate(volumeLight& server, volumeLight& ghost, U32 mask, U32 cutBytes = 0) {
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

class VolumeLightTest : public testing::Test {
protected:
    void SetUp() override {
        mData = new kvUniversalStaticLightData;
        // The datablock needs its id and its place in the simulation before the light is given it.
        // A failed assertion here also keeps the test body from running with half a fixture.
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        mLight = new volumeLight;
        ASSERT_TRUE(mLight->setDataBlock(mData));
        ASSERT_TRUE(mLight->addToSim());
        mLight->setObjectName("TestShaft");
    }
    void TearDown() override {
        // The light goes first, since it was set up with the datablock.
        mLight->deleteSelf();
        mData->deleteSelf();
    }

    kvUniversalStaticLightData* mData = nullptr;
    volumeLight* mLight = nullptr;
};

// The expected points are written with two decimals, so the tolerance is one unit of the last.
void expectNear(const Point3F& actual, const Point3F& expected) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f);
    EXPECT_NEAR(actual.y, expected.y, 0.01f);
    EXPECT_NEAR(actual.z, expected.z, 0.01f);
}

} // namespace

TEST_F(VolumeLightTest, FieldsHaveTheirDefaultsAndTheBoxCoversTheShaft) {
    mData->setObjectName("TestShaftData");
    run("new volumeLight(ScriptShaft) { dataBlock = TestShaftData; };");
    SimObject* scripted = Sim::lookupObject("ScriptShaft");
    ASSERT_NE(scripted, nullptr);
    struct Case {
        const char* field;
        const char* value;
    };
    const Case cases[] = {
        {"lpDistance", "8"},
        {"ShootDistance", "15"},
        {"Xextent", "6"},
        {"Yextent", "6"},
        {"SubdivideU", "32"},
        {"SubdivideV", "32"},
        {"FootColour", "1 1 1 0.2"},
        {"TailColour", "0 0 0 0"},
        {"Texture", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(run(std::string("return ScriptShaft.") + c.field + ";"), c.value);
    }
    scripted->deleteSelf();
    // The box reaches a full extent to each side, 6, although the foot itself ends at half of it,
    // 3. That leaves room for the shaft to widen, and z covers ShootDistance both ways.
    EXPECT_EQ(mLight->getObjBox().min, Point3F(-6, -6, -15));
    EXPECT_EQ(mLight->getObjBox().max, Point3F(6, 6, 15));
    // The setters have to rebuild the box at once and mark the light for sending; the untouched y
    // extent stays at 6.
    run("TestShaft.setXextent(10); TestShaft.setShootDistance(4);");
    EXPECT_EQ(mLight->getObjBox().max, Point3F(10, 6, 4));
    EXPECT_TRUE(mLight->dirtyMask() & fxLight::StateMask);
}

TEST_F(VolumeLightTest, SettersStoreTheirValues) {
    // A negative subdivision is stored as given, not raised to 0; it is the drawing that treats it
    // as no bands.
    run("TestShaft.setlpDistance(3.5); TestShaft.setYextent(2); TestShaft.setSubdivideU(4);"
        "TestShaft.setSubdivideV(-1); TestShaft.setfootColour(0.5, 0.25, 1, 0.75);"
        "TestShaft.settailColour(0.1, 0.2, 0.3, 0.4);");
    EXPECT_EQ(mLight->lpDistance, 3.5f);
    EXPECT_EQ(mLight->yExtent, 2.0f);
    EXPECT_EQ(mLight->subdivideU, 4);
    EXPECT_EQ(mLight->subdivideV, -1);
    EXPECT_EQ(mLight->footColour.alpha, 0.75f);
    EXPECT_NEAR(mLight->tailColour.blue, 0.3f, 1e-6f);
}

TEST_F(VolumeLightTest, EveryUpdateCarriesTheShaftAndACutShortOneChangesNothing) {
    mLight->setPosition(Point3F(4, 5, 6));
    mLight->setShootDistance(20.0f);
    mLight->setSubdivideV(7);
    mLight->settailColour(ColorF(0.2f, 0.4f, 0.6f, 0.8f));
    volumeLight ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(ghost.setDataBlock(mData));
    // The mask is 0, yet the shaft's fields must arrive: they don't depend on a mask bit.
    ASSERT_TRUE(sendUpdate(*mLight, ghost, 0));
    EXPECT_EQ(ghost.shootDistance, 20.0f);
    EXPECT_EQ(ghost.subdivideV, 7);
    EXPECT_NEAR(ghost.tailColour.green, 0.4f, 0.01f);
    EXPECT_EQ(ghost.getPosition(), Point3F(4, 5, 6));
    // The ghost's box has to follow the new distance, or it would keep the size of the default
    // shaft.
    EXPECT_EQ(ghost.getObjBox().max.z, 20.0f);

    mLight->setSubdivideV(9);
    // Six bytes are missing from the end. The new value 9 must not be stored, so the ghost still
    // has 7 from the complete update.
    EXPECT_FALSE(sendUpdate(*mLight, ghost, 0, 6));
    EXPECT_EQ(ghost.subdivideV, 7);
}

TEST_F(VolumeLightTest, BandsFanOutAlongRaysFromTheLightPoint) {
    // The band at x = 3: its lower tail corner runs along (3, -3, 8) / sqrt(82) for 15.
    const volumeLight::Band edge = mLight->bandAt(true, 3.0f);
    expectNear(edge.a, Point3F(3, -3, 0));
    expectNear(edge.tailA, Point3F(7.97f, -7.97f, 13.25f));
    expectNear(edge.tailB, Point3F(7.97f, 7.97f, 13.25f));
    // This is the midpoint of the two tail corners, not the end of a ray of its own, which would
    // reach about (8.27, 0, 14.04).
    expectNear(edge.tailMiddle, Point3F(7.97f, 0, 13.25f));
    expectNear(edge.footMiddle, Point3F(3, 0, 0));
    // With false the band runs across at a fixed y, here -3, and its corners spread along x.
    const volumeLight::Band across = mLight->bandAt(false, -3.0f);
    expectNear(across.tailA, Point3F(-7.97f, -7.97f, 13.25f));
    expectNear(across.tailMiddle, Point3F(0, -7.97f, 13.25f));
    // A far light point: the rays are almost parallel and the shaft keeps its width.
    mLight->lpDistance = 1.0e6f;
    expectNear(mLight->bandAt(true, 3.0f).tailA, Point3F(3, -3, 15));
}

namespace {

// Counts the quads of a drawing and the highest alpha given to a vertex.
U32 gQuads = 0;
// The replacements below are plain functions, as the entry table requires, so they can report only
// through globals. Each case resets both.
F32 gMaxAlpha = 0.0f;
GLEntryTable gSavedEntries;
void countBegin(GLenum mode) {
    gQuads += mode == GL_QUADS ? 1 : 0;
}
void noteVolumeColour(GLfloat, GLfloat, GLfloat, GLfloat alpha) {
    gMaxAlpha = alpha > gMaxAlpha ? alpha : gMaxAlpha;
}
// With glBegin replaced, the real vertex and end calls would run outside a begin and end pair, so
// they are replaced by functions that do nothing.
void ignoreVolumeVertex(GLfloat, GLfloat, GLfloat) {}
void ignoreEnd() {}
void ignoreVolumeTexCoord(GLfloat, GLfloat) {}

} // namespace

TEST_F(VolumeLightTest, TheShaftIsOneFootQuadAndTwoQuadsPerBand) {
    ASSERT_TRUE(openOffscreenGL(201, 100));
    struct Case {
        S32 u, v;
        F32 fade;
        U32 quads;
        F32 maxAlpha;
    };
    // A subdivision of n gives n + 1 bands of two quads in its direction, so 32 by 32 makes 1 + 66
    // + 66 = 133. Both 0 and -1 give no bands. A fade of 0 still draws all the quads, only with
    // alpha 0.
    const Case cases[] = {
        {32, 32, 1.0f, 1 + 2 * 33 + 2 * 33, 1.0f},
        {1, -1, 1.0f, 1 + 2 * 2, 1.0f},
        {-1, 0, 1.0f, 1, 1.0f},
        {4, 4, 0.0f, 1 + 2 * 5 + 2 * 5, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.u) + " x " + std::to_string(c.v));
        mLight->subdivideU = c.u;
        mLight->subdivideV = c.v;
        mLight->fadeAmount = c.fade;
        gQuads = 0;
        gMaxAlpha = 0.0f;
        // The whole table is saved and put back right after drawShaft, before the checks, so that
        // later drawing reaches the real GL again.
        gSavedEntries = gGLEntries;
        gGLEntries.glBegin.activePointer = countBegin;
        gGLEntries.glColor4f.activePointer = noteVolumeColour;
        gGLEntries.glVertex3f.activePointer = ignoreVolumeVertex;
        gGLEntries.glTexCoord2f.activePointer = ignoreVolumeTexCoord;
        gGLEntries.glEnd.activePointer = ignoreEnd;
        mLight->drawShaft();
        gGLEntries = gSavedEntries;
        EXPECT_EQ(gQuads, c.quads);
        EXPECT_EQ(gMaxAlpha, c.maxAlpha);
    }
    // Only the vertex calls were replaced; the state changes in drawShaft went to the real GL and
    // are undone here for the tests that follow.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

TEST_F(VolumeLightTest, TheFootShowsAdditivelyInObjectSpace) {
    ASSERT_TRUE(openOffscreenGL(201, 100));
    glViewport(0, 0, 80, 80);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -100, 100); // looking down -z onto the foot
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Without bands in either direction only the foot quad is left, so the pixels show its colour
    // alone.
    mLight->subdivideU = -1;
    mLight->subdivideV = -1;
    mLight->footColour = ColorF(1, 0, 0, 1);
    mLight->drawShaft();
    U8 pixel[4] = {};
    // The view spans 20 units over 80 pixels, four to a unit, so pixel 40 is the middle of the
    // foot and 40 + 16 lies 4 units to its side.
    glReadPixels(40, 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_GT(pixel[0], 200);
    EXPECT_LT(pixel[1], 30);
    glReadPixels(40 + 16, 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel); // x = 4: past 3
    EXPECT_LT(pixel[0], 30);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}
