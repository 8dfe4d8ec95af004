// The vehicle's client dressing: its emitters made from the datablock and deleted with it,
// damage smoke by damage level, and the chase camera's lag.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "vehicleTestSupport.h"

#include <gtest/gtest.h>

using namespace VehicleTests;

namespace {

class VehicleEffectsTest : public VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        run("new ParticleData(VehicleFxParticle) { lifetimeMS = 2000; };"
            "new ParticleEmitterData(VehicleFxEmitter) { particles = VehicleFxParticle;"
            "  ejectionPeriodMS = 10; };");
        smoke = asParticleEmitterData(Sim::lookupObject("VehicleFxEmitter"));
        ASSERT_NE(smoke, nullptr);
    }
    void TearDown() override {
        VehicleWorld::TearDown();
        for (const char* name : {"VehicleFxEmitter", "VehicleFxParticle"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
    }
    ParticleEmitterData* smoke = nullptr;
};

TEST_F(VehicleEffectsTest, AGhostMakesTheEmittersItsDatablockNames) {
    carData.dustEmitter = smoke;
    carData.damageEmitter[2] = smoke;
    carData.splashEmitter[1] = smoke;
    FallingVehicle* server = addCar(Point3F(0, 0, 10));
    EXPECT_EQ(server->dustEmitter(), nullptr); // servers draw nothing
    FallingVehicle* ghost = addCar(Point3F(0, 0, 10), true);
    EXPECT_NE(ghost->dustEmitter(), nullptr);
    EXPECT_EQ(ghost->damageEmitter(0), nullptr);
    EXPECT_NE(ghost->damageEmitter(2), nullptr);
    EXPECT_EQ(ghost->splashEmitter(0), nullptr);
    EXPECT_NE(ghost->splashEmitter(1), nullptr);
    const SimObjectId dust = ghost->dustEmitter()->getId();
    ghost->removeFromSim();
    EXPECT_EQ(ghost->dustEmitter(), nullptr);
    EXPECT_EQ(Sim::lookupObjectById(dust), nullptr);
}

TEST_F(VehicleEffectsTest, DamageSmokeFollowsTheDamageLevel) {
    carData.damageEmitter[0] = smoke;
    carData.damageEmitter[1] = smoke;
    carData.damageLevelTolerance[0] = 0.3f;
    carData.damageLevelTolerance[1] = 0.6f;
    carData.numDmgEmitterAreas = 1.0f;
    carData.maxDamage = 1.0f;
    struct Case { F32 damage; bool first; bool second; };
    const Case cases[] = {{0.1f, false, false}, {0.4f, true, false}, {0.9f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        FallingVehicle* ghost = addCar(Point3F(0, 0, 10), true);
        ghost->setDamageLevel(c.damage);
        ghost->advanceFrame(0.1f);
        EXPECT_EQ(ghost->damageEmitter(0)->particleCount() > 0, c.first);
        EXPECT_EQ(ghost->damageEmitter(1)->particleCount() > 0, c.second);
    }
    // No areas declared: no smoke at any damage.
    carData.numDmgEmitterAreas = 0.0f;
    FallingVehicle* ghost = addCar(Point3F(0, 0, 10), true);
    ghost->setDamageLevel(0.9f);
    ghost->advanceFrame(0.1f);
    EXPECT_EQ(ghost->damageEmitter(1)->particleCount(), 0u);
}

TEST_F(VehicleEffectsTest, TheChaseCameraLagsBehindTheVelocityAndDecays) {
    carData.cameraLag = 0.5f;
    carData.cameraDecay = 2.0f;
    FallingVehicle* ghost = addCar(Point3F(0, 0, 10), true);
    ghost->body().linMomentum.set(8, 0, 0); // 4 units a second
    ghost->body().refreshVelocities();
    ghost->advanceFrame(0.1f);
    EXPECT_NEAR(ghost->cameraLagOffset().x, -0.1f * 0.5f * 4.0f, 1e-5f);
    ghost->body().linMomentum.set(0, 0, 0);
    ghost->body().refreshVelocities();
    ghost->advanceFrame(0.1f);
    EXPECT_NEAR(ghost->cameraLagOffset().x, -0.2f * (1.0f - 0.1f * 2.0f), 1e-5f);
}

} // namespace
