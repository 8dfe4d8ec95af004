// Water around the avatar: which points lie in water of its own side, and the surface a ray
// down its height meets.
#include "playerTestWorld.h"
#include "terrain/waterBlock.h"

#include <gtest/gtest.h>

namespace {

using namespace PlayerTestWorld;

class PlayerWaterTest : public World {
protected:
    // A block of the liquid over x, y in [0, 10] and z in [0, 5].
    WaterBlock* addWater(const char* liquid, bool ghost = false) {
        water.push_back(std::make_unique<WaterBlock>());
        WaterBlock* block = water.back().get();
        block->assignFieldByName("liquidType", liquid);
        if (ghost) {
            block->setNetFlags(NetObject::IsGhost);
        }
        Matrix44F place;
        place.setColumn(3, Point3F(0, 0, 0));
        block->setTransform(place);
        block->setScale(Point3F(10, 10, 5));
        EXPECT_TRUE(block->addToSim());
        return block;
    }
    void TearDown() override {
        World::TearDown();
        for (auto& block : water) {
            block->removeFromSim();
        }
    }
    // Through the transform the move-change tracker watches.
    static void moveTo(Player* avatar, const Point3F& position) {
        Matrix44F place;
        place.setColumn(3, position);
        avatar->setTransform(place);
    }
    std::vector<std::unique_ptr<WaterBlock>> water;
};

TEST_F(PlayerWaterTest, OnlyWaterOfTheObjectsOwnSideHoldsAPoint) {
    struct Case {
        const char* name;
        const char* liquid;
        bool waterOnClient;
        Point3F point;
        bool inWater;
    };
    const Case cases[] = {
        {"inside water", "Water", false, Point3F(5, 5, 2), true},
        {"inside stagnant water", "StagnantWater", false, Point3F(1, 9, 4.9f), true},
        {"above the surface", "Water", false, Point3F(5, 5, 5.5f), false},
        {"beside the block", "Water", false, Point3F(-1, 5, 2), false},
        {"inside lava", "Lava", false, Point3F(5, 5, 2), false},
        {"inside quicksand", "Quicksand", false, Point3F(5, 5, 2), false},
        {"water of the client only", "Water", true, Point3F(5, 5, 2), false},
    };
    TestPlayer* avatar = addPlayer(Point3F(20, 20, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaterBlock* block = addWater(c.liquid, c.waterOnClient);
        EXPECT_EQ(avatar->isPointInWater(c.point), c.inWater);
        block->removeFromSim();
        water.pop_back();
    }
}

TEST_F(PlayerWaterTest, TheSurfaceIsFoundDownTheAvatarsHeightAndKeptWhileItsHeightHolds) {
    addWater("RiverWater");
    TestPlayer* avatar = addPlayer(Point3F(5, 5, 0));
    moveTo(avatar, Point3F(5, 5, 4));
    Point3F surface;
    ASSERT_GT(avatar->getObjBox().extents().z, 1.0f);
    ASSERT_TRUE(avatar->findWaterSurface(&surface));
    EXPECT_NEAR(surface.x, 5.0f, 1e-4f);
    EXPECT_NEAR(surface.y, 5.0f, 1e-4f);
    EXPECT_NEAR(surface.z, 5.0f, 1e-4f);

    // Walking on at the same height keeps the last answer.
    moveTo(avatar, Point3F(6, 5, 4));
    ASSERT_TRUE(avatar->findWaterSurface(&surface));
    EXPECT_NEAR(surface.x, 5.0f, 1e-4f);

    // Sinking below the surface: the ray starts under water and meets no surface.
    moveTo(avatar, Point3F(6, 5, 1));
    EXPECT_FALSE(avatar->findWaterSurface(&surface));
    // Rising out of the water.
    moveTo(avatar, Point3F(6, 5, 8));
    EXPECT_FALSE(avatar->findWaterSurface(&surface));
    moveTo(avatar, Point3F(7, 5, 3.5f));
    ASSERT_TRUE(avatar->findWaterSurface(&surface));
    EXPECT_NEAR(surface.x, 7.0f, 1e-4f);
    EXPECT_NEAR(surface.z, 5.0f, 1e-4f);
}

TEST_F(PlayerWaterTest, ASurfaceOfLavaIsNoWaterSurface) {
    addWater("HotLava");
    TestPlayer* avatar = addPlayer(Point3F(5, 5, 0));
    moveTo(avatar, Point3F(5, 5, 4));
    Point3F surface;
    EXPECT_FALSE(avatar->findWaterSurface(&surface));
}

} // namespace
