// Decals: DecalData's stream and preload checks, and the manager's placing, recycling at the
// limit, fading in the last quarter of life, removal with the datablock, and the script
// functions that place and drop decals; simulation time is advanced by the test.
#include "game/decalManager.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "game/decalData.h"
#include "groundSurface.h"
#include "sim/objectTypes.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const Point3F Up(0.0f, 0.0f, 1.0f);
const Point3F North(0.0f, 1.0f, 0.0f);
const Point3F Unit(1.0f, 1.0f, 1.0f);

// The mean of the four corners gives back the x a decal was placed at, whichever way its quad is
// turned, so a test can tell which decals survived.
F32 centreX(const DecalManager::Decal& decal) {
    return (decal.corners[0].x + decal.corners[1].x + decal.corners[2].x + decal.corners[3].x) /
           4.0f;
}

class DecalManagerTest : public testing::Test {
protected:
    void SetUp() override {
        DecalManager::create();
        mManager = DecalManager::instance();
        ASSERT_NE(mManager, nullptr);
        // The two lives, 4000 and 100000 ms, are far apart so that the recycling test can tell
        // which decal is closer to expiry.
        run("new DecalData(Print) { textureName = \"marks/print\"; sizeX = 1; sizeY = 2;"
            "LifeSpan = 4000; };"
            "new DecalData(LongPrint) { textureName = \"marks/long\"; LifeSpan = 100000; };");
        mPrint = asDecalData(Sim::lookupObject("Print"));
        mLong = asDecalData(Sim::lookupObject("LongPrint"));
        ASSERT_TRUE(mPrint && mLong);
    }
    void TearDown() override {
        // The datablocks go while the manager still exists, since deleting one also removes its
        // decals from the manager. Both names must still be registered here, so a test that
        // deletes one has to declare it again.
        run("Print.delete(); LongPrint.delete();");
        // The limit is static and outlives the fixture; without this reset a test that lowers it
        // would change the tests that run after it.
        DecalData::smMaxNumDecals = 256;
        DecalManager::destroy();
    }

    DecalManager* mManager = nullptr;
    DecalData* mPrint = nullptr;
    DecalData* mLong = nullptr;
};

} // namespace

TEST(DecalDataStream, FieldsTravelAsWritten) {
    DecalData sent;
    sent.sizeX = 0.5f;
    sent.sizeY = 1.5f;
    sent.textureName = "marks/foot";
    sent.selfIlluminated = true;
    sent.lifeSpan = 1234;
    U8 buffer[256] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    DecalData received;
    BitStream in(buffer, sizeof(buffer));
    received.unpackFromStream(&in);
    // The reader must consume exactly the bits the writer produced. A field read at another width
    // could still look right here but would shift whatever follows it in a shared stream.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    EXPECT_EQ(received.sizeX, 0.5f);
    EXPECT_EQ(received.sizeY, 1.5f);
    EXPECT_STREQ(received.textureName, "marks/foot");
    EXPECT_TRUE(received.selfIlluminated);
    EXPECT_EQ(received.lifeSpan, 1234);
}

TEST(DecalDataPreload, SizesAreClampedAndATextureIsNeeded) {
    EXPECT_EQ(DecalData().lifeSpan, 5000);
    DecalData block;
    // Negative sizes are corrected rather than refused: preload still succeeds and leaves both at
    // 0. Only a missing texture name makes it fail, with the reason put in the caller's buffer.
    block.sizeX = -1.0f;
    block.sizeY = -2.0f;
    block.textureName = "marks/foot";
    char error[256] = "";
    CapturedLog log;
    EXPECT_TRUE(block.preloadResources(true, error, sizeof(error)));
    EXPECT_EQ(block.sizeX, 0.0f);
    EXPECT_EQ(block.sizeY, 0.0f);
    EXPECT_EQ(log.containing("DecalData::preload: sizeX < 0").size(), 1u);
    DecalData unnamed;
    EXPECT_FALSE(unnamed.preloadResources(true, error, sizeof(error)));
    EXPECT_STREQ(error, "No texture name for decal!");
}

TEST_F(DecalManagerTest, APlacedDecalFacesItsDirectionAtItsScale) {
    // The sizes 1 and 2 are scaled by 0.7 and used as half extents, with sizeY along the
    // direction. That gives x = 5 ± 0.7 and y = 5 ± 1.4, and the quad is lifted 0.008 along the
    // normal.
    mManager->placeDecal(Point3F(5, 5, 0), North, Up, Point3F(0.7f, 0.7f, 0.7f), mPrint);
    ASSERT_EQ(mManager->liveCount(), 1u);
    const DecalManager::Decal& decal = mManager->liveAt(0);
    // The order is part of the check: it starts at the corner on +x and +y and runs clockwise seen
    // from above.
    const Point3F expected[4] = {Point3F(5.7f, 6.4f, 0.008f), Point3F(5.7f, 3.6f, 0.008f),
                                 Point3F(4.3f, 3.6f, 0.008f), Point3F(4.3f, 6.4f, 0.008f)};
    for (U32 i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(decal.corners[i].x, expected[i].x, 1e-5f);
        EXPECT_NEAR(decal.corners[i].y, expected[i].y, 1e-5f);
        EXPECT_NEAR(decal.corners[i].z, expected[i].z, 1e-5f);
    }
    // A direction along the normal places nothing.
    mManager->placeDecal(Point3F(5, 5, 0), Up, Up, Unit, mPrint);
    EXPECT_EQ(mManager->liveCount(), 1u);
}

TEST_F(DecalManagerTest, DecalsFadeInTheLastQuarterOfTheirLife) {
    mManager->addDecal(Point3F(0, 0, 0), Up, mPrint);
    const U32 born = Sim::currentTime();
    struct Case {
        U32 ageMs;
        U32 live;
        F32 alpha;
    };
    // The fade begins at 3000 of 4000 ms, so 3500 leaves 500 / 1000 = 0.5. At exactly 4000 the
    // decal is still live but invisible, and one millisecond later it is gone. The ages must rise
    // from row to row because all rows age the same decal.
    const Case cases[] = {{3000, 1, 1.0f}, {3500, 1, 0.5f}, {4000, 1, 0.0f}, {4001, 0, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ageMs);
        mManager->ageDecals(born + c.ageMs);
        // This has to stop the test on a mismatch, since the next check reads entry 0.
        ASSERT_EQ(mManager->liveCount(), c.live);
        if (c.live) {
            EXPECT_NEAR(mManager->liveAt(0).alpha, c.alpha, 1e-5f);
        }
    }
}

TEST_F(DecalManagerTest, TheLimitRecyclesTheDecalClosestToExpiryOrThePlacedFirst) {
    // With room for two, the third decal pushes out the Print decal at x = 2, which has 4000 ms
    // left against 100000 for the others.
    DecalData::smMaxNumDecals = 2;
    mManager->addDecal(Point3F(1, 0, 0), Up, mLong);
    mManager->addDecal(Point3F(2, 0, 0), Up, mPrint);
    mManager->addDecal(Point3F(3, 0, 0), Up, mLong);
    ASSERT_EQ(mManager->liveCount(), 2u);
    // The short-lived decal went, not the newest.
    EXPECT_EQ(mManager->liveAt(0).dataBlock, mLong);
    EXPECT_EQ(mManager->liveAt(1).dataBlock, mLong);
    EXPECT_NEAR(centreX(mManager->liveAt(0)), 1.0f, 1e-5f);
    EXPECT_NEAR(centreX(mManager->liveAt(1)), 3.0f, 1e-5f);
    // Both survivors now have equal time left, so the tie goes against the one placed first, at x
    // = 1. The new decal takes the last place, index 1.
    mManager->placeDecal(Point3F(4, 0, 0), North, Up, Unit, mPrint);
    ASSERT_EQ(mManager->liveCount(), 2u);
    EXPECT_EQ(mManager->liveAt(1).dataBlock, mPrint);

    // A limit of 0 turns placing off through all three calls. It neither adds a decal nor recycles
    // the two already live.
    DecalData::smMaxNumDecals = 0;
    mManager->addDecal(Point3F(5, 0, 0), Up, mPrint);
    mManager->placeDecal(Point3F(5, 0, 0), North, Up, Unit, mPrint);
    mManager->addOwnedDecal(Point3F(5, 0, 0), North, Up, Unit, mPrint, nullptr);
    EXPECT_EQ(mManager->liveCount(), 2u);
    // Existing decals still age out.
    mManager->ageDecals(Sim::currentTime() + 200000);
    EXPECT_EQ(mManager->liveCount(), 0u);
}

TEST_F(DecalManagerTest, DecalsGoWithTheirOwnerOrTheirDatablock) {
    // Only the first decal below is given this owner. Removing by owner must leave the other two,
    // even the one that shares its datablock.
    GroundSurface owner(TerrainObjectType, 0, 0.0f);
    mManager->addOwnedDecal(Point3F(0, 0, 0), North, Up, Unit, mLong, &owner);
    mManager->addDecal(Point3F(0, 0, 0), Up, mLong);
    mManager->addDecal(Point3F(0, 0, 0), Up, mPrint);
    mManager->removeOwnedDecals(&owner);
    EXPECT_EQ(mManager->liveCount(), 2u);
    run("Print.delete();");
    ASSERT_EQ(mManager->liveCount(), 1u);
    EXPECT_EQ(mManager->liveAt(0).dataBlock, mLong);
    // TearDown deletes Print by name, so the name has to exist again.
    run("new DecalData(Print) { textureName = \"marks/print\"; };");
}

TEST_F(DecalManagerTest, ScriptPlacesAndDropsDecals) {
    run("_kvCreateDecal(\"1 2 3\", \"0 1 0\", \"0 0 1\", \"1 1 1\", Print);");
    ASSERT_EQ(mManager->liveCount(), 1u);
    // An unknown datablock name places nothing and the count stays at one.
    run("_kvCreateDecal(\"1 2 3\", \"0 1 0\", \"0 0 1\", \"1 1 1\", NoSuchDecal);");
    EXPECT_EQ(mManager->liveCount(), 1u);
    {
        // No surface exists yet, so the drop has nothing to land on: it reports the error and
        // leaves the count alone.
        CapturedLog log;
        run("_kvDropDecal(\"1 2 30\", \"0 1 0\", \"0 0 1\", \"1 1 1\", Print);");
        EXPECT_EQ(log.containing("Error in _kvDropDecal: no drop object found.").size(), 1u);
        EXPECT_EQ(mManager->liveCount(), 1u);
    }
    GroundSurface ground(TerrainObjectType, 0, 10.0f);
    // The ray from z = 30 meets the ground at 10, and the 0.008 lift gives 10.008. The normal
    // passed points along x; had it been used, the quad would stand upright and the opposite
    // corners 0 and 2 would differ in height.
    run("_kvDropDecal(\"1 2 30\", \"0 1 0\", \"1 0 0\", \"1 1 1\", Print);");
    ASSERT_EQ(mManager->liveCount(), 2u);
    // At the hit, square to the ground's normal whatever the normal given.
    EXPECT_NEAR(mManager->liveAt(1).corners[0].z, 10.008f, 1e-4f);
    EXPECT_NEAR(mManager->liveAt(1).corners[2].z, 10.008f, 1e-4f);
}
