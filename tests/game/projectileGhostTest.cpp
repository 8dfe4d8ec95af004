// Projectile ghosts over a client and server pair: the shooter's ghost becomes the ghost
// shot's source, and a shot ghosted before its shooter sends its initial state again until
// the shooter has a ghost.
#include "game/projectile.h"

#include "console/consoleCall.h"
#include "console/sim.h"
#include "console/simObjectPtr.h"
#include "console/simSet.h"
#include "game/shapeBase.h"
#include "gameTestConnections.h"
#include "platform/platformTime.h"
#include "sim/netObject.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shooter is in the server's sim from the start but unscoped. Each test picks the order in
// which shooter and shot are kept in scope, pumps the connection, and then compares the server
// objects with their ghosts.
class ProjectileGhostTest : public GhostPairTest {
protected:
    void SetUp() override {
        GhostPairTest::SetUp();
        run("datablock ShapeBaseData(GhostShooterBody) { category = \"test\"; };"
            "datablock ProjectileData(GhostShot) { category = \"test\"; };");
        mShooter = new ShapeBase;
        ASSERT_TRUE(mShooter->setDataBlock(asShapeBaseData(Sim::lookupObject("GhostShooterBody"))));
        ASSERT_TRUE(mShooter->addToSim());
    }
    void TearDown() override {
        // The handle is empty if the test never fired or the shot is already gone. The datablocks
        // go last, once their users are deleted and two pumps have run.
        if (mShot) {
            mShot->deleteSelf();
        }
        mShooter->deleteSelf();
        pump(2);
        run("GhostShot.delete(); GhostShooterBody.delete();");
        GhostPairTest::TearDown();
    }

    // Goes from the server's ghost record to the same index on the client. The result is null when
    // the object has no record yet, or when the client's object there is not a T.
    template <class T> T* ghostOf(T* object) const {
        const GhostInfo* record = mServer->findGhostRecord(object);
        return record ? dynamic_cast<T*>(mClient->clientGhostAt(record->index)) : nullptr;
    }
    void fire() {
        mShot = new Projectile;
        ASSERT_TRUE(mShot->setDataBlock(asProjectileData(Sim::lookupObject("GhostShot"))));
        // State and source are set before addToSim, so the shot enters the sim complete.
        mShot->setInitialState(Point3F(1, 2, 3), Point3F(0, 20, 0));
        mShot->setSource(mShooter, 1);
        ASSERT_TRUE(mShot->addToSim());
    }

    ShapeBase* mShooter = nullptr;
    SimObjectPtr<Projectile> mShot;
};

} // namespace

TEST_F(ProjectileGhostTest, TheShootersGhostIsTheSourceOfTheShotsGhost) {
    mServer->keepInScope(mShooter);
    pump();
    ASSERT_NE(ghostOf(mShooter), nullptr);
    fire();
    mServer->keepInScope(mShot);
    pump();
    // The cast gives ghostOf a raw pointer, since T cannot be deduced from a SimObjectPtr.
    Projectile* ghost = ghostOf(static_cast<Projectile*>(mShot));
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->sourceObject(), ghostOf(mShooter));
    EXPECT_EQ(ghost->sourceSlot(), 1);
    // The tolerance is one step of the sent speed, 1/32.
    EXPECT_NEAR(ghost->getVelocity().y, 20.0f, 1.0f / 32.0f);
    EXPECT_NEAR(ghost->currentPosition().z, 3.0f, 0.01f);
}

TEST_F(ProjectileGhostTest, AShotAheadOfItsShooterResendsItsStartUntilTheShooterArrives) {
    fire();
    mServer->keepInScope(mShot);
    pump();
    Projectile* ghost = ghostOf(static_cast<Projectile*>(mShot));
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->sourceObject(), nullptr);
    mServer->keepInScope(mShooter);
    pump();
    ASSERT_NE(ghostOf(mShooter), nullptr);
    // The pointer from the first pump is checked again: the resent state must fill in the source
    // on the existing ghost.
    EXPECT_EQ(ghost->sourceObject(), ghostOf(mShooter));
}
