// The static light drawn in a client frame under Mesa: while editing, a green line out to its
// radius along its z axis and yellow lines along its spot cone; nothing while playing.
#include "game/kvUniversalStaticLight.h"

#include "dgl/viewGL.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "squareViewSupport.h"
#include "support/offscreenGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr S32 ViewSize = 64;

class StaticLightDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openOffscreenGL(ViewSize, ViewSize));
        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
        mData = new kvUniversalStaticLightData;
        mData->radius = 4.0f;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());
        mLight = new kvUniversalStaticLight;
        mLight->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mLight->setDataBlock(mData));
        ASSERT_TRUE(mLight->addToSim());
        mLight->setTransform(Matrix44F()); // at the origin, its z axis up
    }
    void TearDown() override {
        NetObject::setEditorActive(false);
        mLight->deleteSelf();
        mData->deleteSelf();
        mGraph->detachObject(&mRoot);
        gClientSceneGraph = nullptr;
        mGraph.reset();
    }

    // From 10 units away on the diagonal between -x and -y, 2 up, looking at the z axis
    // across the diagonal; the view spans +-1 at distance 1.
    void renderFrame() {
        GLint viewport[4] = {};
        setUpSquareView(ViewSize, viewport);
        const F32 h = std::sqrt(0.5f);
        Matrix44F cameraToWorld; // a camera looks along its y axis
        cameraToWorld.setColumn(0, Point3F(h, -h, 0));
        cameraToWorld.setColumn(1, Point3F(h, h, 0));
        cameraToWorld.setColumn(3, Point3F(-10 * h, -10 * h, 2));
        Matrix44F worldToCamera = cameraToWorld;
        worldToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(worldToCamera);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mGraph->renderView(~0u);
        glFinish();
        mPixels.assign(ViewSize * ViewSize * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(viewport[0], viewport[1], ViewSize, ViewSize, GL_RGBA, GL_UNSIGNED_BYTE,
                     mPixels.data());
    }
    // The pixels of exactly that colour, and the farthest of them from the middle column.
    U32 count(U8 red, U8 green, S32* widest = nullptr) const {
        U32 found = 0;
        S32 far = 0;
        for (S32 i = 0; i < ViewSize * ViewSize; ++i) {
            const U8* p = &mPixels[U32(i) * 4];
            if (p[0] == red && p[1] == green && p[2] == 0) {
                ++found;
                far = std::max(far, std::abs(i % ViewSize - ViewSize / 2));
            }
        }
        if (widest) {
            *widest = far;
        }
        return found;
    }

    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
    kvUniversalStaticLightData* mData = nullptr;
    kvUniversalStaticLight* mLight = nullptr;
    std::vector<U8> mPixels;
};

} // namespace

TEST_F(StaticLightDrawTest, WhileEditingTheRadiusAndTheConeAreDrawn) {
    struct Case {
        F32 spotAngle;
        S32 coneHalfWidth; // pixels from the middle to the cone's far edge
    };
    // The edges end at 4 sin(a / 2) off the axis; the widest, on the camera's side, lies
    // 32 x 4 sin(a / 2) / (10 - 4 sin(a / 2)) pixels from the middle.
    const Case cases[] = {{90.0f, 8}, {30.0f, 3}};
    NetObject::setEditorActive(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spotAngle);
        mData->spotAngle = c.spotAngle;
        renderFrame();
        S32 greenWidth = -1;
        S32 yellowWidth = -1;
        EXPECT_GT(count(0, 255, &greenWidth), 4u) << "the radius line";
        EXPECT_LE(greenWidth, 1) << "straight up the middle";
        EXPECT_GT(count(255, 255, &yellowWidth), 4u) << "the cone's edges";
        EXPECT_NEAR(yellowWidth, c.coneHalfWidth, 1);
    }
    NetObject::setEditorActive(false);
    renderFrame();
    EXPECT_EQ(count(0, 255) + count(255, 255), 0u) << "a light without a flare shows nothing";
}
