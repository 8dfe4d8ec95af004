// A wheeled vehicle's ghost drawn by the client scene graph under Mesa above a white ground,
// the sun shining down at 45 degrees towards +y: its one shadow darkens the ground below
// the body and, once tires are fitted, below each tire; a blob about the body at a lower
// shadow level and none under the datablock's off level; and the tires' detail follows the
// camera's distance.
#include "game/vehicles/wheeledVehicle.h"

#include "../interior/interiorTestPictures.h"
#include "collision/abstractPolyList.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "lighting/lightingPreferences.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/renderQualityManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sceneGraph/sceneRoot.h"
#include "shapeBaseTestSupport.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "support/offscreenGL.h"
#include "terrain/sun.h"
#include "ts/tsShapeInstance.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr S32 ViewSize = 64;
constexpr F32 GroundHeight = -2.0f;
// The view's half width at distance 1.
constexpr F32 HalfView = 0.4f;

// Terrain: a white square at GroundHeight under the whole view, drawn with the opaque
// images, whose top face receives shadows.
class WhiteGround : public SceneObject {
public:
    WhiteGround() {
        setNetFlags(NetObject::IsGhost);
        setTypeMask(TerrainObjectType);
        setObjBox(Box3F(Point3F(-20, -20, GroundHeight - 1), Point3F(20, 20, GroundHeight)));
        recomputeWorldBox();
        applyRenderTransform(getTransform());
    }
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) override {
        if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
            return false;
        }
        mLastRenderPass = pass;
        mLastRenderKey = stateKey;
        SceneRenderImage* image = new SceneRenderImage;
        image->obj = this;
        image->sortType = SceneRenderImage::Terrain;
        pass->queueImage(image);
        return false;
    }
    void renderImage(SceneRenderPass*, SceneRenderImage*) override {
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
        const Box3F& box = getWorldBox();
        glBegin(GL_QUADS);
        glVertex3f(box.min.x, box.min.y, GroundHeight);
        glVertex3f(box.max.x, box.min.y, GroundHeight);
        glVertex3f(box.max.x, box.max.y, GroundHeight);
        glVertex3f(box.min.x, box.max.y, GroundHeight);
        glEnd();
    }
};

// A cube of the given half size whose two details, both the whole cube, are drawn down to
// fineSize and coarseSize pixels.
ShapeFiles::ShapeDescription cube(F32 half, F32 fineSize, F32 coarseSize) {
    ShapeFiles::ShapeDescription shape = ShapeFiles::cubeShape();
    shape.meshes[1] = shape.meshes[0];
    for (ShapeFiles::Mesh& mesh : shape.meshes) {
        for (Point3F& v : mesh.verts) {
            v = v * half;
        }
        mesh.bounds = Box3F(mesh.bounds.min * half, mesh.bounds.max * half);
    }
    shape.bounds = Box3F(shape.bounds.min * half, shape.bounds.max * half);
    shape.radius *= half;
    shape.details[0].size = fineSize;
    shape.details[1].size = coarseSize;
    return shape;
}

// The body: a cube of half size 0.5 with hubs at (+-2, +-2, 0) inside bounds that hold the
// tires.
ShapeFiles::ShapeDescription bodyShape() {
    ShapeFiles::ShapeDescription shape = cube(0.5f, 1.0f, 0.5f);
    shape.defaultRots.assign(1, ShortQuat());
    shape.defaultTrans.assign(1, Point3F(0, 0, 0));
    const Point3F hubs[] = {{-2, 2, 0}, {2, 2, 0}, {-2, -2, 0}, {2, -2, 0}};
    for (U32 i = 0; i < 4; ++i) {
        shape.nodes.push_back(
            ShapeFiles::node(ShapeFiles::addName(shape, "hub" + std::to_string(i)), 0));
        shape.defaultRots.push_back(ShortQuat());
        shape.defaultTrans.push_back(hubs[i]);
        ++shape.subShapes[0].numNodes;
    }
    shape.bounds = Box3F(Point3F(-3, -3, -1), Point3F(3, 3, 1));
    shape.radius = 3.0f;
    return shape;
}

class WheeledVehicleShadowTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openOffscreenGL(100, 100));
        ShapeTestFiles::startResources();
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false;
        RenderQualityManager::create();
        ShapeTestFiles::writeShape(mWorking, "shapes/body.dts", bodyShape());
        // Fine while a tire spans 4 pixels, coarse down to 1.
        ShapeTestFiles::writeShape(mWorking, "shapes/tire.dts", cube(0.4f, 4.0f, 1.0f));
        writeSolidPng("shapes/cube.png", 8, 8, ColorI(255, 0, 0));
        run("datablock WheeledVehicleTire(ShadowTire) { shapeFile = \"shapes/tire.dts\";"
            "  radius = 0.4; };"
            "datablock WheeledVehicleSpring(ShadowSpring) { length = 0.5; };");
        mTire = dynamic_cast<WheeledVehicleTire*>(Sim::lookupObject("ShadowTire"));
        mSpring = dynamic_cast<WheeledVehicleSpring*>(Sim::lookupObject("ShadowSpring"));
        ASSERT_TRUE(mTire && mSpring);
        mData = new WheeledVehicleData;
        mData->shapeFile = internString("shapes/body.dts");
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSimNamed("ShadowCar"));
        char error[256] = {};
        for (SimDataBlock* block :
             {static_cast<SimDataBlock*>(mTire), static_cast<SimDataBlock*>(mData)}) {
            ASSERT_TRUE(block->preloadResources(false, error, sizeof(error))) << error;
        }
        ASSERT_EQ(mData->wheelCount, 4);

        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
        mGround.addToSim();
        Container::clientContainer().linkObject(&mGround);
        mGraph->attachObject(&mGround);
        // A ghost sun: it joins the light set, shining along (0, 0.707, -0.707).
        mSun = new Sun;
        mSun->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mSun->addToSim());

        run("setShadowDetailLevel(1);");
        gLightingPreferences.kvShadowDetailSize = 0;
        TSShapeInstance::smShadowDown = false;
    }
    void TearDown() override {
        for (SimObjectPtr<WheeledVehicle>& car : mCars) {
            if (car) {
                car->deleteSelf();
            }
        }
        mSun->deleteSelf();
        mGraph->detachObject(&mGround);
        Container::clientContainer().unlinkObject(&mGround);
        mGround.removeFromSim();
        mGraph->detachObject(&mRoot);
        gClientSceneGraph = nullptr;
        mGraph.reset();
        for (const char* name : {"ShadowCar", "ShadowTire", "ShadowSpring"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
        RenderQualityManager::destroy();
        TSShapeInstance::releaseFogTexture();
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        ResManager::destroy();
        TSShapeInstance::smShadowDown = true;
        run("setShadowDetailLevel(1);");
    }
    static std::string run(const std::string& script) {
        return Con::evaluateScript(script.c_str(), false, nullptr);
    }
    // A ghost at the origin, its tires and springs fitted or not.
    WheeledVehicle* addCar(bool fitted) {
        auto* car = new WheeledVehicle;
        car->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(car->setDataBlock(mData) && car->addToSim());
        for (S32 i = 0; fitted && i < car->getWheelCount(); ++i) {
            car->setWheelTire(i, mTire);
            car->setWheelSpring(i, mSpring);
        }
        mCars.emplace_back(car);
        return car;
    }
    // From cameraHeight straight down, +x to the right and +y up the view.
    void drawFrame(F32 cameraHeight) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        ViewGL::resetViewportCache();
        ViewGL::setViewportRect(RectI(0, 0, ViewSize, ViewSize));
        glGetIntegerv(GL_VIEWPORT, mViewport);
        ViewGL::setFrustum(-HalfView, HalfView, -HalfView, HalfView, 1, 1000);
        glMatrixMode(GL_MODELVIEW);
        Matrix44F cameraToWorld;
        cameraToWorld(1, 1) = 0.0f;
        cameraToWorld(2, 1) = -1.0f;
        cameraToWorld(1, 2) = 1.0f;
        cameraToWorld(2, 2) = 0.0f;
        cameraToWorld.setColumn(3, Point3F(0, 0, cameraHeight));
        Matrix44F worldToCamera = cameraToWorld;
        worldToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(worldToCamera);
        glEnable(GL_DEPTH_TEST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        mGraph->renderView(~0u);
        glFinish();
        mCameraHeight = cameraHeight;
    }
    // The mean red of the ground's pixels around the world point on it.
    U32 groundRedAt(F32 x, F32 y) const {
        const F32 depth = mCameraHeight - GroundHeight;
        const S32 px = S32(ViewSize / 2 + ViewSize / 2 * x / depth / HalfView);
        const S32 py = S32(ViewSize / 2 + ViewSize / 2 * y / depth / HalfView);
        U8 rgba[3 * 3 * 4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(mViewport[0] + px - 1, mViewport[1] + py - 1, 3, 3, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba);
        U32 sum = 0;
        for (U32 i = 0; i < 9; ++i) {
            sum += rgba[4 * i];
        }
        return sum / 9;
    }

    WorkingFolder mWorking;
    WheeledVehicleTire* mTire = nullptr;
    WheeledVehicleSpring* mSpring = nullptr;
    WheeledVehicleData* mData = nullptr;
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
    WhiteGround mGround;
    Sun* mSun = nullptr;
    std::vector<SimObjectPtr<WheeledVehicle>> mCars;
    GLint mViewport[4] = {0, 0, 0, 0};
    F32 mCameraHeight = 0.0f;
};

} // namespace

TEST_F(WheeledVehicleShadowTest, TheShadowHoldsTheBodyAndEachTireAboveTheOffLevel) {
    // Falling at 45 degrees, the body's shadow lies about 2 towards +y of it and each tire's
    // (hung half a unit below its hub) about 1.5 towards +y of its hub.
    const Point3F bodyShadow(0.0f, 2.0f, 0.0f);
    const Point3F tireShadows[] = {{-2, 3.6f, 0}, {2, 3.6f, 0}, {-2, -0.4f, 0}, {2, -0.4f, 0}};
    const Point3F open(-4.0f, -3.0f, 0.0f);
    struct Case {
        const char* name;
        bool fitted;
        const char* level;
        bool bodyShadowed;
        bool tiresShadowed;
    };
    // Vehicles draw no shadow under level 0.2 and a round blob about the body under 0.7.
    const Case cases[] = {
        {"tires fitted", true, "1", true, true},
        {"no tires", false, "1", true, false},
        {"a blob", true, "0.5", true, false},
        {"under the off level", true, "0.15", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string("setShadowDetailLevel(") + c.level + ");");
        WheeledVehicle* car = addCar(c.fitted);
        drawFrame(10.0f);
        const U32 white = groundRedAt(open.x, open.y);
        EXPECT_GT(white, 240u);
        EXPECT_EQ(groundRedAt(bodyShadow.x, bodyShadow.y) < white - 40, c.bodyShadowed);
        for (const Point3F& spot : tireShadows) {
            SCOPED_TRACE(testing::Message() << spot.x << " " << spot.y);
            EXPECT_EQ(groundRedAt(spot.x, spot.y) < white - 40, c.tiresShadowed);
        }
        car->deleteSelf();
    }
}

TEST_F(WheeledVehicleShadowTest, TheTiresDetailFollowsTheCamerasDistance) {
    WheeledVehicle* car = addCar(true);
    struct Case {
        F32 cameraHeight;
        S32 tireDetail;
    };
    // Close, a tire spans more than its fine detail's 4 pixels; 40 off, less. The body, far
    // larger, keeps its fine detail throughout.
    const Case cases[] = {{6.0f, 0}, {40.0f, 1}, {6.0f, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cameraHeight);
        drawFrame(c.cameraHeight);
        EXPECT_EQ(car->getShapeInstance()->currentDetailIndex(), 0);
        for (S32 i = 0; i < car->getWheelCount(); ++i) {
            ASSERT_NE(car->wheel(i).shapeInstance, nullptr);
            EXPECT_EQ(car->wheel(i).shapeInstance->currentDetailIndex(), c.tireDetail) << i;
        }
    }
}
