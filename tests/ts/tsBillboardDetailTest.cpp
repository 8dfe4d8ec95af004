// Billboard details: the snapshot texels made from the black and white reads, the image
// chosen for a view, and on Mesa a shape's billboard level built from a red cube, its
// pictures read back and the level drawn facing the camera.
#include "shapeRenderSupport.h"

#include "dgl/gBitmap.h"
#include "dgl/textureHandle.h"
#include "ts/tsBillboardDetail.h"
#include "ts/tsRenderState.h"

#include <cmath>
#include <vector>

using namespace ShapeFiles;

namespace {

constexpr F32 Pi = 3.14159265358979f;

struct Texel {
    U8 black[3];
    U8 white[3];
    U8 expected[4];
};

ColorI texelAt(const GBitmap* bitmap, U32 x, U32 y) {
    const U8* p = bitmap->pixelAddress(x, y);
    return ColorI(p[0], p[1], p[2], p[3]);
}

// A GL modelview (column-major) turning by angle about z, then placing at translation.
void turnedModelview(F32 angle, const Point3F& translation, F32 out[16]) {
    const F32 c = std::cos(angle);
    const F32 s = std::sin(angle);
    const F32 m[16] = {
        c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, translation.x, translation.y, translation.z, 1};
    for (U32 i = 0; i < 16; ++i) {
        out[i] = m[i];
    }
}

// The packed parameters of a billboard level.
S32 packedBillboard(U32 equatorSteps, U32 polarSteps, U32 polarAngleUnits, bool poles, U32 detail,
                    U32 dimension) {
    return S32(equatorSteps | (polarSteps << 7) | (polarAngleUnits << 13) | (detail << 19) |
               (dimension << 23) | (poles ? 0x80000000u : 0u));
}

void resetRenderState() {
    TSRenderState& rs = gTSRenderState;
    rs.alphaFadeOn = false;
    rs.fadeAlpha = 1.0f;
    rs.overrideTextureOn = false;
    rs.scale = nullptr;
    rs.fogOn = false;
    rs.fogAmount = 0.0f;
}

} // namespace

TEST(SnapshotTexels, CoverageAndColourComeFromTheTwoReads) {
    const Texel cases[] = {
        {{255, 0, 0}, {255, 0, 0}, {254, 0, 0, 255}},          // fully covered
        {{64, 64, 64}, {191, 191, 191}, {127, 127, 127, 128}}, // half covered
        {{0, 0, 0}, {255, 255, 255}, {0, 0, 0, 0}},            // nothing drawn
        // Brighter on black than on white (blending noise): held at full, not wrapped.
        {{255, 255, 255}, {0, 0, 0}, {127, 127, 127, 255}},
    };
    for (const Texel& c : cases) {
        SCOPED_TRACE(testing::Message() << S32(c.black[0]) << " over " << S32(c.white[0]));
        GBitmap* result = TSShapeInstance::combineSnapshot(c.black, c.white, 1, 1, 1, false);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->internalFormat, GBitmap::RGBA);
        const ColorI texel = texelAt(result, 0, 0);
        EXPECT_EQ(texel, ColorI(c.expected[0], c.expected[1], c.expected[2], c.expected[3]));
        delete result;
    }
}

TEST(SnapshotTexels, OversampledBlocksAverageTheirCoveredSamples) {
    // Two texels of 2 x 2 samples each, the reads four samples wide: the left block has two
    // red samples and two uncovered ones, the right block nothing at all.
    const U8 red[3] = {255, 0, 0};
    const U8 none[3] = {0, 0, 0};
    const U8 full[3] = {255, 255, 255};
    std::vector<U8> black;
    std::vector<U8> white;
    const bool covered[2][4] = {{true, false, false, false}, {true, false, false, false}};
    for (U32 row = 0; row < 2; ++row) {
        for (U32 column = 0; column < 4; ++column) {
            const bool hit = covered[row][column];
            black.insert(black.end(), hit ? red : none, (hit ? red : none) + 3);
            white.insert(white.end(), hit ? red : full, (hit ? red : full) + 3);
        }
    }
    GBitmap* result = TSShapeInstance::combineSnapshot(black.data(), white.data(), 2, 1, 2, false);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(texelAt(result, 0, 0), ColorI(254, 0, 0, 255));
    EXPECT_EQ(texelAt(result, 1, 0), ColorI(0, 0, 0, 0));
    delete result;
}

class BillboardTest : public ShapeRenderTest {
protected:
    void SetUp() override {
        ShapeRenderTest::SetUp();
        resetRenderState();
        writePicture("red.png", ColorI(255, 0, 0));
    }
    void TearDown() override {
        resetRenderState();
        TSShapeInstance::renderOpaqueOnly = false;
        ShapeRenderTest::TearDown();
    }

    // The red cube with a billboard level of those parameters after its two details.
    TSShapeInstance* cubeWithBillboard(S32 packed) {
        ShapeDescription shape = cubeShape();
        shape.details.push_back(detail(shape.details[0].nameIndex, -1, packed, 8.0f));
        shape.materials = {{"red.png"}};
        return instanceOf(shape, true);
    }
};

TEST_F(BillboardTest, TheViewPicksTheImageAroundTheRingAndThePoles) {
    TSShapeInstance* instance = cubeWithBillboard(packedBillboard(4, 0, 0, false, 0, 8));
    ASSERT_NE(instance, nullptr);
    TSBillboardDetail ring(instance, 8, 0, 0.0f, false, 0, 8);
    ASSERT_EQ(ring.imageCount(), 8u);
    struct Turn {
        F32 angle;
        S32 image;
    };
    // The 0.999 keeps a view from straight behind within the ring.
    const Turn turns[] = {{0.0f, 3}, {Pi * 0.5f, 5}, {-Pi * 0.5f, 1}, {3.14f, 7}, {-3.14f, 0}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.angle);
        F32 m[16];
        turnedModelview(t.angle, Point3F(0, 5, 0), m);
        ring.chooseImage(m);
        EXPECT_EQ(ring.chosenImage, t.image);
    }

    // Poles 0.3927 (16 units of pi / 128) from the vertical axis: above, below, and beside.
    TSBillboardDetail poles(instance, 4, 0, 16 * 0.024543693f, true, 0, 8);
    ASSERT_EQ(poles.imageCount(), 6u);
    const struct {
        Point3F translation;
        S32 image;
    } views[] = {{Point3F(0, 0, 5), 4}, {Point3F(0, 0, -5), 5}, {Point3F(0, 5, 0), 1}};
    for (const auto& v : views) {
        SCOPED_TRACE(v.translation.z);
        F32 m[16];
        turnedModelview(0.0f, v.translation, m);
        poles.chooseImage(m);
        EXPECT_EQ(poles.chosenImage, v.image);
    }
}

TEST_F(BillboardTest, TheLevelIsSnapshottedAndDrawnFacingTheCamera) {
    TSShapeInstance* instance = cubeWithBillboard(packedBillboard(4, 0, 0, false, 0, 16));
    ASSERT_NE(instance, nullptr);
    const TSShape* shape = instance->getShape();
    ASSERT_EQ(shape->billboardDetails.size(), 3u);
    EXPECT_EQ(shape->billboardDetails[0], nullptr);
    EXPECT_EQ(shape->billboardDetails[1], nullptr);
    const TSBillboardDetail* billboard = shape->billboardDetails[2];
    ASSERT_NE(billboard, nullptr);
    ASSERT_EQ(billboard->imageCount(), 4u);
    for (U32 i = 0; i < billboard->imageCount(); ++i) {
        SCOPED_TRACE(i);
        const GBitmap* picture = billboard->bitmaps[i];
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(billboard->textures[i], nullptr);
        EXPECT_EQ(picture->width, 16u);
        EXPECT_GT(picture->numMipLevels, 1u);
        // The cube fills the middle; the corners, beyond its faces, stay clear.
        EXPECT_TRUE(nearColor(texelAt(picture, 8, 8), ColorI(254, 0, 0, 255)));
        EXPECT_EQ(texelAt(picture, 0, 0).alpha, 0);
    }
    // A second instance finds the level built.
    TSShapeInstance again(const_cast<TSShape*>(shape), true);
    EXPECT_EQ(shape->billboardDetails[2], billboard);

    beginFrame(ColorI(0, 0, 255));
    instance->renderDetail(2, 1.0f, nullptr);
    EXPECT_TRUE(nearColor(centre(), ColorI(254, 0, 0)));
    TSShapeInstance::renderOpaqueOnly = true;
    beginFrame(ColorI(0, 0, 255));
    instance->renderDetail(2, 1.0f, nullptr);
    EXPECT_TRUE(nearColor(centre(), ColorI(0, 0, 255)));
}
