// The effect model drawn by the client scene graph on the offscreen GL window: a red cube
// filling the middle of the view, hidden by its visible flag, faded by its datablock's alpha
// and the effect's fade, and gone in thick fog when its fog factor is raised; and the
// mooring's axis marker and the static shape hidden by its effect.
#include "spk/spkModel.h"
#include "spk/spkMooring.h"
#include "spk/spkStaticShape.h"

#include "../interior/interiorTestPictures.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "game/gameConnection.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sim/netConnection.h"
#include "support/offscreenGL.h"
#include "content/shapeFiles.h"
#include "support/scriptRun.h"
#include "support/workingFolder.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The offscreen window is made once per program: the zodiac drawing tests' size.
constexpr S32 ViewSize = 80;

// A cube of the material, its faces wound as rays and culling expect.
ShapeFiles::ShapeDescription solidCube(const std::string& material) {
    ShapeFiles::ShapeDescription cube = ShapeFiles::cubeShape();
    std::vector<U16>& corners = cube.meshes[0].indices;
    for (size_t i = 0; i + 2 < corners.size(); i += 3) {
        std::swap(corners[i + 1], corners[i + 2]);
    }
    cube.meshes[1] = cube.meshes[0];
    cube.materials[0].name = material;
    return cube;
}

class spkModelDrawTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(ViewSize, ViewSize)); }

    void SetUp() override {
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dts", constructTSShape);
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false;
        mWorking.folder().write("fx/cube.dts", ShapeFiles::buildShapeFile(solidCube("red")));
        ResManager::get()->addFile("fx/cube.dts");
        writeSolidPng("fx/red.png", 8, 8, ColorI(255, 0, 0));
        RenderQualityManager::create();
        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
        mConnection = new GameConnection;
        mConnection->setConnectionFlag(NetConnection::ConnectionToServer, true);
        ASSERT_TRUE(mConnection->addToSim());
        NetConnection::setConnectionToServer(mConnection);
        run("datablock spkModelData(FxCube) { category = \"test\"; shapeFile = \"fx/cube.dts\";"
            " useCustomAmbientLighting = true; customAmbientLighting = \"1 1 1 1\"; };");
        mData = dynamic_cast<spkModelData*>(Sim::lookupObject("FxCube"));
        ASSERT_NE(mData, nullptr);
        char error[256] = "";
        ASSERT_TRUE(mData->preloadResources(false, error, sizeof(error))) << error;
        mModel = new spkModel;
        ASSERT_TRUE(mModel->onNewDataBlock(mData));
        ASSERT_TRUE(mModel->addToSim());
        mModel->setHighlighted(1); // the scene sample is found: the custom ambient lights it
    }
    void TearDown() override {
        NetConnection::setConnectionToServer(nullptr);
        if (mConnection) {
            mConnection->deleteSelf(); // the model with it
        }
        if (mData) {
            mData->deleteSelf();
        }
        mGraph->detachObject(&mRoot);
        gClientSceneGraph = nullptr;
        mGraph.reset();
        RenderQualityManager::destroy();
        TSShapeInstance::releaseFogTexture();
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        ResManager::destroy();
    }

    // From (6, 0, 0) toward -x: the cube's face at x = 1 fills the middle of the view, drawn
    // over a magenta clear colour.
    void renderFrame() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        ViewGL::resetViewportCache();
        ViewGL::setViewportRect(RectI(0, 0, ViewSize, ViewSize));
        glGetIntegerv(GL_VIEWPORT, mViewport);
        ViewGL::setFrustum(-1, 1, -1, 1, 1, 1000);
        glMatrixMode(GL_MODELVIEW);
        Matrix44F cameraToWorld;
        cameraToWorld.setColumn(0, Point3F(0, -1, 0));
        cameraToWorld.setColumn(1, Point3F(-1, 0, 0));
        cameraToWorld.setColumn(2, Point3F(0, 0, 1));
        cameraToWorld.setColumn(3, Point3F(6, 0, 0));
        Matrix44F worldToCamera = cameraToWorld;
        worldToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(worldToCamera);
        glEnable(GL_DEPTH_TEST);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        mGraph->renderView(~0u);
        glFinish();
    }
    // The pixel dx, dy from the middle of the view.
    ColorI pixelFromCentre(S32 dx, S32 dy) const {
        U8 rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(mViewport[0] + ViewSize / 2 + dx, mViewport[1] + ViewSize / 2 + dy, 1, 1,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    ColorI centreAfterFrame() {
        renderFrame();
        return pixelFromCentre(0, 0);
    }

    GLint mViewport[4] = {};
    WorkingFolder mWorking;
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
    GameConnection* mConnection = nullptr;
    spkModelData* mData = nullptr;
    spkModel* mModel = nullptr;
};

} // namespace

TEST_F(spkModelDrawTest, TheModelShowsWhileVisibleAndFadesWithItsEffect) {
    ColorI centre = centreAfterFrame();
    EXPECT_GT(centre.red, 200) << "the cube's red texture";
    EXPECT_LT(centre.blue, 50) << "not the clear colour";

    mModel->visible = false;
    centre = centreAfterFrame();
    EXPECT_GT(centre.blue, 200) << "hidden: the clear colour";
    mModel->visible = true;

    struct Case {
        F32 alphaMult;
        F32 fade;
        S32 minBlue, maxBlue; // the magenta clear colour shows through as the alpha falls
    };
    const Case cases[] = {
        {1.0f, 0.5f, 90, 165},
        {0.5f, 1.0f, 90, 165},
        {2.0f, 0.5f, 0, 50}, // their product is what counts
        {0.5f, 0.0f, 200, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alphaMult << " x " << c.fade);
        mData->alphaMult = c.alphaMult;
        mModel->fadeValue = c.fade;
        centre = centreAfterFrame();
        EXPECT_GE(centre.blue, c.minBlue);
        EXPECT_LE(centre.blue, c.maxBlue);
        EXPECT_GT(centre.red, 200);
    }
}

// Haze begins 2 units out, so at 6 units the model is a little fogged; its fog factor can
// make that enough to drop it.
TEST_F(spkModelDrawTest, TheFogFactorCanLoseTheModelInHaze) {
    mGraph->setFogDistance(2.0f);
    mGraph->setVisibleDistance(100.0f);
    EXPECT_LT(centreAfterFrame().blue, 50);
    mData->fogMult = 1000.0f;
    EXPECT_GT(centreAfterFrame().blue, 200);
}

// Seen along -x, the marker's y axis runs across the view in green and its z axis up it in
// blue; without the marker nothing of the mooring shows.
TEST_F(spkModelDrawTest, AMooringShowsItsAxesOnlyWithTheMarker) {
    mModel->visible = false;
    for (const char* marker : {"1", "0"}) {
        SCOPED_TRACE(marker);
        run(std::string("datablock spkMooringData(FxAnchor) { category = \"test\";"
                        " displayAxisMarker = ") +
            marker + "; };");
        auto* data = dynamic_cast<spkMooringData*>(Sim::lookupObject("FxAnchor"));
        ASSERT_NE(data, nullptr);
        spkMooring* mooring = new spkMooring(spkEffectDefs::CLIENT_ONLY, 0, nullptr);
        ASSERT_TRUE(mooring->setDataBlock(data));
        ASSERT_TRUE(mooring->addToSim());
        renderFrame();
        bool green = false;
        bool blue = false;
        for (S32 d = -2; d <= 1; ++d) {
            const ColorI across = pixelFromCentre(2, d);
            green = green || (across.green > 200 && across.red < 50 && across.blue < 50);
            const ColorI up = pixelFromCentre(d, 2);
            blue = blue || (up.blue > 200 && up.red < 50 && up.green < 50);
        }
        EXPECT_EQ(green, data->displayAxisMarker);
        EXPECT_EQ(blue, data->displayAxisMarker);
        mooring->deleteSelf();
        data->deleteSelf();
    }
}

// The static shape's ghost draws like any shape until its effect hides it.
TEST_F(spkModelDrawTest, AStaticShapeGhostHidesWithItsEffect) {
    mModel->visible = false;
    run("datablock spkStaticShapeData(FxProp) { category = \"test\";"
        " shapeFile = \"fx/cube.dts\"; };");
    auto* data = dynamic_cast<spkStaticShapeData*>(Sim::lookupObject("FxProp"));
    ASSERT_NE(data, nullptr);
    char error[256] = "";
    ASSERT_TRUE(data->preloadResources(false, error, sizeof(error))) << error;
    spkStaticShape* shape = new spkStaticShape;
    shape->setNetFlags(NetObject::IsGhost);
    ASSERT_TRUE(shape->setDataBlock(data));
    shape->lightingProperties().useCustomAmbientLighting = true;
    shape->lightingProperties().customAmbientLighting = ColorF(1, 1, 1, 1);
    ASSERT_TRUE(shape->addToSim());
    shape->setHighlighted(1);
    ColorI centre = centreAfterFrame();
    EXPECT_GT(centre.red, 200);
    EXPECT_LT(centre.blue, 50);
    shape->visible = false;
    centre = centreAfterFrame();
    EXPECT_GT(centre.blue, 200);
    shape->deleteSelf();
    data->deleteSelf();
}
