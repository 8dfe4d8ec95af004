// QuadRenderer: the colour's script forms, the ray test, the two measures, the update
// through a real bit stream, and the square drawn on Mesa and read back.
#include "game/av/quadRenderer.h"

#include "screenDrawSupport.h"

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "support/capturedLog.h"
#include "support/windowPixels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr F32 Pi = 3.14159265f;

// Each case is run through the script interpreter, so the count and form of the arguments are read
// as a script's call would be.
TEST(QuadRendererScript, SetColourTakesOneTextThreeOrFourNumbers) {
    struct Case {
        const char* arguments;
        ColorF colour;
        bool error;
    };
    // Within a single text, missing numbers are filled in: "1 0.5" gives blue 0 and alpha 1. Two
    // separate arguments are refused instead, and the colour then becomes opaque black rather than
    // keeping the previous case's value.
    const Case cases[] = {
        {"\"1 0 0\"", ColorF(1.0f, 0.0f, 0.0f, 1.0f), false},
        {"\"1 0.5\"", ColorF(1.0f, 0.5f, 0.0f, 1.0f), false},
        {"\"0.25 0.5 0.75 0.5\"", ColorF(0.25f, 0.5f, 0.75f, 0.5f), false},
        {"1, 0, 0.5", ColorF(1.0f, 0.0f, 0.5f, 1.0f), false},
        {"1, 0, 0.5, 0.25", ColorF(1.0f, 0.0f, 0.5f, 0.25f), false},
        {"1, 0.5", ColorF(0.0f, 0.0f, 0.0f, 1.0f), true},
    };
    QuadRenderer* quad = new QuadRenderer;
    ASSERT_TRUE(quad->addToSim());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        CapturedLog log;
        // The quad is shared by the cases, so its dirty bits are cleared first; PictureMask can
        // then be set by this call alone. The refused call is expected to set it too.
        quad->clearDirtyBits(0xFFFFFFFFu);
        Con::evaluateFormatted("%u.setColour(%s);", quad->getId(), c.arguments);
        const ColorF& colour = quad->colour();
        EXPECT_FLOAT_EQ(colour.red, c.colour.red);
        EXPECT_FLOAT_EQ(colour.green, c.colour.green);
        EXPECT_FLOAT_EQ(colour.blue, c.colour.blue);
        EXPECT_FLOAT_EQ(colour.alpha, c.colour.alpha);
        EXPECT_EQ(log.containing("QuadRenderer::setColour() - invalid params.").size(),
                  c.error ? 1u : 0u);
        EXPECT_TRUE(quad->dirtyMask() & QuadRenderer::PictureMask);
    }
    quad->deleteSelf();
}

TEST(QuadRendererGeometry, RaysHitTheSquareFromEitherSideOnly) {
    struct Case {
        Point3F start, end;
        bool hit;
        F32 t;
    };
    // The square lies in the plane y = 0 and reaches 0.5 from its centre along x and z, so 0.4
    // hits and 0.6 misses. t is the fraction of the ray travelled: from y = 1 to -1 the plane is
    // at 1/2, from y = -1 to 3 at 1/4.
    const Case cases[] = {
        {Point3F(0, 1, 0), Point3F(0, -1, 0), true, 0.5f},
        {Point3F(0.4f, -1, -0.4f), Point3F(0.4f, 3, -0.4f), true, 0.25f},
        {Point3F(0.6f, 1, 0), Point3F(0.6f, -1, 0), false, 0},  // beside the square
        {Point3F(2, 0, 0), Point3F(3, 0, 0), false, 0},         // in its plane, outside
        {Point3F(0, 2, 0), Point3F(0, 1, 0), false, 0},         // ends before it
    };
    QuadRenderer quad;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start.x << " " << c.start.y << " " << c.start.z);
        RayHitInfo info;
        EXPECT_EQ(quad.testRay(c.start, c.end, &info), c.hit);
        if (c.hit) {
            EXPECT_FLOAT_EQ(info.t, c.t);
            EXPECT_EQ(info.object, &quad);
            // The first ray travels towards -y and the second towards +y, yet both expect +y: the
            // normal belongs to the square and does not turn towards the ray's start.
            EXPECT_FLOAT_EQ(info.normal.y, 1.0f);
            EXPECT_FLOAT_EQ(info.point.y, 0.0f);
        }
    }
}

TEST(QuadRendererGeometry, ViewAngleAndScreenCoverage) {
    QuadRenderer quad;
    Matrix44F camera;
    // Column 1 of the camera is its forward axis, +y for the identity. Looking along the square's
    // normal gives Pi, looking against it 0, and looking across it half of Pi.
    EXPECT_NEAR(quad.viewAngleFactor(camera), Pi, 1e-5f);
    camera.setColumn(1, Point3F(0, -1, 0));
    EXPECT_NEAR(quad.viewAngleFactor(camera), 0.0f, 1e-5f);
    camera.setColumn(1, Point3F(1, 0, 0));
    EXPECT_NEAR(quad.viewAngleFactor(camera), Pi * 0.5f, 1e-5f);

    // The projection takes the camera's forward axis (y) as depth and its up axis (z) as
    // the screen's y.
    Matrix44F projection;
    projection.setColumn(1, Point3F(0, 0, 1));
    projection.setColumn(2, Point3F(0, 1, 0));
    struct Case {
        F32 distance;
        F32 side;
        F32 coverage;
    };
    // Coverage is a share of the screen's area, at most 1: 0.0625 is a quarter of the width times
    // a quarter of the height.
    const Case cases[] = {
        {1.0f, 4.0f, 1.0f},     // larger than the screen
        {2.0f, 1.0f, 0.0625f},  // half the screen's width and height
        {-1.0f, 1.0f, 1.0f},    // behind the camera: the corners clamp to the edges
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        QuadRenderer placed;
        Matrix44F transform;
        transform.setColumn(3, Point3F(0, c.distance, 0));
        placed.setTransform(transform);
        // The square has no extent along y, so the scale that sets its size is that of x and z.
        placed.setScale(Point3F(c.side, 1.0f, c.side));
        EXPECT_NEAR(placed.screenCoverage(Matrix44F(), projection), c.coverage, 1e-5f);
    }
}

TEST(QuadRendererUpdate, TheServersPictureColourAndPlaceReachTheGhost) {
    QuadRenderer server;
    Matrix44F transform;
    transform.setColumn(3, Point3F(1, 2, 3));
    server.setTransform(transform);
    server.setScale(Point3F(2, 1, 3));
    server.setTextureFile("screens/none");
    server.setColour(ColorF(1.0f, 0.0f, 0.5f, 1.0f));
    // Comparing with 0xC instead of testing for non-zero demands that both bits are set, not just
    // one of them.
    EXPECT_EQ(server.dirtyMask() & 0xC, 0xCu);
    EXPECT_TRUE(server.texExtentU() == 1.0f); // the server loads nothing

    U8 buffer[512] = {};
    BitStream out(buffer, sizeof(buffer));
    // The full mask makes the server write its whole state, as for a ghost that has received
    // nothing yet.
    server.packUpdate(nullptr, 0xFFFFFFFFu, &out);
    QuadRenderer ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    BitStream in(buffer, sizeof(buffer));
    ghost.unpackUpdate(nullptr, &in);
    ASSERT_FALSE(in.hasError());
    EXPECT_STREQ(ghost.textureFileName(), "screens/none");
    // The tolerance is one step of an 8-bit channel: 0.5 times 255 is 127.5, so either neighbour,
    // 127 or 128, is accepted. Position and scale are compared exactly.
    EXPECT_NEAR(ghost.colour().blue, 0.5f, 1.0f / 255.0f);
    EXPECT_EQ(ghost.getPosition(), Point3F(1, 2, 3));
    EXPECT_EQ(ghost.getScale(), Point3F(2, 1, 3));

    // A cut update changes nothing.
    QuadRenderer cut;
    cut.setNetFlags(NetObject::IsGhost);
    // The same bytes as before, but the stream ends after 6 of them, too few for the whole update.
    // The ghost must still show the empty name and the scale of 1 it was built with, not a mixture
    // of old and new.
    BitStream shortIn(buffer, 6);
    cut.unpackUpdate(nullptr, &shortIn);
    EXPECT_STREQ(cut.textureFileName(), "");
    EXPECT_EQ(cut.getScale(), Point3F(1, 1, 1));
}

class QuadRendererDraw : public ScreenDrawTest {};

TEST_F(QuadRendererDraw, ThePictureIsMirroredInUAndModulatedByTheColour) {
    QuadRenderer quad;
    quad.setNetFlags(NetObject::IsGhost);
    quad.setTextureFile(FourColours);
    quad.setColour(ColorF(1.0f, 0.5f, 1.0f, 1.0f));
    beginDraw();
    quad.drawQuad();
    const WindowPixels pixels;
    // A quarter and three quarters of the side are the centres of the four quadrants, well away
    // from the edges where neighbouring colours could blend.
    const S32 low = WindowSide / 4;
    const S32 high = WindowSide * 3 / 4;
    // The mirroring puts the picture's right half at low x. The quad's green of 0.5 halves just
    // that channel: green drops from 255 to 128 and white to (255, 128, 255), while red and blue
    // have no green to lose.
    EXPECT_PRED2(near, pixels.at(low, low), ColorI(0, 128, 0, 255));    // top right: green
    EXPECT_PRED2(near, pixels.at(high, low), ColorI(255, 0, 0, 255));   // top left: red
    EXPECT_PRED2(near, pixels.at(low, high), ColorI(255, 128, 255, 255)); // white
    EXPECT_PRED2(near, pixels.at(high, high), ColorI(0, 0, 255, 255));  // blue
}

TEST_F(QuadRendererDraw, WithoutAPictureTheSquareIsFlatInItsColour) {
    QuadRenderer quad;
    quad.setNetFlags(NetObject::IsGhost);
    quad.setColour(ColorF(0.0f, 1.0f, 1.0f, 1.0f));
    quad.setScale(Point3F(0.5f, 1.0f, 0.5f));
    beginDraw();
    quad.drawQuad();
    const WindowPixels pixels;
    // At a scale of 0.5 the square fills the middle half of the window each way, so the centre has
    // its colour and a pixel near the corner stays black.
    EXPECT_PRED2(near, pixels.at(WindowSide / 2, WindowSide / 2), ColorI(0, 255, 255, 255));
    EXPECT_PRED2(near, pixels.at(2, 2), ColorI(0, 0, 0, 255));
    const RectI inner(WindowSide / 4, WindowSide / 4, WindowSide / 2, WindowSide / 2);
    // The inner rectangle has sides of WindowSide / 2, hence WindowSide * WindowSide / 4 pixels.
    // Requiring that full count means that not one pixel inside the square may differ.
    EXPECT_EQ(pixels.countOf(ColorI(0, 255, 255, 255), inner), U32(WindowSide * WindowSide / 4));
}

} // namespace
