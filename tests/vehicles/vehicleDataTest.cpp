// The vehicle datablock: its defaults, the stream to clients and the preload that resolves
// what arrived by id.
#include "audio/audioProfile.h"
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/particleEmitterData.h"
#include "game/vehicles/vehicleData.h"

#include <gtest/gtest.h>

namespace {

// Follows a vehicle datablock from its defaults, through packing and unpacking, to preload.
// References to other objects travel as ids, and the tests pin down when an id becomes a pointer:
// the water sounds while the stream is read, the body sounds and emitters only in
// preloadResources(). They also check that preload takes the side it runs on into account.
TEST(VehicleDataTest, ADeclaredBlockCarriesTheDefaults) {
    VehicleData data;
    EXPECT_EQ(data.integration, 1);
    EXPECT_FLOAT_EQ(data.collisionTol, 0.1f);
    EXPECT_FLOAT_EQ(data.contactTol, 0.1f);
    EXPECT_FLOAT_EQ(data.maxSteeringAngle, 0.785f);
    EXPECT_FLOAT_EQ(data.jetForce, 500.0f);
    EXPECT_FLOAT_EQ(data.drag, 0.7f);
    EXPECT_FLOAT_EQ(data.density, 4.0f);
    EXPECT_TRUE(data.cameraRoll);
}

TEST(VehicleDataTest, OnlyTheDeclaredDamageAreasAreUsed) {
    struct Case { F32 areas; U32 used; };
    // The count is held between 0 and 2 and its fraction is dropped: -1 gives 0, 1.5 gives 1 and 7
    // gives 2.
    const Case cases[] = {{-1.0f, 0}, {0.0f, 0}, {1.0f, 1}, {1.5f, 1}, {2.0f, 2}, {7.0f, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.areas);
        VehicleData data;
        data.numDmgEmitterAreas = c.areas;
        EXPECT_EQ(data.damageAreaCount(), c.used);
    }
}

TEST(VehicleDataTest, TheStreamCarriesEveryValueAndKeepsIdsUntilPreload) {
    AudioProfile* thud = new AudioProfile;
    ASSERT_TRUE(thud->assignDataBlockId() && thud->addToSim());
    ParticleEmitterData* smoke = new ParticleEmitterData;
    // The emitter gets an id but is not added to the simulation, since only its id is needed for
    // the stream. That is why it is deleted directly at the end, while the registered sound goes
    // through deleteSelf().
    smoke->assignDataBlockId();
    VehicleData sent;
    sent.bodyRestitution = 0.25f;
    sent.bodyFriction = 0.75f;
    sent.body[VehicleData::HardImpactSound] = thud;
    sent.minImpactSpeed = 3.0f;
    sent.minRollSpeed = 4.0f;
    sent.maxSteeringAngle = 0.5f;
    sent.maxDrag = 6.0f;
    sent.minDrag = 7.0f;
    sent.integration = 0;
    sent.collisionTol = 0.2f;
    sent.contactTol = 0.3f;
    sent.massCenter.set(0, 0, -1);
    sent.massBox.set(1, 2, 3);
    sent.jetForce = 800.0f;
    sent.jetEnergyDrain = 2.0f;
    sent.minJetEnergy = 5.0f;
    sent.cameraRoll = false;
    sent.cameraLag = 0.1f;
    sent.cameraDecay = 0.2f;
    sent.cameraOffset = 1.5f;
    sent.triggerDustHeight = 4.0f;
    sent.dustHeight = 0.5f;
    sent.numDmgEmitterAreas = 2.0f;
    sent.hardSplashSoundVelocity = 9.0f;
    sent.waterSound[VehicleData::WaterWake] = thud;
    sent.damageEmitter[1] = smoke;
    // With no emitter pointer in this slot, the packer has to pass the stored id on, so a block
    // that was itself received can be sent again before preload.
    sent.splashEmitterId[0] = 77; // received earlier, still unresolved
    sent.damageEmitterOffset[1].set(1, 2, 3);
    sent.damageLevelTolerance[0] = 0.3f;
    sent.damageLevelTolerance[1] = 0.6f;
    sent.splashFreqMod = 100.0f;
    sent.collDamageMultiplier = 0.5f;

    U8 buffer[4096] = {};
    BitStream out(buffer, sizeof(buffer));
    sent.packToStream(&out);
    VehicleData got;
    BitStream in(buffer, sizeof(buffer));
    got.unpackFromStream(&in);
    ASSERT_FALSE(in.hasError());
    // Reader and writer must end on the same bit, or a field was skipped or read at another width.
    EXPECT_EQ(in.getBitPosition(), out.getBitPosition());
    // The floats are compared exactly, even 0.1 and 0.3, so the stream has to carry them at full
    // precision.
    EXPECT_EQ(got.bodyRestitution, 0.25f);
    EXPECT_EQ(got.bodyFriction, 0.75f);
    // A sound that was not set arrives as id 0.
    EXPECT_EQ(got.bodyId[VehicleData::SoftImpactSound], 0u);
    EXPECT_EQ(got.bodyId[VehicleData::HardImpactSound], thud->getId());
    // The sound is registered and could be found by its id, yet the pointer stays null, because
    // unpacking leaves body sounds to preload.
    EXPECT_EQ(got.body[VehicleData::HardImpactSound], nullptr);
    EXPECT_EQ(got.minImpactSpeed, 3.0f);
    EXPECT_EQ(got.minRollSpeed, 4.0f);
    EXPECT_EQ(got.maxSteeringAngle, 0.5f);
    EXPECT_EQ(got.maxDrag, 6.0f);
    EXPECT_EQ(got.minDrag, 7.0f);
    EXPECT_EQ(got.integration, 0);
    EXPECT_EQ(got.collisionTol, 0.2f);
    EXPECT_EQ(got.contactTol, 0.3f);
    EXPECT_EQ(got.massCenter, Point3F(0, 0, -1));
    EXPECT_EQ(got.massBox, Point3F(1, 2, 3));
    EXPECT_EQ(got.jetForce, 800.0f);
    EXPECT_EQ(got.jetEnergyDrain, 2.0f);
    EXPECT_EQ(got.minJetEnergy, 5.0f);
    EXPECT_FALSE(got.cameraRoll);
    EXPECT_EQ(got.cameraLag, 0.1f);
    EXPECT_EQ(got.cameraDecay, 0.2f);
    EXPECT_EQ(got.cameraOffset, 1.5f);
    EXPECT_EQ(got.triggerDustHeight, 4.0f);
    EXPECT_EQ(got.dustHeight, 0.5f);
    EXPECT_EQ(got.numDmgEmitterAreas, 2.0f);
    EXPECT_EQ(got.hardSplashSoundVelocity, 9.0f);
    EXPECT_EQ(got.waterSound[VehicleData::WaterWake], thud); // resolved while reading
    EXPECT_EQ(got.waterSound[VehicleData::ExitWater], nullptr);
    EXPECT_EQ(got.damageEmitterId[1], smoke->getId());
    EXPECT_EQ(got.damageEmitter[1], nullptr);
    EXPECT_EQ(got.splashEmitterId[0], 77u);
    EXPECT_EQ(got.damageEmitterOffset[1], Point3F(1, 2, 3));
    EXPECT_EQ(got.damageLevelTolerance[0], 0.3f);
    EXPECT_EQ(got.damageLevelTolerance[1], 0.6f);
    EXPECT_EQ(got.splashFreqMod, 100.0f);
    EXPECT_EQ(got.collDamageMultiplier, 0.5f);
    thud->deleteSelf();
    delete smoke;
}

TEST(VehicleDataTest, PreloadResolvesSoundsOnClientsAndEmittersEverywhere) {
    AudioProfile* thud = new AudioProfile;
    ASSERT_TRUE(thud->assignDataBlockId() && thud->addToSim());
    // The particle data is created first because the emitter refers to it by name; at the end they
    // are deleted in the opposite order.
    Con::evaluateScript("new ParticleData(VehicleSmoke) {};"
                        "new ParticleEmitterData(VehicleSmokeEmitter) { particles = VehicleSmoke; };",
                        false, nullptr);
    ParticleEmitterData* smoke = asParticleEmitterData(Sim::lookupObject("VehicleSmokeEmitter"));
    ASSERT_NE(smoke, nullptr);
    struct Case { bool server; bool soundResolved; };
    // The flag is the server argument of preload: a client gets the sound pointer, a server does
    // not, and the emitter is resolved in both cases.
    const Case cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        VehicleData data;
        data.bodyId[VehicleData::SoftImpactSound] = thud->getId();
        data.dustEmitterId = smoke->getId();
        // An id that leads to an object of another type, or to none, leaves its pointer null, and
        // preload still returns true.
        data.damageEmitterId[2] = thud->getId(); // not an emitter
        data.splashEmitterId[1] = 4000;          // names nothing
        char error[256] = {};
        EXPECT_TRUE(data.preloadResources(c.server, error, sizeof(error)));
        EXPECT_EQ(data.body[VehicleData::SoftImpactSound] == thud, c.soundResolved);
        EXPECT_EQ(data.dustEmitter, smoke);
        EXPECT_EQ(data.damageEmitter[2], nullptr);
        EXPECT_EQ(data.splashEmitter[1], nullptr);
    }
    smoke->deleteSelf();
    Sim::lookupObject("VehicleSmoke")->deleteSelf();
    thud->deleteSelf();
}

} // namespace
