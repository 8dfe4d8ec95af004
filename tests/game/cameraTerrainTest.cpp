// The cameras over a terrain block: the observer camera's pull-back (a camera looking up
// backs into the ground and stops short of it; one looking down backs away freely) and the
// scripted camera keeping its height above the client's ground.
#include "game/advancedCamera.h"
#include "game/camera.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/crc.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "game/gameVariables.h"
#include "game/moveManager.h"
#include "terrain/terrData.h"
#include "terrain/terrainTestFiles.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TestTerrains;

namespace {

constexpr F32 GroundHeight = 10.0f;

class CameraTerrain : public TerrainFolderTest {
protected:
    void SetUp() override {
        TerrainFolderTest::SetUp();
        std::unique_ptr<TerrainFile> file =
            makeTerrain([](U32, U32) { return U16(GroundHeight * TerrainFile::HeightScale); });
        writeFile("terrains/flat.ter", writtenBytes(*file));
        addClientBlock(); // first: the checksum is taken from the unloaded file
        block.reset(new TerrainBlock);
        block->assignFieldByName("terrainFile", "terrains/flat.ter");
        ASSERT_TRUE(block->addToSim());
        block->setPosition(Point3F(0, 0, 0));
        Con::evaluateScript("new CameraData(TerrainCameraData) {};", false, nullptr);
        data = dynamic_cast<CameraData*>(Sim::lookupObject("TerrainCameraData"));
        ASSERT_NE(data, nullptr);
        savedDist = GameVariables::cameraDist;
        GameVariables::cameraDist = 1.0f;
    }
    void TearDown() override {
        GameVariables::cameraDist = savedDist;
        Con::evaluateScript("TerrainCameraData.delete();", false, nullptr);
        for (std::unique_ptr<TerrainBlock>* each : {&block, &clientBlock}) {
            if (*each) {
                (*each)->deleteSelf();
                each->release();
            }
        }
        TerrainFolderTest::TearDown();
    }
    // The same file as a client's ghost, with its one material's picture beside it.
    void addClientBlock() {
        GBitmap picture(16, 16, false, GBitmap::RGB);
        FileStream stream;
        ASSERT_TRUE(ResManager::get()->createFileForWrite(stream, "terrains/grass.dbm", File::Write));
        ASSERT_TRUE(picture.writeDbm(stream));
        stream.close();
        ResManager::get()->setCreateFunction(".dbm", constructBitmapDBM);
        U32 crc = 0;
        ASSERT_TRUE(ResManager::get()->getCRC("terrains/flat.ter", crc, InitialCrc));
        clientBlock.reset(new TerrainBlock);
        clientBlock->setNetFlags(NetObject::IsGhost);
        clientBlock->assignFieldByName("terrainFile", "terrains/flat.ter");
        sendInitialState(clientBlock.get(), crc, "terrains/flat.ter", nullptr, nullptr);
        ASSERT_TRUE(clientBlock->addToSim());
    }

    std::unique_ptr<TerrainBlock> block;
    std::unique_ptr<TerrainBlock> clientBlock;
    CameraData* data = nullptr;
    F32 savedDist = 1.0f;
};

} // namespace

TEST_F(CameraTerrain, PullBackStopsAboveTheGround) {
    const Point3F orbitPoint(100, 40, GroundHeight + 2);
    const F32 maxDistance = 10.0f;
    struct Case {
        const char* name;
        F32 pitch; // about x; negative tips the view's y axis up
        bool hitsGround;
    };
    const Case cases[] = {{"looking up", -0.5f, true}, {"looking down", 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera camera;
        ASSERT_TRUE(camera.setDataBlock(data));
        ASSERT_TRUE(camera.addToSim());
        camera.setOrbitMode(nullptr, orbitPoint, AngleAxis4F(Point3F(1, 0, 0), c.pitch), 0,
                            maxDistance, 1, false);
        MoveCommand move;
        camera.tick(&move);
        Point3F direction;
        camera.getTransform().getColumn(1, direction);
        ASSERT_EQ(direction.z > 0.0f, c.hitsGround);
        const Point3F at = camera.getPosition();
        if (c.hitsGround) {
            // Backed along the view until 0.2 / d short of the ground, d being the
            // view's upward component: 0.2 above it.
            EXPECT_NEAR(at.z, GroundHeight + 0.2f, 1e-3f);
            const F32 back = (orbitPoint.z - at.z) / direction.z;
            EXPECT_NEAR(at.y, orbitPoint.y - direction.y * back, 1e-3f);
        } else {
            const Point3F free = orbitPoint - direction * maxDistance;
            EXPECT_NEAR(at.y, free.y, 1e-3f);
            EXPECT_NEAR(at.z, free.z, 1e-3f);
        }
        EXPECT_NEAR(at.x, orbitPoint.x, 1e-4f);
        camera.removeFromSim();
    }
}

TEST_F(CameraTerrain, TheScriptedCameraKeepsItsHeightAboveTheGround) {
    Con::evaluateScript("new AdvancedCameraData(TerrainAdvancedData) {};", false, nullptr);
    auto* advancedData =
        dynamic_cast<AdvancedCameraData*>(Sim::lookupObject("TerrainAdvancedData"));
    ASSERT_NE(advancedData, nullptr);
    AdvancedCamera camera;
    ASSERT_TRUE(camera.setDataBlock(advancedData));
    ASSERT_TRUE(camera.addToSim()); // wanted height 2 (third-person z), maxTerrainDiff 2
    struct Case {
        const char* name;
        F32 above; // the wanted point's height over the ground
        F32 z;
    };
    const Case cases[] = {
        {"0.1 above stays", 2.1f, GroundHeight + 2.1f},
        {"0.5 above drops by maxTerrainDiff", 2.5f, GroundHeight + 0.5f},
        {"0.5 below goes to the height", 1.5f, GroundHeight + 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Point3F wanted(100, 40, GroundHeight + c.above);
        const Point3F result = camera.followTerrain(wanted);
        EXPECT_EQ(result.x, wanted.x);
        EXPECT_EQ(result.y, wanted.y);
        EXPECT_NEAR(result.z, c.z, 1e-3f);
    }
    camera.removeFromSim();
    Con::evaluateScript("TerrainAdvancedData.delete();", false, nullptr);
}
