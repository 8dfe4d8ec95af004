// Sky drawing under Mesa: frames read back from a camera at the sky's centre with
// solid-colour faces, and the recorded vertex order of faces, fog bands and clipped clouds.
#include "console/consoleVariables.h"
#include "core/fileStream.h"
#include "dgl/viewGL.h"
#include "support/cameraLooking.h"
#include "platform/glEntryTable.h"
#include "terrain/sky.h"
#include "terrainRenderSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// Face names and colours: four sides, top, bottom.
const char* const FaceNames[6] = {"south", "east", "north", "west", "top", "bottom"};
// Indexed in step with FaceNames, so a test picks its face by number: 2 is what the camera sees
// looking along +y, 1 along +x and 4 straight up.
const ColorI FaceColors[6] = {ColorI(200, 0, 0),   ColorI(0, 200, 0),   ColorI(200, 200, 0),
                              ColorI(0, 200, 200), ColorI(200, 0, 200), ColorI(90, 90, 90)};
const ColorI FogColor(0, 0, 255);
const ColorI Black(0, 0, 0);

// Each test makes one sky with makeSky, draws it with drawSky and reads pixels back. The fixture
// owns the sky through mSky, and a second makeSky in the same test would drop the pointer to the
// first.
class SkyRenderTest : public TerrainRenderTest {
protected:
    void TearDown() override {
        if (mSky) {
            mSky->deleteSelf();
            mSky = nullptr;
        }
        // The preference is a console variable that outlives the test, and one test turns it off;
        // without this line the sky would stay off for later tests in the process.
        Con::setVariableBool("pref::SkyOn", true);
        TerrainRenderTest::TearDown();
    }

    // A client sky whose faces have the colours (black without), with a white cloud
    // layer when asked.
    Sky* makeSky(const std::map<std::string, std::string>& fields, bool blackFaces = false,
                 bool cloud = false) {
        std::string list;
        for (U32 face = 0; face < 6; ++face) {
            writePicture(FaceNames[face], blackFaces ? Black : FaceColors[face]);
            list += std::string(FaceNames[face]) + "\n";
        }
        // Fills the seventh entry, between the six faces and the clouds, so that a cloud name
        // lands in the eighth and counts as the first cloud layer.
        list += "unused\n";
        if (cloud) {
            writePicture("cloud", ColorI(255, 255, 255));
            list += "cloud\n";
        }
        FileStream stream;
        EXPECT_TRUE(ResManager::get()->createFileForWrite(stream, "terrains/sky.dml", File::Write));
        stream.writeBytes(U32(list.size()), list.data());
        stream.close();
        mSky = new Sky;
        mSky->setNetFlags(NetObject::IsGhost);
        mSky->assignFieldByName("materialList", "terrains/sky.dml");
        mSky->assignFieldByName("visibleDistance", "500");
        mSky->assignFieldByName("fogColor", "0 0 1 1");
        for (const auto& field : fields) {
            mSky->assignFieldByName(field.first.c_str(), field.second.c_str());
        }
        // A sky that was not added still belongs to the caller, so it is deleted directly; the
        // null result fails the test's first assertion and makes TearDown skip it.
        if (!mSky->addToSim()) {
            delete mSky;
            mSky = nullptr;
        }
        return mSky;
    }

    // One frame of the sky from a camera at the point looking along forward.
    void drawSky(const Point3F& camera, const Point3F& forward) {
        ViewGL::setViewportRect(RectI(0, 0, Width, Height));
        glMatrixMode(GL_MODELVIEW);
        Matrix44F worldToCamera = cameraLooking(camera, forward);
        worldToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(worldToCamera);

        SceneRenderPass::Setup setup;
        // With the near plane at 1 the view reaches a slope of 0.75 up and down, about 36.9
        // degrees. rowAt divides by the same 0.75, so the two have to change together.
        setup.frustum[0] = -1;
        setup.frustum[1] = 1;
        setup.frustum[2] = -0.75;
        setup.frustum[3] = 0.75;
        setup.nearPlane = mNearPlane;
        setup.farPlane = 10000;
        setup.viewport[2] = Width;
        setup.viewport[3] = Height;
        setup.camera = camera;
        mPass = std::make_unique<SceneRenderPass>(nullptr, setup);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        // Magenta is neither the fog colour nor a face colour, so a pixel the sky leaves unpainted
        // can't pass for either.
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        mSky->renderObject(mPass.get());
        glFinish();
    }

    // The row of the frame centre's column at an elevation in degrees.
    static S32 rowAt(F32 degrees) {
        // Row 0 is the top of the frame. At 30 degrees the tangent is 0.577 and ndc 0.770, so the
        // row lies 0.115 of the height from the top. This holds for a level camera with a near
        // plane of 1; past 36.9 degrees the row leaves the frame.
        const F32 ndc = std::tan(degrees * 3.14159265f / 180.0f) / 0.75f;
        return S32(Height / 2 - ndc * Height / 2);
    }

    static S32 brightness(const ColorI& c) { return S32(c.red) + c.green + c.blue; }

    Sky* mSky = nullptr;
    F64 mNearPlane = 1;
};

TEST_F(SkyRenderTest, CameraLevelFaceAboveBandAtTheHorizonSkirtBelow) {
    ASSERT_NE(makeSky({}), nullptr);
    drawSky(Point3F(0, 0, 0), Point3F(0, 1, 0));
    const S32 column = Width / 2;
    EXPECT_TRUE(nearColor(pixel(column, rowAt(30)), FaceColors[2])) << rowAt(30);
    // The band runs from the fog colour at the horizon to clear at 60 (12.3 degrees at
    // the box's side).
    EXPECT_TRUE(nearColor(pixel(column, rowAt(0.5f)), FogColor, 24));
    // At 6 degrees the ray meets the box side about 29 units up, halfway through the band, so fog
    // and face are mixed and neither pure colour may match.
    const ColorI middle = pixel(column, rowAt(6.0f));
    EXPECT_FALSE(nearColor(middle, FogColor, 24));
    EXPECT_FALSE(nearColor(middle, FaceColors[2], 24));
    EXPECT_TRUE(nearColor(pixel(column, rowAt(14.0f)), FaceColors[2]));
    // Below the horizon: the skirts and the clear, all in the fog colour.
    EXPECT_TRUE(nearColor(pixel(column, rowAt(-10.0f)), FogColor));
    EXPECT_TRUE(nearColor(pixel(10, Height - 5), FogColor));

    drawSky(Point3F(0, 0, 0), Point3F(0, 0, 1));
    EXPECT_TRUE(nearColor(pixel(Width / 2, Height / 2), FaceColors[4]));
    drawSky(Point3F(0, 0, 0), Point3F(1, 0, 0));
    EXPECT_TRUE(nearColor(pixel(column, rowAt(30)), FaceColors[1]));
}

// The camera at height 0 sits in a volume that lets it see 10 units and reaches 1000 above it, so
// faces and top are hidden. A level and an upward view are read, and the assertion stops at the
// first wrong pixel.
TEST_F(SkyRenderTest, DeepInFogOnlyTheFogColour) {
    ASSERT_NE(makeSky({{"fogVolume1", "10 -100 1000"}}), nullptr);
    for (const Point3F& forward : {Point3F(0, 1, 0), Point3F(0, 0, 1)}) {
        drawSky(Point3F(0, 0, 0), forward);
        for (const ColorI& c : frame()) {
            ASSERT_TRUE(nearColor(c, FogColor, 2))
                << S32(c.red) << " " << S32(c.green) << " " << S32(c.blue);
        }
    }
}

// The box corner is 0.95 * 0.5 / sqrt(3) = 0.274, so its side of 0.548 truncates to 0 whole units,
// the number the texture cut in FacesRingsAndSkirtsInOrder divides by. With the near plane left at
// 1, faces would be clipped away and the test would pass even if they were drawn.
TEST_F(SkyRenderTest, SkyLessThanAUnitAcrossDrawsOnlyItsClear) {
    ASSERT_NE(makeSky({{"visibleDistance", "0.5"}}), nullptr);
    // Near enough to see a box 0.27 from the camera.
    mNearPlane = 0.01;
    drawSky(Point3F(0, 0, 0), Point3F(0, 1, 0));
    for (const ColorI& c : frame()) {
        ASSERT_TRUE(nearColor(c, FogColor, 2));
    }
}

TEST_F(SkyRenderTest, NoBandsKeepsTheSideFacesWhole) {
    ASSERT_NE(makeSky({{"noRenderBans", "1"}}), nullptr);
    drawSky(Point3F(0, 0, 0), Point3F(0, 1, 0));
    const S32 column = Width / 2;
    for (F32 degrees : {30.0f, 3.0f, 0.5f, -10.0f, -30.0f}) {
        EXPECT_TRUE(nearColor(pixel(column, rowAt(degrees)), FaceColors[2])) << degrees;
    }
}

TEST_F(SkyRenderTest, SkyOffDrawsTheFacesInTheSolidColour) {
    ASSERT_NE(makeSky({{"SkySolidColor", "1 0.5 0 0"}}), nullptr);
    // Set after the sky was added, so the drawing itself has to follow the preference; TearDown
    // turns it back on.
    Con::setVariableBool("pref::SkyOn", false);
    drawSky(Point3F(0, 0, 0), Point3F(0, 1, 0));
    EXPECT_TRUE(nearColor(pixel(Width / 2, rowAt(30)), ColorI(255, 127, 0)));
    drawSky(Point3F(0, 0, 0), Point3F(0, 0, 1));
    EXPECT_TRUE(nearColor(pixel(Width / 2, Height / 2), ColorI(255, 127, 0)));
}

TEST_F(SkyRenderTest, WhiteCloudIsBrighterOverheadThanAtItsClip) {
    // Black faces and black fog leave the cloud as the only source of light, so brightness
    // measures the cloud alone.
    ASSERT_NE(
        makeSky({{"noRenderBans", "1"}, {"fogColor", "0 0 0 1"}, {"cloudHeightPer", "0.2 0.2 0.2"}},
                true, true),
        nullptr);
    ASSERT_EQ(mSky->cloudLayerCount(), 1u);
    drawSky(Point3F(0, 0, 0), Point3F(0, 0, 1));
    const S32 overhead = brightness(pixel(Width / 2, Height / 2));
    EXPECT_GT(overhead, 3 * 240);
    drawSky(Point3F(0, 0, 0), Point3F(0, 1, 0));
    const S32 low = brightness(pixel(Width / 2, rowAt(3.0f)));
    EXPECT_LT(low, overhead - 150);
    // Nothing of the cloud shows below its clip at the horizon.
    EXPECT_EQ(brightness(pixel(Width / 2, rowAt(-5.0f))), 0);
}

// ---- Recorded drawing ---------------------------------------------------------------------

struct Primitive {
    GLenum mode;
    std::vector<Point3F> points;
    std::vector<Point2F> coordinates;
};
// Global because the GL entries are plain function pointers with no room for a context argument.
// It holds one primitive per glBegin, in call order.
std::vector<Primitive> gPrimitives;

void recordBegin(GLenum mode) {
    gPrimitives.push_back({mode, {}, {}});
}
void recordEnd() {}
void recordVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    gPrimitives.back().points.push_back(Point3F(x, y, z));
}
void recordTexCoord2f(GLfloat s, GLfloat t) {
    gPrimitives.back().coordinates.push_back(Point2F(s, t));
}

class SkyRecordedTest : public SkyRenderTest {
protected:
    // Swaps four GL entries for the recorders during one level drawSky from the centre; other GL
    // calls are left as they are. The whole table is put back before the assertions, because a
    // failing ASSERT returns at once and would leave the recorders in place.
    void record() {
        const GLEntryTable saved = gGLEntries;
        gPrimitives.clear();
        gGLEntries.glBegin.activePointer = recordBegin;
        gGLEntries.glEnd.activePointer = recordEnd;
        gGLEntries.glVertex3f.activePointer = recordVertex3f;
        gGLEntries.glTexCoord2f.activePointer = recordTexCoord2f;
        drawSky(Point3F(0, 0, 0), Point3F(0, 1, 0));
        gGLEntries = saved;
        // The clear comes first.
        ASSERT_FALSE(gPrimitives.empty());
        EXPECT_EQ(gPrimitives.front().mode, GL_TRIANGLE_FAN);
        EXPECT_EQ(gPrimitives.front().points.size(), 4u);
        gPrimitives.erase(gPrimitives.begin());
    }
};

void expectPoint(const Point3F& actual, const Point3F& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-2f);
    EXPECT_NEAR(actual.y, expected.y, 1e-2f);
    EXPECT_NEAR(actual.z, expected.z, 1e-2f);
}

TEST_F(SkyRecordedTest, FacesRingsAndSkirtsInOrder) {
    ASSERT_NE(makeSky({}), nullptr);
    record();
    const F32 m = mSky->boxCorner();
    // Four clipped sides and the top, then the band strip, the cap and four skirts.
    ASSERT_EQ(gPrimitives.size(), 11u);
    for (U32 face = 0; face < 5; ++face) {
        EXPECT_EQ(gPrimitives[face].mode, GL_QUADS);
        ASSERT_EQ(gPrimitives[face].points.size(), 4u);
    }
    // The texture coordinates run from 1/128 to 127/128, so they stay half of a sixty-fourth
    // inside each edge.
    const F32 lo = 0.5f / 64;
    const F32 hi = 0.5f / 64 + 63.0f / 64;
    // Side 0 cut at the camera's height; its texture is cut, not squeezed.
    const Point3F side[4] = {{-m, -m, m}, {m, -m, m}, {m, -m, 0}, {-m, -m, 0}};
    // m is 274.24, so the side of 548.48 is cut to 548 and this gives 0.50044 rather than an even
    // half; the 1e-5 tolerance below tells the two apart.
    const F32 cut = m / F32(S32(2 * m));
    const Point2F sideCoordinates[4] = {{lo, lo}, {hi, lo}, {hi, cut}, {lo, cut}};
    const Point3F top[4] = {{-m, m, m}, {m, m, m}, {m, -m, m}, {-m, -m, m}};
    const Point2F topCoordinates[4] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, hi}};
    for (U32 k = 0; k < 4; ++k) {
        expectPoint(gPrimitives[0].points[k], side[k]);
        EXPECT_NEAR(gPrimitives[0].coordinates[k].x, sideCoordinates[k].x, 1e-5f);
        EXPECT_NEAR(gPrimitives[0].coordinates[k].y, sideCoordinates[k].y, 1e-5f);
        expectPoint(gPrimitives[4].points[k], top[k]);
        EXPECT_NEAR(gPrimitives[4].coordinates[k].x, topCoordinates[k].x, 1e-5f);
        EXPECT_NEAR(gPrimitives[4].coordinates[k].y, topCoordinates[k].y, 1e-5f);
    }
    EXPECT_EQ(gPrimitives[5].mode, GL_TRIANGLE_STRIP);
    // Two rings of 17 points taken in turn, low then high. The 17th repeats the first, which
    // closes the ring, so points 0 and 32 agree.
    ASSERT_EQ(gPrimitives[5].points.size(), 34u);
    // The ring shrinks with height as on a sphere of radius m: 60 of 274.24 gives a factor of
    // 0.9758 and a radius of 267.6.
    const F32 r60 = std::sqrt(1 - (60 / m) * (60 / m)) * m;
    expectPoint(gPrimitives[5].points[0], Point3F(-m, 0, 0));
    expectPoint(gPrimitives[5].points[1], Point3F(-r60, 0, 60));
    expectPoint(gPrimitives[5].points[32], Point3F(-m, 0, 0));
    EXPECT_EQ(gPrimitives[6].mode, GL_TRIANGLE_FAN);
    ASSERT_EQ(gPrimitives[6].points.size(), 18u);
    expectPoint(gPrimitives[6].points[0], Point3F(0, 0, m));
    expectPoint(gPrimitives[6].points[1], Point3F(-r60, 0, 60));
    // Vertices are recorded as passed, before any matrix acts on them, so the four skirts show the
    // same quarter.
    for (U32 skirt = 7; skirt < 11; ++skirt) {
        EXPECT_EQ(gPrimitives[skirt].mode, GL_TRIANGLE_FAN);
        ASSERT_EQ(gPrimitives[skirt].points.size(), 8u);
        expectPoint(gPrimitives[skirt].points[0], Point3F(-m, m, -1));
        expectPoint(gPrimitives[skirt].points[7], Point3F(0, m, -1));
    }
}

TEST_F(SkyRecordedTest, CloudQuadsClippedAtTheHorizon) {
    ASSERT_NE(makeSky({{"noRenderBans", "1"}, {"cloudHeightPer", "0.2 0.2 0.2"}}, false, true),
              nullptr);
    record();
    // Five faces, then the 16 cloud quads as fans; the corner quads lose their corner below
    // the horizon (at -0.05 R) to two crossings.
    ASSERT_EQ(gPrimitives.size(), 21u);
    const U32 corners[4] = {0, 3, 12, 15};
    for (U32 quad = 0; quad < 16; ++quad) {
        const Primitive& fan = gPrimitives[5 + quad];
        EXPECT_EQ(fan.mode, GL_TRIANGLE_FAN);
        const bool corner =
            std::find(std::begin(corners), std::end(corners), quad) != std::end(corners);
        // A cut corner trades one vertex for two: 4 - 1 + 2 = 5.
        EXPECT_EQ(fan.points.size(), corner ? 5u : 4u) << quad;
        for (const Point3F& p : fan.points) {
            EXPECT_GE(p.z, -0.005f);
        }
    }
    // The first quad's corners in order a, a + 5, a + 6, a + 1 from the top-left one.
    const F32 r = mSky->skyRadius();
    // Quad 1, because quad 0 is a corner and comes out clipped. With a radius of 475 its heights
    // are 23.75 and 71.25.
    const Primitive& second = gPrimitives[6];
    expectPoint(second.points[0], Point3F(-r / 2, r, 0.05f * r));
    expectPoint(second.points[1], Point3F(-r / 2, r / 2, 0.15f * r));
    expectPoint(second.points[2], Point3F(0, r / 2, 0.15f * r));
    expectPoint(second.points[3], Point3F(0, r, 0.05f * r));
}

} // namespace
