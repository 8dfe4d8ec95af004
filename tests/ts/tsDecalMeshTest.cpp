// Tests of shape decals: the decal mesh record read from shape files and checked, its tie
// to the target mesh, and the decal pass drawing it over the target on Mesa.
#include "shapeRenderSupport.h"

#include "testColors.h"
#include "ts/tsDecalMesh.h"
#include "ts/tsRenderState.h"

#include <functional>

using namespace ShapeFiles;

class DecalMeshTest : public ShapeRenderTest {
protected:
    void SetUp() override {
        ShapeRenderTest::SetUp();
        writePicture("red.png", Red);
        writePicture("blue.png", Blue);
        TSShapeInstance::decalsEnabled = true;
    }

    // The centre pixel of detail 0 drawn with the depth test on, as the scene draws.
    ColorI drawn(TSShapeInstance& instance) {
        beginFrame();
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(0x0201); // GL_LESS: only the polygon offset lets the decal through
        glClear(GL_DEPTH_BUFFER_BIT);
        instance.renderDetail(0, 1.0f, nullptr);
        const ColorI colour = centre();
        glDisable(GL_DEPTH_TEST);
        return colour;
    }
};

TEST_F(DecalMeshTest, RecordLoadsAndTiesToTheTargetMesh) {
    TSShapeInstance* instance = instanceOf(decalCube(), true);
    ASSERT_NE(instance, nullptr);
    TSShape* shape = instance->getShape();
    ASSERT_NE(shape->meshes[1], nullptr);
    ASSERT_EQ(shape->meshes[1]->getMeshType(), TSMesh::DecalMeshType);
    const auto* decal = static_cast<const TSDecalMeshRecord*>(shape->meshes[1]);
    EXPECT_EQ(decal->targetMesh, shape->meshes[0]);
    EXPECT_EQ(decal->decalIndices.size(), 6u);
    EXPECT_EQ(decal->decalPrimitives.size(), 1u);
    EXPECT_EQ(decal->materialIndex, 1u);
    EXPECT_FLOAT_EQ(decal->texGenT[0].z, 0.5f);
    // The plain mesh operations find nothing in it.
    EXPECT_EQ(shape->meshes[1]->triangleCount(), 0);
}

TEST_F(DecalMeshTest, HiddenDecalsLeaveTheTargetAsItWas) {
    struct Case {
        const char* name;
        std::function<void(TSShapeInstance&)> change;
        ColorI expected;
    };
    const Case cases[] = {
        {"decal frame -1", [](TSShapeInstance& i) { i.decalObjects[0].frame = -1; }, Red},
        {"target invisible", [](TSShapeInstance& i) { i.meshObjects[0].visibility = 0.005f; },
         ColorI(0, 0, 0)},
        {"decals off", [](TSShapeInstance&) { TSShapeInstance::decalsEnabled = false; }, Red},
    };
    for (const Case& c : cases) {
        TSShapeInstance* instance = instanceOf(decalCube(), true);
        ASSERT_NE(instance, nullptr);
        TSShapeInstance::decalsEnabled = true;
        c.change(*instance);
        const ColorI seen = drawn(*instance);
        EXPECT_TRUE(nearColor(seen, c.expected))
            << c.name << " " << S32(seen.red) << "," << S32(seen.green) << "," << S32(seen.blue);
    }
    TSShapeInstance::decalsEnabled = true;
}

TEST_F(DecalMeshTest, TheDecalDrawsOverItsCoplanarFace) {
    TSShapeInstance* instance = instanceOf(decalCube(), true);
    ASSERT_NE(instance, nullptr);
    // The decal's blue, modulated by the colour the mesh pass left (no lights here), in place
    // of the target's red: the polygon offset lets it through GL_LESS.
    const ColorI seen = drawn(*instance);
    EXPECT_LT(seen.red, 30) << S32(seen.red) << "," << S32(seen.green) << "," << S32(seen.blue);
    EXPECT_GT(seen.blue, 100);
}

TEST_F(DecalMeshTest, DecalPassStateIsRestoredAfterwards) {
    TSShapeInstance* instance = instanceOf(decalCube(), true);
    ASSERT_NE(instance, nullptr);
    TSRenderState::objectAlpha = 0.5f;
    gTSRenderState.fogMode = TSRenderState::NoFog;
    TSShapeInstance::beginDecalPass();
    EXPECT_FLOAT_EQ(TSRenderState::objectAlpha, 1.0f);
    EXPECT_FLOAT_EQ(gTSRenderState.shapeFade, 0.5f);
    EXPECT_EQ(gTSRenderState.fogMode, S32(TSRenderState::FogMultiPass));
    GLfloat factor = 0, units = 0;
    glGetFloatv(0x8038, &factor); // polygon offset factor
    glGetFloatv(0x2A00, &units);  // polygon offset units
    EXPECT_FLOAT_EQ(factor, -2.0f);
    EXPECT_FLOAT_EQ(units, -2.0f);
    TSShapeInstance::endDecalPass();
    EXPECT_FLOAT_EQ(TSRenderState::objectAlpha, 0.5f);
    EXPECT_EQ(gTSRenderState.fogMode, S32(TSRenderState::NoFog));
    EXPECT_FALSE(glIsEnabled(0x8037)); // polygon offset fill
    TSRenderState::objectAlpha = 1.0f;
}

TEST_F(DecalMeshTest, BadRecordsAreRefusedAndUntiedDecalsDropped) {
    const std::vector<std::pair<const char*, std::function<void(Mesh&)>>> refused = {
        {"primitive past the indices", [](Mesh& m) { m.primitives[0].numElements = 7; }},
        {"frame start past the primitives", [](Mesh& m) { m.frameStartPrimitives[0] = 2; }},
        {"unknown material", [](Mesh& m) { m.materialIndex = 2; }},
        {"primitive material unknown", [](Mesh& m) { m.primitives[0].matIndex = 5; }},
    };
    for (const auto& [name, fault] : refused) {
        ShapeDescription shape = decalCube();
        fault(shape.meshes[1]);
        EXPECT_EQ(load(shape), nullptr) << name;
    }
    // An index past the target's vertices loads, but the decal is dropped when tied.
    ShapeDescription shape = decalCube();
    shape.meshes[1].indices[5] = 8; // the target has 8
    TSShapeInstance* instance = instanceOf(shape, true);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->getShape()->meshes[1], nullptr);
    EXPECT_TRUE(nearColor(drawn(*instance), Red));
}
