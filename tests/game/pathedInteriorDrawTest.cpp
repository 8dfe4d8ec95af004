// A pathed interior's ghost drawn by the client scene graph under Mesa: a room (the file's
// moving part, textured red) seen from outside fills the view when the ghost's path is
// known; a ghost whose initial block carried no path queues nothing and leaves the clear
// colour.
#include "game/pathManager.h"
#include "game/pathedInterior.h"

#include "../interior/interiorTestBuildings.h"
#include "../interior/interiorTestPictures.h"
#include "core/bitStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "dgl/textureManager.h"
#include "dgl/viewGL.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorRes.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "content/interiorFiles.h"
#include "squareViewSupport.h"
#include "support/offscreenGL.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr S32 PathedViewSize = 32; // within every window the test program opens
constexpr const char* File = "interiors/lift.dif";

// GameBase's part without sections, then the initial block of a door of the file's moving
// part 0 at the origin on the path.
std::string initialUpdate(S32 pathId) {
    U8 packet[BitStream::PacketSizeBytes] = {};
    BitStream stream(packet, sizeof(packet));
    GameBase plain;
    plain.packUpdate(nullptr, 0, &stream);
    stream.writeBool(true);
    stream.writeSizedString(File);
    stream.write(S32(0));
    stream.writeTransformQuat(Matrix44F());
    stream.write(1.0f);
    stream.write(1.0f);
    stream.write(1.0f);
    stream.write(pathId);
    stream.writeBool(false);
    stream.writeBool(false);
    return std::string(reinterpret_cast<const char*>(packet), (stream.getBitPosition() + 7) / 8);
}

class PathedInteriorDrawTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(openOffscreenGL(64, 64));
        ResManager::create(false);
        ResManager::get()->setCreateFunction(".dif", constructInteriorDIF);
        ResManager::get()->setCreateFunction(".png", constructBitmapPNG);
        TextureManager::init();
        TextureManager::smPreferences.delayLoadTextures = false; // world textures at once
        InteriorLMManager::init();
        PathManager::createManagers();
        PathManager::PathEntry entry;
        entry.totalTimeMs = 1000;
        PathManager::clientManager()->storePath(0, entry);

        TestBuildings::RowOptions options;
        options.rooms = 1;
        InteriorFiles::ResourceDescription resource;
        resource.detailLevels = {InteriorFiles::emptyInterior()};
        resource.subObjects = {TestBuildings::roomRow(options)};
        mWorking.folder().write(File, InteriorFiles::buildInteriorFile(resource).bytes);
        ASSERT_TRUE(ResManager::get()->addFile(File));
        writeSolidPng("interiors/stone.png", 8, 8, ColorI(255, 0, 0));
        mData = new PathedInteriorData;
        ASSERT_TRUE(mData->assignDataBlockId() && mData->addToSim());

        mGraph = std::make_unique<SceneGraph>(true);
        gClientSceneGraph = mGraph.get();
        mGraph->attachObject(&mRoot);
    }
    void TearDown() override {
        if (mGhost) {
            mGhost->deleteSelf();
        }
        mGraph->detachObject(&mRoot);
        gClientSceneGraph = nullptr;
        mGraph.reset();
        mData->deleteSelf();
        PathManager::deleteManagers();
        InteriorLMManager::shutdown();
        ResManager::get()->purgeAll();
        TextureManager::shutdown();
        ResManager::destroy();
    }

    void placeGhost(S32 pathId) {
        mGhost = new PathedInterior;
        mGhost->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(mGhost->setDataBlock(mData));
        std::string bytes = initialUpdate(pathId);
        BitStream in(bytes.data(), U32(bytes.size()));
        mGhost->unpackUpdate(nullptr, &in);
        ASSERT_EQ(mGhost->pathId(), pathId);
        ASSERT_TRUE(mGhost->addToSim());
    }

    // From (14, 5, 2) toward -x: the room's west wall at x = 0 fills the middle of the view.
    ColorI centreAfterFrame() {
        GLint viewport[4] = {};
        setUpSquareView(PathedViewSize, viewport);
        Matrix44F cameraToWorld;
        cameraToWorld.setColumn(0, Point3F(0, -1, 0));
        cameraToWorld.setColumn(1, Point3F(-1, 0, 0));
        cameraToWorld.setColumn(2, Point3F(0, 0, 1));
        cameraToWorld.setColumn(3, Point3F(14, 5, 2));
        Matrix44F worldToCamera = cameraToWorld;
        worldToCamera.fullInverse();
        ViewGL::replaceCurrentMatrix(worldToCamera);
        glEnable(GL_DEPTH_TEST);
        // Shapes drawn earlier leave the clockwise winding; the room culls by its own.
        glFrontFace(GL_CW);
        // Full ambient light: the lit pass shows the texture as it is, whatever earlier
        // drawing left.
        const GLfloat white[4] = {1, 1, 1, 1};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, white);
        glClearColor(1, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        mGraph->renderView(~0u);
        glFinish();
        const GLfloat defaultAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, defaultAmbient);
        U8 rgba[4] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(viewport[0] + PathedViewSize / 2, viewport[1] + PathedViewSize / 2, 1, 1,
                     GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return ColorI(rgba[0], rgba[1], rgba[2], rgba[3]);
    }

    WorkingFolder mWorking;
    PathedInteriorData* mData = nullptr;
    PathedInterior* mGhost = nullptr;
    std::unique_ptr<SceneGraph> mGraph;
    SceneRoot mRoot;
};

} // namespace

TEST_F(PathedInteriorDrawTest, AGhostOnItsPathDrawsItsRoom) {
    placeGhost(0);
    const ColorI centre = centreAfterFrame();
    EXPECT_GT(centre.red, 200) << "the red wall under the plain lit pass";
    EXPECT_EQ(centre.green, 0);
    EXPECT_EQ(centre.blue, 0) << "not the clear colour";
}

TEST_F(PathedInteriorDrawTest, AGhostWithoutAPathDrawsNothing) {
    placeGhost(-1);
    const ColorI centre = centreAfterFrame();
    EXPECT_EQ(centre, ColorI(255, 0, 255, 255));
}
