// fxFoliageReplicator drawing on Mesa: an upright quad facing the camera, the fades by
// distance and fog with their alphas, a billboard in several leaves drawn once, the cells out
// of view not walked, hidden foliage, and the ground alpha of the bottom edge.
#include "game/fx/fxFoliageReplicator.h"

#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/netObject.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr S32 ViewPixels = 80;
constexpr S32 WindowHeight = 100;

// Level client ground at z = 0 over a wide square.
class LevelGround : public SceneObject {
public:
    LevelGround() {
        setNetFlags(NetObject::IsGhost);
        addTypeMask(TerrainObjectType);
        setObjBox(Box3F(Point3F(-500, -500, -1), Point3F(500, 500, 1)));
        setTransform(Matrix44F(true));
        Container::clientContainer().linkObject(this);
    }
    ~LevelGround() override { Container::clientContainer().unlinkObject(this); }
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override {
        if (start.z <= 0.0f || end.z >= 0.0f) {
            return false;
        }
        info->t = start.z / (start.z - end.z);
        info->normal = Point3F(0, 0, 1);
        info->object = this;
        return true;
    }
};

std::vector<F32> gAlphas;
void noteColour(GLfloat, GLfloat, GLfloat, GLfloat alpha) {
    gAlphas.push_back(alpha);
}
void ignoreVertex(GLfloat, GLfloat, GLfloat) {}
void ignoreTexCoord(GLfloat, GLfloat) {}

class FoliageDrawTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(201, WindowHeight)); }
    void SetUp() override {
        mGhost = std::make_unique<fxFoliageReplicator>();
        mGhost->setNetFlags(NetObject::IsGhost);
        mGhost->foliageFile = "foliage/none";
        mGhost->foliageCount = 1;
        mGhost->innerRadiusX = mGhost->innerRadiusY = 8;
        mGhost->outerRadiusX = mGhost->outerRadiusY = 8;
        mGhost->cullResolution = 8;
        mGhost->fixSizeToMax = true;
        mGhost->maxHeight = 4.0f;
        mGhost->setTransform(Matrix44F(true));
    }
    void plant() {
        mGhost->plantFoliage();
        ASSERT_EQ(mGhost->billboardCount(), mGhost->foliageCount);
        mGhost->billboard(0).transform.getColumn(3, mBase);
    }
    // The camera back along -y from the first billboard by distance, at height 2, facing +y.
    SceneRenderPass::Setup cameraBack(F32 distance) const {
        SceneRenderPass::Setup setup;
        setup.camera = mBase + Point3F(0, -distance, 2);
        setup.cameraToWorld = Matrix44F(true);
        setup.cameraToWorld.setColumn(3, setup.camera);
        setup.worldToCamera = Matrix44F(true);
        setup.worldToCamera.setColumn(3, -setup.camera);
        setup.viewport[2] = setup.viewport[3] = ViewPixels;
        return setup;
    }
    void draw(const SceneRenderPass::Setup& setup) {
        SceneRenderPass pass(nullptr, setup);
        glViewport(0, 0, ViewPixels, ViewPixels);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glMatrixMode(GL_MODELVIEW);
        ViewGL::replaceCurrentMatrix(setup.worldToCamera);
        mGhost->renderObject(&pass);
    }
    // The alphas given to the quads' vertices, without drawing.
    std::vector<F32> alphasOf(const SceneRenderPass::Setup& setup) {
        gAlphas.clear();
        const GLEntryTable saved = gGLEntries;
        gGLEntries.glColor4f.activePointer = noteColour;
        gGLEntries.glVertex3f.activePointer = ignoreVertex;
        gGLEntries.glTexCoord2f.activePointer = ignoreTexCoord;
        draw(setup);
        gGLEntries = saved;
        return gAlphas;
    }
    // x, y from the view's lower left; the view sits at the window's top.
    static U8 redAt(S32 x, S32 y) {
        U8 pixel[4] = {};
        glReadPixels(x, y + WindowHeight - ViewPixels, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return pixel[0];
    }

    LevelGround mGround;
    std::unique_ptr<fxFoliageReplicator> mGhost;
    Point3F mBase;
};

} // namespace

TEST_F(FoliageDrawTest, TheBillboardIsAnUprightQuadFacingTheCamera) {
    plant();
    draw(cameraBack(10.0f));
    EXPECT_EQ(mGhost->drawnCount(), 1u);
    // 4 wide at 10 units with a 90-degree view: a fifth of the view either side of the centre.
    EXPECT_GT(redAt(40, 40), 200) << "the middle";
    EXPECT_GT(redAt(40 + 6, 40 - 6), 200) << "near the lower right";
    EXPECT_LT(redAt(40 + 12, 40), 30) << "beside it";
    EXPECT_LT(redAt(40, 40 + 12), 30) << "above its top";
    mGhost->hideFoliage = true;
    draw(cameraBack(10.0f));
    EXPECT_EQ(mGhost->drawnCount(), 0u);
    EXPECT_LT(redAt(40, 40), 30);
}

TEST_F(FoliageDrawTest, DistanceFadesAndFogSetTheAlpha) {
    plant();
    // ViewClosest 1, FadeOutRegion 1, ViewDistance 50, FadeInRegion 10; the camera is 2 above
    // the base, so the distance is the hypotenuse.
    struct Case {
        F32 distance;
        bool drawn;
        F32 alpha;
    };
    const Case cases[] = {
        {std::sqrt(50.0f * 50.0f - 4.0f), true, 1.0f},
        {std::sqrt(55.0f * 55.0f - 4.0f), true, 0.5f},
        {std::sqrt(59.9f * 59.9f - 4.0f), true, 0.01f},
        {61.0f, false, 0.0f},
    };
    mGhost->useCulling = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        const std::vector<F32> alphas = alphasOf(cameraBack(c.distance));
        EXPECT_EQ(mGhost->drawnCount(), c.drawn ? 1u : 0u);
        if (c.drawn) {
            ASSERT_EQ(alphas.size(), 1u);
            EXPECT_NEAR(alphas[0], c.alpha, 0.01f);
        }
    }
    // Fog: the alpha is no more than the visibility the pass gives.
    SceneRenderPass::Setup foggy = cameraBack(10.0f);
    foggy.visibleDistance = 12.0f;
    foggy.fogDistance = 1.0f;
    SceneRenderPass pass(nullptr, foggy);
    const F32 distance = std::sqrt(104.0f);
    const F32 visibility = 1.0f - pass.fogAmount(distance, -2.0f);
    ASSERT_LT(visibility, 1.0f);
    std::vector<F32> alphas = alphasOf(foggy);
    if (visibility < 0.0001f) {
        EXPECT_EQ(mGhost->drawnCount(), 0u);
    } else {
        ASSERT_EQ(alphas.size(), 1u);
        EXPECT_NEAR(alphas[0], visibility, 0.001f);
    }
    // Beyond the pass's visible distance nothing is drawn.
    foggy.visibleDistance = 9.0f;
    alphasOf(foggy);
    EXPECT_EQ(mGhost->drawnCount(), 0u);
    // A ground alpha below 1 gives the bottom edge its own alpha.
    mGhost->groundAlpha = 0.5f;
    alphas = alphasOf(cameraBack(10.0f));
    ASSERT_EQ(alphas.size(), 2u);
    EXPECT_FLOAT_EQ(alphas[0], 1.0f);
    EXPECT_FLOAT_EQ(alphas[1], 0.5f);
}

TEST_F(FoliageDrawTest, CullingDrawsEachBillboardInViewOnce) {
    mGhost->foliageCount = 60;
    mGhost->innerRadiusX = mGhost->innerRadiusY = 0;
    plant();
    ASSERT_GT(mGhost->leafBillboards(), mGhost->billboardCount()) << "some span two cells";
    mBase = Point3F(0, 0, 0);
    const SceneRenderPass::Setup ahead = cameraBack(40.0f);
    alphasOf(ahead);
    EXPECT_EQ(mGhost->drawnCount(), 60u);
    const U32 serial = mGhost->frameSerial();
    alphasOf(ahead);
    EXPECT_EQ(mGhost->drawnCount(), 60u);
    EXPECT_EQ(mGhost->frameSerial(), serial + 1);
    // Facing away: no cell is in view.
    SceneRenderPass::Setup away = ahead;
    away.cameraToWorld.setColumn(0, Point3F(-1, 0, 0));
    away.cameraToWorld.setColumn(1, Point3F(0, -1, 0));
    away.worldToCamera = away.cameraToWorld;
    away.worldToCamera.fullInverse();
    alphasOf(away);
    EXPECT_EQ(mGhost->drawnCount(), 0u);
    mGhost->useCulling = false;
    alphasOf(away);
    EXPECT_EQ(mGhost->drawnCount(), 60u) << "without culling distance alone decides";
}
