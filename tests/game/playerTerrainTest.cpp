// Avatars on a terrain block: landing on the heightfield and walking up a ramp across its
// squares, the surface found through the terrain's own convexes.
#include "game/player.h"
#include "game/playerData.h"
#include "terrain/terrData.h"
#include "terrain/terrainTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace TestTerrains;

namespace {

const F32 TerrainDegrees = 3.14159265f / 180.0f;

class PlayerTerrain : public TerrainFolderTest {
protected:
    void SetUp() override {
        TerrainFolderTest::SetUp();
        data.runSurfaceCos = std::cos(data.runSurfaceAngle * TerrainDegrees);
        data.jumpSurfaceCos = std::cos(data.jumpSurfaceAngle * TerrainDegrees);
    }
    void TearDown() override {
        if (avatar) {
            avatar->removeFromSim();
            avatar.reset();
        }
        if (block) {
            block->deleteSelf();
            block.release();
        }
        TerrainFolderTest::TearDown();
    }
    // Heights in world units of the grid point (x, y).
    void useTerrain(F32 (*height)(U32, U32)) {
        std::unique_ptr<TerrainFile> file = makeTerrain([height](U32 x, U32 y) {
            return U16(height(x, y) * TerrainFile::HeightScale);
        });
        writeFile("terrains/walk.ter", writtenBytes(*file));
        block.reset(new TerrainBlock);
        block->assignFieldByName("terrainFile", "terrains/walk.ter");
        ASSERT_TRUE(block->addToSim());
        block->setPosition(Point3F(0, 0, 0));
    }
    void addAvatar(const Point3F& position) {
        avatar.reset(new Player);
        ASSERT_TRUE(avatar->setDataBlock(&data));
        ASSERT_TRUE(avatar->addToSim());
        avatar->setPosition(position, Point3F());
    }
    void walk(const MoveCommand& move, U32 ticks) {
        for (U32 i = 0; i < ticks; ++i) {
            avatar->tickWithMove(&move, ++tick * 32);
        }
    }

    PlayerData data;
    std::unique_ptr<TerrainBlock> block;
    std::unique_ptr<Player> avatar;
    U32 tick = 0;
};

F32 flat(U32, U32) {
    return 10.0f;
}

// One unit up per square of 8 along y, from the grid line y = 8 on.
F32 ramp(U32, U32 y) {
    return 10.0f + (y > 8 ? F32(y - 8) : 0.0f);
}

} // namespace

TEST_F(PlayerTerrain, LandsOnTheGroundAndWalksAlongIt) {
    useTerrain(flat);
    addAvatar(Point3F(100, 40, 12));
    walk(MoveCommand(), 40);
    EXPECT_NEAR(avatar->getPosition().z, 10.0f, 0.03f);
    MoveCommand forward;
    forward.y = 1.0f;
    walk(forward, 100);
    EXPECT_GT(avatar->getPosition().y, 55.0f);
    EXPECT_NEAR(avatar->getPosition().z, 10.0f, 0.03f);
}

TEST_F(PlayerTerrain, WalksUpARampFollowingTheSurface) {
    useTerrain(ramp);
    addAvatar(Point3F(100, 60, 11));
    walk(MoveCommand(), 30);
    MoveCommand forward;
    forward.y = 1.0f;
    walk(forward, 100);
    const Point3F at = avatar->getPosition();
    ASSERT_GT(at.y, 75.0f);
    // The box's flat bottom rests on the surface at its front edge, half a box ahead.
    const F32 surface = 10.0f + (at.y + 0.5f - 64.0f) / 8.0f;
    EXPECT_NEAR(at.z, surface, 0.03f);
}
