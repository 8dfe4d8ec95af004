// The vehicle's client dressing: its emitters made from the datablock and deleted with it,
// dust in the colours of the ground's material, damage smoke by damage level, and the chase
// camera's lag.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/fileStream.h"
#include "dgl/gBitmap.h"
#include "dgl/materialPropertyMap.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "terrain/terrData.h"
#include "terrain/terrainTestFiles.h"
#include "vehicleTestSupport.h"

#include <gtest/gtest.h>

using namespace VehicleTests;

namespace {

// Ghost cars are built here with emitters named in the shared datablock, then moved by single
// frames so that particle counts, colours and camera offset can be read back. The fixture makes
// one particle and one emitter datablock by script, and the tests put that emitter into slots of
// carData. Those slots must be filled before addCar, which binds the datablock and adds the car.
// After that, advanceFrame drives the effects from the body's velocity, the damage and the ground
// below. Expected values assume the mass of 2 set by the base fixture.
class VehicleEffectsTest : public VehicleWorld {
protected:
    void SetUp() override {
        VehicleWorld::SetUp();
        // The particle comes first because the emitter refers to it by name. Its life of 2000 ms
        // far outlasts the 0.1 s frames used below, so what a frame emits is still alive when
        // counted; a 10 ms period leaves room for about ten in one frame.
        run("new ParticleData(VehicleFxParticle) { lifetimeMS = 2000; };"
            "new ParticleEmitterData(VehicleFxEmitter) { particles = VehicleFxParticle;"
            "  ejectionPeriodMS = 10; };");
        smoke = asParticleEmitterData(Sim::lookupObject("VehicleFxEmitter"));
        ASSERT_NE(smoke, nullptr);
    }
    void TearDown() override {
        // Cars and their datablock go first, since they refer to the emitter datablock deleted
        // below.
        VehicleWorld::TearDown();
        // The emitter goes before the particle it names. Looking them up by name also copes with a
        // set-up that stopped half way.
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
    // Filling only one slot in each array shows that slots keep their index: the empty ones must
    // stay null on the ghost.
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
    // The id is taken while the emitter exists. Looking it up afterwards shows that the object
    // itself is gone, not only the ghost's pointer to it.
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
    // With tolerances 0.3 and 0.6, damage 0.1 reaches neither level, 0.4 lies between them and 0.9
    // passes both. Only the highest level reached smokes, so at 0.9 the first emitter is silent.
    const Case cases[] = {{0.1f, false, false}, {0.4f, true, false}, {0.9f, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        // A new ghost for each case starts with empty emitters, so no particles carry over from
        // the case before.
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
    // The emitter still exists, because its slot is filled; it just emits nothing. Hence the count
    // is checked and not the pointer.
    EXPECT_EQ(ghost->damageEmitter(1)->particleCount(), 0u);
}

TEST_F(VehicleEffectsTest, TheChaseCameraLagsBehindTheVelocityAndDecays) {
    carData.cameraLag = 0.5f;
    carData.cameraDecay = 2.0f;
    FallingVehicle* ghost = addCar(Point3F(0, 0, 10), true);
    ghost->body().linMomentum.set(8, 0, 0); // 4 units a second
    // Velocity is derived from momentum, so it must be refreshed after each direct change or the
    // frame would use the old one.
    ghost->body().refreshVelocities();
    ghost->advanceFrame(0.1f);
    // The full 0.1 x 0.5 x 4 = 0.2 is expected, against the motion: decay must not touch the lag
    // added in the same frame.
    EXPECT_NEAR(ghost->cameraLagOffset().x, -0.1f * 0.5f * 4.0f, 1e-5f);
    ghost->body().linMomentum.set(0, 0, 0);
    ghost->body().refreshVelocities();
    ghost->advanceFrame(0.1f);
    // With no velocity only decay is left: 0.2 x 0.8 = 0.16. The factor is linear in the frame
    // time; an exponential one would give about 0.164 and miss the tolerance.
    EXPECT_NEAR(ghost->cameraLagOffset().x, -0.2f * (1.0f - 0.1f * 2.0f), 1e-5f);
}

} // namespace

TEST_F(VehicleEffectsTest, DustTakesTheColoursOfTheGroundsMaterial) {
    using namespace TestTerrains;
    WorkingFolder working;
    ResManager::create(false);
    // Both creators are registered before any file of their kind is loaded.
    ResManager::get()->setCreateFunction(".ter", constructTerrainFile);
    ResManager::get()->setCreateFunction(".dbm", constructBitmapDBM);
    // A flat ground of "sand" at height 10, and its picture beside the terrain file.
    std::unique_ptr<TerrainFile> file =
        makeTerrain([](U32, U32) { return U16(10 * TerrainFile::HeightScale); });
    // The name "sand" ties three things together: the terrain's material, the picture's file name
    // and the mapping added by script.
    file->materialNames[0] = StringTable::global()->intern("sand", true);
    working.folder().write("terrains/flat.ter", writtenBytes(*file));
    ResManager::get()->addFile("terrains/flat.ter");
    // The pixels are never filled in; the expected hue comes from the mapping string alone.
    GBitmap picture(8, 8, false, GBitmap::RGB);
    FileStream stream;
    ASSERT_TRUE(ResManager::get()->createFileForWrite(stream, "terrains/sand.dbm", File::Write));
    ASSERT_TRUE(picture.writeDbm(stream));
    stream.close();
    U32 crc = 0;
    ASSERT_TRUE(ResManager::get()->getCRC("terrains/flat.ter", crc, InitialCrc));
    run("addMaterialMapping(\"sand\", \"color: 0.8 0.6 0.2 1 0.5\");");

    auto* ground = new TerrainBlock;
    ground->setNetFlags(NetObject::IsGhost);
    ground->assignFieldByName("terrainFile", "terrains/flat.ter");
    // The ghost terrain is given its file name and checksum before it is added, as a client would
    // have them from the first update.
    sendInitialState(ground, crc, "terrains/flat.ter", nullptr, nullptr);
    ASSERT_TRUE(ground->addToSim());

    smoke->useEmitterColors = true; // as a dust emitter's datablock says
    carData.dustEmitter = smoke;
    // The ground is at 10 and the car's box starts at its origin, 11, so it hovers 1 unit up, well
    // inside the trigger height of 5.
    carData.triggerDustHeight = 5.0f;
    FallingVehicle* car = addCar(Point3F(0, 0, 11), true);
    ASSERT_NE(car->dustEmitter(), nullptr);
    car->advanceFrame(0.1f);
    ASSERT_GT(car->dustEmitter()->particleCount(), 0u);
    // The particles fade as they age; the hue is the material's (the emitter's own is black).
    const ColorF dust = car->dustEmitter()->averageColor();
    // This guards the divisions below: red must be clearly present before ratios mean anything.
    // From the mapping, 0.6 / 0.8 = 0.75 and 0.2 / 0.8 = 0.25.
    ASSERT_GT(dust.red, 0.5f);
    EXPECT_NEAR(dust.green / dust.red, 0.75f, 0.02f);
    EXPECT_NEAR(dust.blue / dust.red, 0.25f, 0.02f);

    car->removeFromSim();
    ground->deleteSelf();
    // The mappings sit in a shared instance and would otherwise carry over into later tests.
    MaterialPropertyMap::instance()->mappings.clear();
    ResManager::destroy();
}
