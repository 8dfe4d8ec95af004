// Dynamic shape shadows laid onto a real receiver in the client container and drawn with
// real OpenGL: when a shadow is drawn, how it fades, its polygons, its mask and the pixels
// it darkens.
#include "lighting/shapeShadow.h"

#include "collision/abstractPolyList.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "lighting/lightingPreferences.h"
#include "lightingTestEnvironment.h"
#include "platform/glEntryTable.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/sceneObject.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace {

constexpr S32 ViewSize = 64;

// Flat ground: a box whose top face at z = 0 spans x, y in -10..10.
class Ground : public SceneObject {
public:
    explicit Ground(U32 typeMask) {
        setObjBox(Box3F({-10.0f, -10.0f, -1.0f}, {10.0f, 10.0f, 0.0f}));
        setTypeMask(typeMask);
        recomputeWorldBox();
    }
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }
};

class ShapeShadowDraw : public testing::Test {
protected:
    void SetUp() override {
        openLightingGLContext();
        ResManager::create(false);
        TextureManager::init();
        setShadowDetail(1.0f);
        gLightingPreferences.kvShadowDetailSize = 0;
        mGround = std::make_unique<Ground>(TerrainObjectType);
        Container::clientContainer().linkObject(mGround.get());
        mShadow = std::make_unique<ShapeShadow>();
        mShadow->radius = 4.0f;
    }

    void TearDown() override {
        mShadow.reset();
        Container::clientContainer().unlinkObject(mGround.get());
        mGround.reset();
        TextureManager::shutdown();
        ResManager::destroy();
    }

    // A shadow from 1 unit above the ground, falling straight down.
    bool prepareOverhead(F32 projectedSize, F32 minSize = 0.0f, F32 fade = 0.0f, U32 now = 0) {
        return mShadow->prepare({0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, 10.0f,
                                {1.0f, 1.0f, 1.0f}, 10.0f, fade, projectedSize, minSize, now);
    }

    // World x, y in -10..10 fill the view; white before the shadow darkens it.
    static void drawScene(const ShapeShadow& shadow, F32 rendererFade) {
        glViewport(0, 0, ViewSize, ViewSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-10.0, 10.0, -10.0, 10.0, -100.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        shadow.draw(rendererFade);
        glFinish();
    }

    // The red byte under world (x, y).
    static U32 pixelAt(F32 x, F32 y) {
        U8 rgba[4];
        const S32 px = S32((x + 10.0f) / 20.0f * ViewSize);
        const S32 py = S32((y + 10.0f) / 20.0f * ViewSize);
        glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0];
    }

    F32 largestExtent() const {
        F32 extent = 0.0f;
        for (const Point3F& p : mShadow->points) {
            extent = std::max(extent, std::max(std::fabs(p.x), std::fabs(p.z)));
        }
        return extent;
    }

    std::unique_ptr<Ground> mGround;
    std::unique_ptr<ShapeShadow> mShadow;
};

TEST_F(ShapeShadowDraw, SizeOnScreenDecidesAndFadesTheShadow) {
    struct Case {
        F32 projected, minSize, fade;
        bool drawn;
        F32 grey; // at the receiver, 1 unit along the light
    } cases[] = {
        {20.0f, 0.0f, 0.0f, true, 0.45f},  // minimum 6 of 20: no fade
        {5.0f, 0.0f, 0.0f, false, 0.0f},   // below the minimum projected size
        {20.0f, 15.0f, 0.0f, true, 0.225f}, // ratio 0.75: half faded
        {20.0f, 15.0f, 0.8f, true, 0.09f},  // a stronger fade given wins
        {20.0f, 19.9f, 0.0f, false, 0.0f},  // fade of 0.99 and more: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.projected << " " << c.minSize << " " << c.fade);
        EXPECT_EQ(prepareOverhead(c.projected, c.minSize, c.fade), c.drawn);
        if (c.drawn) {
            ASSERT_FALSE(mShadow->colours.empty());
            EXPECT_NEAR(mShadow->colours[0].red, c.grey, 1e-4f);
            EXPECT_FLOAT_EQ(mShadow->colours[0].alpha, mShadow->colours[0].red);
        }
    }
}

TEST_F(ShapeShadowDraw, ReceiversAreClippedToTheShadowSquareInLightSpace) {
    ASSERT_TRUE(prepareOverhead(200.0f));
    // Only the top face faces the light; clipped to |x|, |z| <= radius.
    ASSERT_EQ(mShadow->polygons.size(), 1u);
    EXPECT_NEAR(largestExtent(), 4.0f, 1e-4f);
    for (U32 i = 0; i < mShadow->points.size(); ++i) {
        EXPECT_NEAR(mShadow->points[i].y, 1.0f, 1e-4f);
        const Point2F& st = mShadow->texCoords[i];
        EXPECT_TRUE(st.x > -1e-4f && st.x < 1.0001f && st.y > -1e-4f && st.y < 1.0001f);
    }
    EXPECT_EQ(mShadow->size, 256u);
    EXPECT_TRUE(mShadow->renderedThisFrame);
    ASSERT_NE(mShadow->bitmap, nullptr);

    // Objects outside the receiver mask cast nothing onto.
    mShadow.reset();
    Container::clientContainer().unlinkObject(mGround.get());
    mGround = std::make_unique<Ground>(StaticObjectType);
    Container::clientContainer().linkObject(mGround.get());
    mShadow = std::make_unique<ShapeShadow>();
    mShadow->radius = 4.0f;
    EXPECT_FALSE(prepareOverhead(200.0f));
}

TEST_F(ShapeShadowDraw, GenericShadowsUseAFifthSmallerSquareAndNoBitmap) {
    struct Case {
        S32 table;
        F32 projected;
        bool beyondLevel;
    } cases[] = {{6, 200.0f, false}, {5, 20.0f, false}, {0, 200.0f, true}};
    for (const Case& c : cases) {
        gLightingPreferences.kvShadowDetailSize = c.table;
        mShadow->beyondLevel = c.beyondLevel;
        ASSERT_TRUE(prepareOverhead(c.projected, 0.0f)) << c.table;
        EXPECT_NEAR(largestExtent(), 4.0f * ShapeShadow::genericShadowScale, 1e-4f);
        EXPECT_EQ(mShadow->bitmap, nullptr);
        EXPECT_FALSE(mShadow->renderedThisFrame);
    }
}

TEST_F(ShapeShadowDraw, MaskIsRenderedAgainOnlyAfterTheRowInterval) {
    // Projected 30: row 2 of table 0, every 10 ms at 128 texels.
    ASSERT_TRUE(prepareOverhead(30.0f, 0.0f, 0.0f, 1000));
    EXPECT_TRUE(mShadow->renderedThisFrame);
    EXPECT_EQ(mShadow->size, 128u);
    ASSERT_TRUE(prepareOverhead(30.0f, 0.0f, 0.0f, 1010));
    EXPECT_FALSE(mShadow->renderedThisFrame);
    ASSERT_TRUE(prepareOverhead(30.0f, 0.0f, 0.0f, 1011));
    EXPECT_TRUE(mShadow->renderedThisFrame);
    // A new size renders at once; a shape that does not animate keeps its mask.
    ASSERT_TRUE(prepareOverhead(200.0f, 0.0f, 0.0f, 1012));
    EXPECT_TRUE(mShadow->renderedThisFrame);
    mShadow->animationFrozen = true;
    ASSERT_TRUE(prepareOverhead(200.0f, 0.0f, 0.0f, 5000));
    EXPECT_FALSE(mShadow->renderedThisFrame);
}

TEST_F(ShapeShadowDraw, UploadedMaskExpandsAndBlursTheBits) {
    gLightingPreferences.kvShadowDetailSize = 3; // 130 and up: 64 texels with blur
    ASSERT_TRUE(prepareOverhead(200.0f));
    ASSERT_EQ(mShadow->size, 64u);
    mShadow->clearMask();
    ShapeShadow::setMaskBit(10, 10);
    mShadow->uploadMask();
    EXPECT_EQ(*mShadow->bitmap->pixelAddress(10, 10), 0x33u);
    EXPECT_EQ(*mShadow->bitmap->pixelAddress(11, 10), 0x22u);
    EXPECT_EQ(*mShadow->bitmap->pixelAddress(11, 9), 0x11u);
    EXPECT_EQ(*mShadow->bitmap->pixelAddress(12, 10), 0u);

    mShadow->blur = false;
    mShadow->uploadMask();
    EXPECT_EQ(*mShadow->bitmap->pixelAddress(10, 10), 255u);
    EXPECT_EQ(*mShadow->bitmap->pixelAddress(11, 10), 0u);
}

TEST_F(ShapeShadowDraw, MaskTexelsDarkenOnlyTheShadowedReceiver) {
    gLightingPreferences.kvShadowDetailSize = 3;
    ASSERT_TRUE(prepareOverhead(200.0f));
    mShadow->blur = false;
    mShadow->clearMask();
    // Mask columns of the first half: light-space x below 0, world x above 0 here.
    for (U32 y = 0; y < mShadow->size; ++y) {
        for (U32 x = 0; x < mShadow->size / 2; ++x) {
            ShapeShadow::setMaskBit(x, y);
        }
    }
    mShadow->uploadMask();
    drawScene(*mShadow, 1.0f);
    // Grey 0.45 from the mask's 255: 255 x (1 - 0.45).
    EXPECT_NEAR(S32(pixelAt(2.0f, 0.0f)), 140, 2);
    EXPECT_EQ(pixelAt(-2.0f, 0.0f), 255u);
    EXPECT_EQ(pixelAt(6.0f, 0.0f), 255u); // outside the shadow square
}

TEST_F(ShapeShadowDraw, GenericBlobDarkensTheCentreAndAFadingShapeDrawsUniformGrey) {
    gLightingPreferences.kvShadowDetailSize = 6;
    mShadow->radius = 10.0f; // a generic square of 4
    ASSERT_TRUE(prepareOverhead(200.0f));
    drawScene(*mShadow, 1.0f);
    const U32 centre = pixelAt(0.0f, 0.0f);
    EXPECT_LT(centre, 200u);
    EXPECT_GT(centre, 150u);
    EXPECT_GT(pixelAt(2.5f, 2.5f), centre);
    EXPECT_EQ(pixelAt(5.0f, 0.0f), 255u);

    // A shape drawn at fade 0.5 darkens by the blob times 0.5, whatever its colours.
    drawScene(*mShadow, 0.5f);
    const F32 blob = 1.0f - F32(centre) / 255.0f; // 0.45 x blob texel
    EXPECT_NEAR(F32(pixelAt(0.0f, 0.0f)) / 255.0f, 1.0f - blob / 0.45f * 0.5f, 0.02f);
}

} // namespace
