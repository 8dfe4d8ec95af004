// A shape object's ghost drawn by the client scene graph under Mesa: the red cube fills the
// middle of the view and the frame key says it was drawn; hidden it leaves the scene; a
// skin given by script in another letter case than its base material shows its texture; the
// images it queues by cloak, fade, damage, fog and the translucent-pass flag; the guard
// against shapes with too many visible meshes and its two log lines.
#include "game/shapeBase.h"

#include "../interior/interiorTestPictures.h"
#include "console/consoleCall.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "shapeBaseTestSupport.h"
#include "squareViewSupport.h"
#include "support/capturedLog.h"
#include "support/offscreenGL.h"
#include "ts/tsRenderState.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr S32 RenderViewSize = 32;
const ColorI ClearColour(255, 0, 255);

// What one drawShape call saw of the shape system's switches.
struct Draw {
    bool translucent;
    bool opaqueOnly;
    bool translucentOnly;
    F32 objectAlpha;
    F32 instanceAlpha;
};

// A ghost that records its draws; the test sets the visual state the ghost updates carry.
class DrawnShape : public ShapeBase {
public:
    void drawShape(SceneRenderPass* pass, SceneRenderImage* image) override {
        const bool opaqueOnly = TSShapeInstance::renderOpaqueOnly;
        const bool translucentOnly = TSShapeInstance::renderTranslucentOnly;
        const F32 objectAlpha = TSRenderState::objectAlpha;
        ShapeBase::drawShape(pass, image);
        draws.push_back({image->isTranslucent, opaqueOnly, translucentOnly, objectAlpha,
                         gTSRenderState.fadeAlpha});
    }
    void setVisuals(F32 cloak, F32 fade, bool passTranslucent, DamageState state) {
        mCloakLevel = cloak;
        mFadeValue = fade;
        mForceTranslucent = passTranslucent ? 1 : 0;
        mDamageState = state;
    }
    std::vector<Draw> draws;
};

class ShapeBaseRenderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openOffscreenGL(64, 64));
        ShapeTestFiles::startResources();
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        RenderQualityManager::create();
        // Sizes the cube passes in a small view, so that the whole cube (detail 0) draws.
        ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
        cube.details[0].size = 2.0f;
        cube.details[1].size = 1.0f;
        cube.materials = {{"Base.Shirt"}}; // a base material that takes skins
        ShapeTestFiles::writeShape(mWorking, "shapes/cube.dts", cube);
        writeSolidPng("shapes/Base.Shirt.png", 8, 8, ColorI(255, 0, 0));
        mData = new ShapeBaseData;
        mData->shapeFile = internString("shapes/cube.dts");
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        char error[256] = {};
        ASSERT_TRUE(mData->preloadResources(false, error, sizeof(error))) << error;

        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
        mGhost = new DrawnShape;
        mGhost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mGhost->setDataBlock(mData));
        ASSERT_TRUE(mGhost->addToSim());
        mGhost->addToWorld();
    }
    void TearDown() override {
        mGhost->deleteSelf();
        mGraph->detachObject(&mRoot);
        gClientSceneGraph = nullptr;
        mGraph.reset();
        mData->deleteSelf();
        RenderQualityManager::destroy();
        TSShapeInstance::releaseFogTexture();
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        ResManager::destroy();
        ShapeBase::smTooManyMeshesThreshold = 50;
    }

    // From (0, -5, 0) toward +y at the cube around the origin; the middle pixel.
    ColorI centreAfterFrame() {
        GLint viewport[4] = {};
        setUpSquareView(RenderViewSize, viewport);
        Matrix44F cameraToWorld;
        cameraToWorld.setColumn(3, Point3F(0, -5, 0));
        Matrix44F worldToCamera = cameraToWorld;
        worldToCamera.fullInverse();
        // The frustum turns the engine's view along +y onto GL's.
        ViewGL::replaceCurrentMatrix(worldToCamera);
        glEnable(GL_DEPTH_TEST);
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        mGhost->draws.clear();
        mGraph->renderView(~0u);
        glFinish();
        const GLfloat defaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
        U8 rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(viewport[0] + RenderViewSize / 2, viewport[1] + RenderViewSize / 2, 1, 1,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    static bool isClear(const ColorI& c) {
        return c.red == ClearColour.red && c.green == ClearColour.green &&
               c.blue == ClearColour.blue;
    }

    WorkingFolder mWorking;
    ShapeBaseData* mData = nullptr;
    DrawnShape* mGhost = nullptr;
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
};

} // namespace

TEST_F(ShapeBaseRenderTest, AGhostDrawsItsShapeAndRecordsTheFrameUntilHidden) {
    const ColorI drawn = centreAfterFrame();
    EXPECT_GT(drawn.red, 100);
    EXPECT_LT(drawn.green, 60);
    EXPECT_LT(drawn.blue, 60);
    EXPECT_TRUE(mGhost->didRenderLastRender());
    ASSERT_EQ(mGhost->draws.size(), 1u);
    EXPECT_FALSE(mGhost->draws[0].translucent);
    EXPECT_TRUE(mGhost->draws[0].opaqueOnly);

    mGhost->setHidden(true);
    EXPECT_TRUE(isClear(centreAfterFrame()));
    EXPECT_FALSE(mGhost->didRenderLastRender());
    EXPECT_TRUE(mGhost->draws.empty());

    mGhost->setHidden(false);
    EXPECT_FALSE(isClear(centreAfterFrame()));
    EXPECT_TRUE(mGhost->didRenderLastRender());
}

TEST_F(ShapeBaseRenderTest, VisualStatesChooseTheQueuedImagesAndTheirAlpha) {
    struct Case {
        const char* name;
        F32 cloak;
        F32 fade;
        bool passTranslucent;
        ShapeBase::DamageState state;
        bool renderWhenDestroyed;
        std::vector<bool> translucentDraws;
        F32 objectAlpha;
        F32 instanceAlpha;
    };
    const Case cases[] = {
        {"plain", 0.0f, 1.0f, false, ShapeBase::Enabled, true, {false}, 1.0f, 1.0f},
        {"full cloak", 1.0f, 1.0f, false, ShapeBase::Enabled, true, {true}, 1.0f, 0.125f},
        {"half faded", 0.0f, 0.5f, false, ShapeBase::Enabled, true, {true}, 0.5f, 1.0f},
        {"translucent pass", 0.0f, 1.0f, true, ShapeBase::Enabled, true, {false, true}, 1.0f, 1.0f},
        {"destroyed, drawn", 0.0f, 1.0f, false, ShapeBase::Destroyed, true, {false}, 1.0f, 1.0f},
        {"destroyed, not drawn", 0.0f, 1.0f, false, ShapeBase::Destroyed, false, {}, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mData->renderWhenDestroyed = c.renderWhenDestroyed;
        mGhost->setVisuals(c.cloak, c.fade, c.passTranslucent, c.state);
        centreAfterFrame();
        std::vector<bool> translucent;
        for (const Draw& draw : mGhost->draws) {
            translucent.push_back(draw.translucent);
            EXPECT_FLOAT_EQ(draw.objectAlpha, c.objectAlpha);
            EXPECT_FLOAT_EQ(draw.instanceAlpha, c.instanceAlpha);
            // Only an unfaded shape forces the opaque or translucent meshes.
            const bool unfaded = c.cloak == 0.0f && c.fade == 1.0f;
            EXPECT_EQ(draw.opaqueOnly, unfaded && !draw.translucent);
            EXPECT_EQ(draw.translucentOnly, unfaded && draw.translucent);
        }
        // The translucent list draws after the opaque one.
        EXPECT_EQ(translucent, c.translucentDraws);
        EXPECT_FALSE(TSShapeInstance::renderOpaqueOnly || TSShapeInstance::renderTranslucentOnly);
        EXPECT_FLOAT_EQ(TSRenderState::objectAlpha, 1.0f);
    }
}

TEST_F(ShapeBaseRenderTest, AFoggedOutShapeQueuesNothingButCountsAsDrawn) {
    // The near face (4 away) is in the haze, the centre (5 away) beyond it.
    mGraph->setVisibleDistance(4.5f);
    mGraph->setFogDistance(1.0f);
    centreAfterFrame();
    EXPECT_TRUE(mGhost->draws.empty());
    EXPECT_TRUE(mGhost->didRenderLastRender());
}

TEST_F(ShapeBaseRenderTest, TooManyVisibleMeshesStopDrawingWithTwoReports) {
    CapturedLog log;
    ShapeBase::smTooManyMeshesThreshold = 0; // the cube's one mesh is too many
    for (U32 frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(isClear(centreAfterFrame())) << frame;
    }
    std::vector<CapturedLog::Line> reports = log.containing("Too many meshes. Not rendering.");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].text.find("   1 meshes in "), std::string::npos) << reports[0].text;
    EXPECT_NE(reports[0].text.find("1th print."), std::string::npos) << reports[0].text;
    EXPECT_NE(reports[1].text.find("2th and last print."), std::string::npos) << reports[1].text;

    // Drawable again, the shape shows and the reports start over.
    ShapeBase::smTooManyMeshesThreshold = 1;
    EXPECT_FALSE(isClear(centreAfterFrame()));
    ShapeBase::smTooManyMeshesThreshold = 0;
    centreAfterFrame();
    reports = log.containing("Too many meshes. Not rendering.");
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_NE(reports[2].text.find("1th print."), std::string::npos) << reports[2].text;
}

TEST_F(ShapeBaseRenderTest, HidingOffTheServerMarksTheCloakBitOnlyOnChange) {
    ShapeBase server;
    ASSERT_TRUE(server.setDataBlock(mData));
    server.clearDirtyBits(~0u);
    server.setHidden(false);
    EXPECT_EQ(server.dirtyMask() & ShapeBase::CloakMask, 0u);
    server.setHidden(true);
    EXPECT_TRUE(server.isHidden());
    EXPECT_NE(server.dirtyMask() & ShapeBase::CloakMask, 0u);
}

// The base material is "Base.Shirt": skins of any letter case ending ".shirt" take it, the
// picture read from disk whatever the case of its name; a skin of another suffix does not.
TEST_F(ShapeBaseRenderTest, AScriptSkinInAnotherLetterCaseShowsItsTextureInTheFrame) {
    writeSolidPng("shapes/red.shirt.png", 8, 8, ColorI(0, 255, 0));
    writeSolidPng("shapes/blue.shirt.png", 8, 8, ColorI(0, 0, 255));
    writeSolidPng("shapes/green.hat.png", 8, 8, ColorI(0, 255, 0));
    struct Case {
        const char* skin;
        ColorI shown;
    };
    const Case cases[] = {
        {"red.shirt", ColorI(0, 255, 0)},
        {"BLUE.Shirt", ColorI(0, 0, 255)},
        {"green.hat", ColorI(0, 0, 255)}, // no base material of that suffix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        const std::string call = std::to_string(mGhost->getId()) + ".setSkinName(\"" + c.skin +
                                 "\");";
        Con::evaluateScript(call.c_str(), false, nullptr);
        const ColorI drawn = centreAfterFrame();
        EXPECT_NEAR(drawn.red, c.shown.red, 60);
        EXPECT_NEAR(drawn.green, c.shown.green, 60);
        EXPECT_NEAR(drawn.blue, c.shown.blue, 60);
    }
    EXPECT_STREQ(mGhost->getShapeInstance()->getBaseMaterialNames()[0], "BLUE.Shirt");
}
