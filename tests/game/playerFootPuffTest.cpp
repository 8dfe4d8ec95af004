// The avatar's foot puffs and footprints: a footstep on terrain near the foot, out of water,
// bursts dust in the ground material's two puff colours, and terrain takes a footprint;
// festive footprints puff their own dust and leave left and right prints indoors.
#include "game/player.h"

#include "dgl/materialPropertyMap.h"
#include "game/decalData.h"
#include "game/decalManager.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "game/tickList.h"
#include "groundSurface.h"
#include "playerTestSupport.h"
#include "sim/objectTypes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Plays footsteps by a client avatar at height 10 over a flat surface and checks the emitters or
// decals that result. The fixture puts two puff emitters in the shared avatar datablock and
// appends a sand material to the global material map, and each surface refers to that material by
// index. New emitters are found by scanning the client tick list, so a case must delete its puff
// before the next one counts. WadingPlayer exposes the water coverage so that a case can set it
// directly instead of building water.
class WadingPlayer : public Player {
public:
    using Player::mWaterCoverage;
};

class PlayerFootPuffTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        run("datablock ParticleData(FootDust) { lifetimeMS = 1000; };"
            "datablock ParticleEmitterData(FootPuff) { particles = \"FootDust\";"
            "  useEmitterColors = true; };"
            "datablock ParticleEmitterData(FestivePuff) { particles = \"FootDust\"; };");
        // The datablocks exist only once the script above has run, so the lookups must follow it.
        // Just FootPuff sets useEmitterColors, which is why the colour checks further down apply
        // to the plain puff alone.
        mPuff = asParticleEmitterData(Sim::lookupObject("FootPuff"));
        mFestive = asParticleEmitterData(Sim::lookupObject("FestivePuff"));
        ASSERT_TRUE(mPuff && mFestive);
        mData->footPuffEmitter = mPuff;
        mData->halloweenFootPuffEmitter = mFestive;
        mData->footPuffNumParts = 4;
        mData->footPuffRadius = 0.25f;
        MaterialPropertyMap::MaterialMapping mapping;
        mapping.name = internString("footPuffSand");
        mapping.colors[0] = ColorF(0.8f, 0.6f, 0.2f, 1.0f);
        mapping.colors[1] = ColorF(0.8f, 0.6f, 0.2f, 0.0f);
        MaterialPropertyMap::instance()->mappings.pushBack(mapping);
        // The index of the entry just appended. It stays right as long as nothing is removed
        // before it, and TearDown's popBack relies on this entry still being the last one.
        mSand = MaterialPropertyMap::instance()->mappings.size() - 1;
    }
    void TearDown() override {
        // puffs() returns a separate vector, so deleting an emitter here does not disturb a walk
        // over the live tick list. This also clears puffs left by a test that stopped early at a
        // failed assertion.
        for (ParticleEmitter* emitter : puffs()) {
            emitter->deleteSelf();
        }
        MaterialPropertyMap::instance()->mappings.popBack();
        PlayerTest::TearDown();
    }
    // The puffs now in the client tick list.
    static std::vector<ParticleEmitter*> puffs() {
        std::vector<ParticleEmitter*> found;
        TickList& list = TickList::client();
        for (GameBase* object = list.first(); object; object = list.next(object)) {
            if (ParticleEmitter* emitter = dynamic_cast<ParticleEmitter*>(object)) {
                found.push_back(emitter);
            }
        }
        return found;
    }

    ParticleEmitterData* mPuff = nullptr;
    ParticleEmitterData* mFestive = nullptr;
    U32 mSand = 0;
};

} // namespace

TEST_F(PlayerFootPuffTest, TerrainNearTheFootPuffsOutOfWater) {
    struct Case {
        const char* name;
        U32 ground;
        // Distance from the avatar's position at z 10 down to the surface: 0.5 puts the ground at
        // 9.5, 1.5 puts it at 8.5.
        F32 below;
        F32 coverage;
        bool festive;
        enum { None, Plain, Festive } puff;
    };
    // The rows vary ground type, depth, water and the festive flag. On terrain the plain puff is
    // expected even with the festive flag set; the festive emitter is expected on the interior.
    const Case cases[] = {
        {"terrain near the foot", TerrainObjectType, 0.5f, 0.0f, false, Case::Plain},
        {"terrain in the ray's second half", TerrainObjectType, 1.5f, 0.0f, false, Case::None},
        {"terrain while wading", TerrainObjectType, 0.5f, 0.5f, false, Case::None},
        {"an interior", InteriorObjectType, 0.5f, 0.0f, false, Case::None},
        {"festive, indoors", InteriorObjectType, 0.5f, 0.0f, true, Case::Festive},
        {"festive, on terrain", TerrainObjectType, 0.5f, 0.0f, true, Case::Plain},
        {"water", WaterObjectType, 0.5f, 0.0f, false, Case::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundSurface ground(c.ground, mSand, 10.0f - c.below);
        WadingPlayer* player = makeClientPlayer<WadingPlayer>();
        player->setPosition(Point3F(3, 4, 10), Point3F());
        player->mWaterCoverage = c.coverage;
        player->setHalloweenFootprint(c.festive);
        player->playFootstep(0);
        const std::vector<ParticleEmitter*> made = puffs();
        if (c.puff == Case::None) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(made.size(), 1u);
        ParticleEmitter* puff = made[0];
        EXPECT_EQ(puff->emitterData(), c.puff == Case::Plain ? mPuff : mFestive);
        EXPECT_TRUE(puff->isDeleteWhenEmpty());
        ASSERT_EQ(puff->particleCount(), 4u);
        // Particles start in the upper half of a ball of footPuffRadius around the contact point.
        // With the ground at 9.5 their heights lie between 9.5 and 9.75, give or take the rounding
        // margin.
        for (const Particle* p = puff->firstParticle(); p; p = p->next) {
            EXPECT_NEAR(p->position.z, 10.0f - c.below, 0.25f + 1e-4f);
            EXPECT_GE(p->position.z, 10.0f - c.below - 1e-4f);
        }
        // Halfway through its life a particle is halfway between the two puff colours.
        puff->advanceFrame(0.5f);
        // Both sand colours have red 0.8, so red stays put, while alpha runs from 1 to 0 and reads
        // 0.5 after half of the 1000 ms lifetime.
        if (c.puff == Case::Plain) {
            const Particle* p = puff->firstParticle();
            EXPECT_NEAR(p->color.red, 0.8f, 1e-5f);
            EXPECT_NEAR(p->color.alpha, 0.5f, 1e-5f);
        }
        // It goes once its particles have died.
        puff->advanceFrame(0.5f);
        EXPECT_TRUE(puff->isDead());
        // A dead emitter is still an object, so it is deleted here to let the next case start its
        // count from zero.
        puff->deleteSelf();
    }
}

TEST_F(PlayerFootPuffTest, FootstepsLeaveFootprints) {
    DecalManager::create();
    DecalManager* manager = DecalManager::instance();
    run("datablock DecalData(Print) { textureName = \"marks/print\"; };"
        "datablock DecalData(LeftPrint) { textureName = \"marks/left\"; };"
        "datablock DecalData(RightPrint) { textureName = \"marks/right\"; };");
    // The avatars made below share mData, so setting the decals once serves all the cases. Foot 0
    // takes the L decal and foot 1 the R decal.
    mData->decalData = asDecalData(Sim::lookupObject("Print"));
    mData->halloweenDecalDataL = asDecalData(Sim::lookupObject("LeftPrint"));
    mData->halloweenDecalDataR = asDecalData(Sim::lookupObject("RightPrint"));
    struct Case {
        const char* name;
        U32 ground;
        U32 foot;
        bool festive;
        const char* print; // empty: none
        F32 halfWidth;     // the print's half width at its scale
    };
    const Case cases[] = {
        {"terrain", TerrainObjectType, 0, false, "Print", 0.7f},
        {"an interior", InteriorObjectType, 0, false, "", 0.0f},
        {"festive, indoors, left", InteriorObjectType, 0, true, "LeftPrint", 0.5f},
        {"festive, indoors, right", InteriorObjectType, 1, true, "RightPrint", 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroundSurface ground(c.ground, mSand, 9.5f);
        Player* player = makeClientPlayer();
        player->setPosition(Point3F(3, 4, 10), Point3F());
        player->setHalloweenFootprint(c.festive);
        player->playFootstep(c.foot);
        // An empty name means no print is expected. Nothing was added in that case, so skipping
        // the removal at the end of the loop leaves no decal behind.
        if (!c.print[0]) {
            EXPECT_EQ(manager->liveCount(), 0u);
            continue;
        }
        ASSERT_EQ(manager->liveCount(), 1u);
        const DecalManager::Decal& print = manager->liveAt(0);
        EXPECT_EQ(print.dataBlock, Sim::lookupObject(c.print));
        // Facing the avatar's way (+y): the width lies along x.
        EXPECT_NEAR(print.corners[0].x - 3.0f, c.halfWidth, 1e-4f);
        // The print floats 0.008 above the surface at 9.5, hence 9.508.
        EXPECT_NEAR(print.corners[0].z, 9.508f, 1e-4f);
        // Removing the print keeps the live count at one for the next case and makes liveAt(0)
        // that case's own decal.
        manager->removeDecalsOf(print.dataBlock);
    }
    DecalManager::destroy();
}

// The ground is the same as in the terrain case that does puff, so the null emitter is what makes
// the difference. The step must cope with the null pointer and create nothing.
TEST_F(PlayerFootPuffTest, AnAvatarWithoutAPuffEmitterOnlyHearsItsStep) {
    mData->footPuffEmitter = nullptr;
    GroundSurface ground(TerrainObjectType, mSand, 9.5f);
    Player* player = makeClientPlayer();
    player->setPosition(Point3F(3, 4, 10), Point3F());
    player->playFootstep(1);
    EXPECT_TRUE(puffs().empty());
}
