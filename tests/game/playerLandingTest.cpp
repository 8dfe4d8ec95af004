// The landing sound of a client avatar: the datablock's impact sound of the surface below,
// played once in the frame after a hard landing, and never in water.
#include "dgl/materialPropertyMap.h"
#include "groundSurface.h"
#include "playerSoundTestSupport.h"
#include "sim/objectTypes.h"

#include <gtest/gtest.h>

namespace {

// Makes inherited members public, so that the test sets the water coverage and arms the sound by
// hand instead of simulating a fall.
class LandingPlayer : public Player {
public:
    using Player::mLandingSound;
    using Player::mWaterCoverage;
};

class PlayerLandingSoundTest : public PlayerSoundTest {};

TEST_F(PlayerLandingSoundTest, AHardLandingSoundsLikeTheSurfaceBelowOutOfWaterOnly) {
    MaterialPropertyMap* materials = MaterialPropertyMap::instance();
    // The map is shared and may already hold mappings, so the cases count their materials from its
    // old size.
    const U32 first = materials->mappings.size();
    // Index and sound type part at the end: index 4 carries type 5, and the material column of the
    // cases is an index.
    const S32 soundTypes[] = {0, 1, 2, 3, 5};
    for (S32 type : soundTypes) {
        MaterialPropertyMap::MaterialMapping mapping;
        mapping.name = internString(("landing" + std::to_string(type)).c_str());
        mapping.soundType = type;
        materials->mappings.pushBack(mapping);
    }
    const S32 none = Player::NoLandingSound;
    struct Case {
        const char* name;
        U32 ground;
        U32 material; // among the five mappings; 5 is past them
        F32 below;
        F32 coverage;
        S32 sound;
    };
    const Case cases[] = {
        {"soft terrain", TerrainObjectType, 0, 1.0f, 0.0f, PlayerData::ImpactSoftSound},
        {"hard terrain", TerrainObjectType, 1, 1.0f, 0.0f, PlayerData::ImpactHardSound},
        {"metal terrain", TerrainObjectType, 2, 1.0f, 0.0f, PlayerData::ImpactMetalSound},
        {"snowy terrain", TerrainObjectType, 3, 1.9f, 0.0f, PlayerData::ImpactSnowSound},
        {"terrain of sound type 5", TerrainObjectType, 4, 1.0f, 0.0f,
         PlayerData::ImpactHardSound},
        {"terrain without its material", TerrainObjectType, 5, 1.0f, 0.0f,
         PlayerData::ImpactHardSound},
        {"an interior of soft material", InteriorObjectType, 0, 1.0f, 0.0f,
         PlayerData::ImpactHardSound},
        {"a vehicle", VehicleObjectType, 0, 1.0f, 0.0f, PlayerData::ImpactMetalSound},
        {"a static shape is not heard", StaticShapeObjectType, 0, 1.0f, 0.0f, none},
        {"ground too far below", TerrainObjectType, 0, 2.5f, 0.0f, none},
        {"shallow water", TerrainObjectType, 0, 1.0f, 0.2f, none},
    };
    mData->decalOffset = 0.25f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The avatar stands at height 10, so a depth of 1.9 puts the ground at 8.1, which is still
        // heard, and 2.5 puts it at 7.5, which is silent.
        GroundSurface ground(c.ground, first + c.material, 10.0f - c.below);
        LandingPlayer* player = makeClientPlayer<LandingPlayer>();
        player->setPosition(Point3F(3, 4, 10), Point3F(0, 0, 1));
        player->mWaterCoverage = c.coverage;
        // Asked before the sound is armed: the answer depends on the surface and the water, not on
        // the pending flag.
        EXPECT_EQ(player->landingSound(), c.sound);

        player->mLandingSound = true;
        mOpenAL.clearCalls();
        player->advanceFrame(0.016f);
        // The size of the played buffer tells which sound it was, and the whole list is compared,
        // so a sound played twice fails too.
        std::vector<ALsizei> expected;
        if (c.sound != none) {
            expected.push_back(ALsizei(mBytes[U32(c.sound)]));
        }
        EXPECT_EQ(playedSizes(), expected);
        // The flag drops even where nothing sounded; otherwise a later frame could still play this
        // landing.
        EXPECT_FALSE(player->landingSoundPending());
        mOpenAL.clearCalls();
        player->advanceFrame(0.016f);
        EXPECT_TRUE(playedSizes().empty());
    }
    // The map outlives the test, so the five added mappings are taken out again; the count must
    // match the sound types pushed above.
    for (U32 i = 0; i < 5; ++i) {
        materials->mappings.popBack();
    }
}

} // namespace
