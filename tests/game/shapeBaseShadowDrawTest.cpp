// A shape's dynamic shadows drawn under Mesa onto terrain below it: which datablock levels
// and lighting switches let a shadow be drawn, one shadow per light with multiple shadows
// on, one in all with them off, and none for a light at the shape itself.
#include "game/shapeBase.h"

#include "../interior/interiorTestPictures.h"
#include "collision/abstractPolyList.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "lighting/lightingPreferences.h"
#include "lighting/shapeShadow.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "shapeBaseTestSupport.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "support/offscreenGL.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Pixels along each side of the view; it fits inside the 64 by 64 offscreen buffer.
constexpr S32 ShadowViewSize = 32;

// Terrain whose top face at z = -2 spans x, y in -10..10.
class ShadowGround : public SceneObject {
public:
    // The world box is derived from the object box, so it is recomputed once the latter is set.
    ShadowGround() {
        setObjBox(Box3F({-10.0f, -10.0f, -3.0f}, {10.0f, 10.0f, -2.0f}));
        setTypeMask(TerrainObjectType);
        recomputeWorldBox();
    }
    // Hands over the whole box whatever region is asked for, so the box and radius arguments stay
    // unnamed. The transform goes to the list before the box, whose corners are in object space.
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }
};

// Fixture that puts a cube ghost in a client scene graph and a ground box in the client container.
// Tests add lights, call drawShadow on the ghost directly and judge the result by one pixel and by
// the number of shadows the ghost holds.
class ShapeBaseShadowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openOffscreenGL(64, 64));
        ShapeTestFiles::startResources();
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false;
        ShapeTestFiles::writeShape(mWorking, "shapes/cube.dts", ShapeFiles::cubeShape());
        writeSolidPng("shapes/cube.png", 8, 8, ColorI(255, 0, 0));
        mData = new ShapeBaseData;
        mData->shapeFile = internString("shapes/cube.dts");
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        char error[256] = {};
        // Both the shape and its texture are on disk by now, since preloading reads the files that
        // the datablock names.
        ASSERT_TRUE(mData->preloadResources(false, error, sizeof(error))) << error;

        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
        mGhost = new ShapeBase;
        mGhost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mGhost->setDataBlock(mData));
        ASSERT_TRUE(mGhost->addToSim());
        mGhost->addToWorld();
        // The container is given the address of a fixture member, so TearDown has to unlink the
        // ground before the fixture is destroyed.
        Container::clientContainer().linkObject(&mGround);

        setShadowDetail(1.0f);
        gLightingPreferences.kvShadowDetailSize = 0;
        gLightingPreferences.kvMultiDynamicDTSShadows = 1;
        // A static switch shared by the whole process; TearDown sets it back to true for the tests
        // that follow.
        TSShapeInstance::smShadowDown = false;
        ViewGL::resetViewportCache();
        ViewGL::setViewportRect(RectI(0, 0, ShadowViewSize, ShadowViewSize));
        ViewGL::setFrustum(-1, 1, -1, 1, 1, 1000);
    }
    void TearDown() override {
        Container::clientContainer().unlinkObject(&mGround);
        // The ghost goes while its graph and datablock still exist; the global graph pointer is
        // cleared before the graph is freed, and the resource manager is destroyed last, after the
        // textures are shut down.
        mGhost->deleteSelf();
        mGraph->detachObject(&mRoot);
        gClientSceneGraph = nullptr;
        mGraph.reset();
        mData->deleteSelf();
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        ResManager::destroy();
        TSShapeInstance::smShadowDown = true;
        // One test turns this off, so it is put back on here even if that test stopped early.
        gLightingPreferences.kvMultiDynamicDTSShadows = 1;
    }

    // Submits a light by raw pointer and keeps it alive in mLights. Each light has its own heap
    // allocation, so the returned reference and the submitted pointer stay valid when the vector
    // grows.
    LightDescription& addLight(S32 type, const Point3F& position) {
        auto light = std::make_unique<LightDescription>();
        light->type = type;
        light->position = position;
        light->direction = Point3F(0.0f, 0.0f, -1.0f);
        light->color = ColorF(1.0f, 1.0f, 1.0f, 1.0f);
        // Far more than the 8 units from a light at z = 6 to the ground at z = -2, so range does
        // not decide these tests.
        light->radius = 100.0f;
        light->score = 100;
        mGraph->getLightManager()->submitLight(light.get());
        mLights.push_back(std::move(light));
        return *mLights.back();
    }

    // Top down over x, y in -5..5 onto white; the red byte under the shape.
    U32 centreAfterShadow() {
        glViewport(0, 0, ShadowViewSize, ShadowViewSize);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Ten units over 32 pixels make each pixel 0.3125 units wide. With an identity modelview,
        // the ground's z of -2 lies well inside the depth range.
        glOrtho(-5.0, 5.0, -5.0, 5.0, -100.0, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // Draws the shadow alone, neither the cube nor the ground, so a red byte of 255 means
        // nothing was drawn there and a lower one means shadow.
        mGhost->drawShadow(1.0f, 0.0f);
        glFinish();
        U8 rgba[4] = {};
        // Pixel (16, 16) covers x and y from 0 to 0.3125, right beside the middle of the shape.
        glReadPixels(ShadowViewSize / 2, ShadowViewSize / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return rgba[0];
    }

    // The shadows are kept in the shape's lighting properties between draws, so the count can
    // include those of an earlier draw.
    U32 shadowCount() { return mGhost->lightingProperties().shadows.size(); }

    WorkingFolder mWorking;
    ShapeBaseData* mData = nullptr;
    ShapeBase* mGhost = nullptr;
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
    ShadowGround mGround;
    std::vector<std::unique_ptr<LightDescription>> mLights;
};

} // namespace

TEST_F(ShapeBaseShadowTest, DatablockLevelsAndTheShapesSwitchDecideTheShadow) {
    // A directional light is described by its direction, straight down from addLight, so its
    // position can stay at the origin.
    addLight(LightDescription::Vector, Point3F());
    // The defaults cast no dynamic shadow.
    EXPECT_EQ(centreAfterShadow(), 255u);
    EXPECT_EQ(shadowCount(), 0u);

    // A blob under the shape when its blob level is above the shadow level.
    mData->shadowOffLevel = 0.0f;
    EXPECT_LT(centreAfterShadow(), 230u);
    EXPECT_EQ(shadowCount(), 1u);

    mGhost->lightingProperties().disableDynamicShadows = true;
    EXPECT_EQ(centreAfterShadow(), 255u);
    // Switched back on so that the last check can only fail to draw because of the light itself.
    mGhost->lightingProperties().disableDynamicShadows = false;

    // A light that does not cast shadows leaves the ground lit.
    mLights.back()->kvCastsShadows = false;
    EXPECT_EQ(centreAfterShadow(), 255u);
}

TEST_F(ShapeBaseShadowTest, EachLightCastsItsOwnShadowOnlyWithMultipleShadowsOn) {
    mData->shadowOffLevel = 0.0f;
    addLight(LightDescription::Point, Point3F(0.0f, 0.0f, 6.0f));
    // Seen from x = 0.5, z = 6, the origin projects to about x = -0.17 on the ground, so the three
    // shadows overlap at the pixel read.
    addLight(LightDescription::Point, Point3F(0.5f, 0.0f, 6.0f));
    addLight(LightDescription::Point, Point3F(-0.5f, 0.0f, 6.0f));
    EXPECT_LT(centreAfterShadow(), 230u);
    EXPECT_EQ(shadowCount(), 3u);

    // Removes the three shadows of the first draw, so that the count below belongs to the second
    // draw alone.
    mGhost->lightingProperties().clearShadows();
    gLightingPreferences.kvMultiDynamicDTSShadows = 0;
    EXPECT_LT(centreAfterShadow(), 230u);
    EXPECT_EQ(shadowCount(), 1u);
}

TEST_F(ShapeBaseShadowTest, ALightAtTheShapeItselfCastsNoShadowForIt) {
    mData->shadowOffLevel = 0.0f;
    // From here to the shape the distance is zero, which gives no direction to cast a shadow
    // along.
    addLight(LightDescription::Point, mGhost->renderPosition());
    EXPECT_EQ(centreAfterShadow(), 255u);
    EXPECT_EQ(shadowCount(), 0u);
    // Moved off the shape, the same light shadows it.
    mLights.back()->position.z += 6.0f;
    // The light was changed in place through mLights and not submitted again; the manager works
    // from the same object.
    EXPECT_LT(centreAfterShadow(), 230u);
    EXPECT_EQ(shadowCount(), 1u);
}
