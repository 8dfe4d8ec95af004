// fxLight's flare on Mesa: its size by distance, the fade of a hidden flare by the real-time
// clock and fadeAmount, and the editor's icon for a light without a flare, drawn facing
// the camera through the pass's projection.
#include "game/fxLight.h"

#include "dgl/gBitmap.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netObject.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

namespace {

U32 gFlareNowMs = 0;
U32 flareClock() {
    return gFlareNowMs;
}

// A light whose textures and visibility the test sets.
class FlareLight : public fxLight {
public:
    void useTextures() {
        GBitmap* white = new GBitmap(4, 4, false, GBitmap::RGBA);
        for (U32 y = 0; y < 4; ++y) {
            for (U32 x = 0; x < 4; ++x) {
                white->writePixel(x, y, ColorI(255, 255, 255, 255));
            }
        }
        mFlareTexture = TextureHandle("flareTestWhite", white, KindMesh);
        mIconTexture = mFlareTexture;
    }
    void setVisibility(F32 visibility) { mFlareVisibility = visibility; }
    void setIconSize(F32 size) { mIconSize = size; }
};

class FlareTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, 100)); }
    void SetUp() override {
        gFlareNowMs = 5000;
        fxLight::setClock(flareClock);
        mData = new fxLightData;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        mLight = new FlareLight;
        mLight->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mLight->setDataBlock(mData));
        ASSERT_TRUE(mLight->addToSim());
        mLight->setPosition(Point3F(0, 10, 0));
        mLight->updateAnimation();
        mLight->useTextures();
        ASSERT_NE(mLight->flareTexture().glName(), 0u);
        // A camera at the origin looking along +y; the view spans +-1 at distance 1.
        // The whole window, so that the pass's viewport sits the same way up in GL.
        mSetup.viewport[2] = 201;
        mSetup.viewport[3] = 100;
        mSetup.camera = Point3F(0, 0, 0);
        mSetup.worldToCamera = Matrix44F(true);
        mSetup.cameraToWorld = Matrix44F(true);
    }
    void TearDown() override {
        // The held test texture stays bound after its upload; later drawing tests expect
        // none bound, and the depth test off as they left it.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_DEPTH_TEST);
        NetObject::setEditorActive(false);
        mLight->deleteSelf();
        mData->deleteSelf();
        fxLight::setClock(nullptr);
    }
    void draw() {
        glViewport(0, 0, 201, 100);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        SceneRenderPass pass(nullptr, mSetup);
        mLight->renderObject(&pass);
    }
    static bool litAt(S32 x, S32 y) {
        U8 pixel[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0] > 200;
    }

    fxLightData* mData = nullptr;
    FlareLight* mLight = nullptr;
    SceneRenderPass::Setup mSetup;
};

} // namespace

TEST_F(FlareTest, TheHalfSizeRunsFromNearToFarSize) {
    struct Case {
        F32 distance;
        F32 half;
    };
    const Case cases[] = {{5, 3.0f}, {10, 3.0f}, {20, 1.75f}, {30, 0.5f}, {80, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(mLight->flareHalfSize(c.distance), c.half);
    }
    mData->constantSizeOn = true;
    mData->constantSize = 7.0f;
    EXPECT_FLOAT_EQ(mLight->flareHalfSize(20), 7.0f);
}

TEST_F(FlareTest, AHiddenFlareFadesOutOverItsFadeTimeAndFadeAmountScalesIt) {
    mData->flareOn = true;
    mData->fadeTime = 0.1f;
    // Without a connection to the server the flare counts as hidden. The first frame only
    // stamps the clock (its time since the counter's start empties the visibility).
    draw();
    mLight->setVisibility(1.0f);
    gFlareNowMs += 50;
    draw();
    EXPECT_NEAR(mLight->flareVisibility(), 0.5f, 1e-4f);
    gFlareNowMs += 50;
    draw();
    EXPECT_EQ(mLight->flareVisibility(), 0.0f);
    EXPECT_FALSE(litAt(100, 50)); // size 0: nothing drawn

    mLight->setVisibility(0.8f);
    mLight->fadeAmount = 0.5f;
    draw(); // no time passed: only the multiplier acts
    EXPECT_NEAR(mLight->flareVisibility(), 0.4f, 1e-4f);
}

TEST_F(FlareTest, WhileEditingALightWithoutAFlareShowsItsIconFacingTheCamera) {
    mData->flareOn = false;
    NetObject::setEditorActive(true);
    struct Case {
        const char* where;
        S32 x, y;
        bool lit;
    };
    // Icon size 4: half-size 2 at distance 10 spans a fifth of the half view (20 pixels
    // across, 10 up).
    mLight->setIconSize(4.0f);
    draw();
    const Case cases[] = {
        {"centre", 100, 50, true},
        {"inside", 115, 44, true},
        {"outside", 125, 50, false},
        {"corner", 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(litAt(c.x, c.y), c.lit);
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // Switched off, nothing is drawn.
    mLight->setEnable(false);
    draw();
    EXPECT_FALSE(litAt(100, 50));
}
