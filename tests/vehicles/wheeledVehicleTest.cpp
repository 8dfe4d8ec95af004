// Wheeled vehicles in a built world: the wheel methods, spin under engine, brakes and the
// engine brake, the drive limit, standing on the springs and driving off, losing the ground,
// and the wheels' update to clients.
#include "console/consoleCall.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/vehicles/wheeledVehicle.h"
#include "playerTestWorld.h"
#include "shapeBaseTestSupport.h"
#include "platform/glEntryTable.h"
#include "sim/netConnection.h"
#include "support/offscreenGL.h"
#include "support/scriptRun.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Exercises wheeled vehicles through script calls, single physics steps, whole ticks, network
// updates and drawing. The fixture writes the body shapes first, then creates the tire, spring and
// vehicle datablocks that load or refer to them, and addCar builds cars on top of those. Spin is
// tested by applying a move and calling updateForces directly, while standing and driving use full
// ticks on a floor. The drawing fixture reuses all this and counts lit pixels in an offscreen
// window.
class Car : public WheeledVehicle {
public:
    void setJetting(bool jetting) { mJetting = jetting; }
};

class WheeledVehicleTest : public PlayerTestWorld::World {
protected:
    void SetUp() override {
        World::SetUp();
        ShapeTestFiles::startResources();
        // The list order sets the wheel numbers: 0 and 1 are the front pair at y 1.5, 2 and 3 the
        // rear pair. The tests rely on this numbering.
        writeBody("shapes/car.dts", {{"hub0", Point3F(-1, 1.5f, 0)},
                                     {"hub1", Point3F(1, 1.5f, 0)},
                                     {"hub2", Point3F(-1, -1.5f, 0)},
                                     {"hub3", Point3F(1, -1.5f, 0)}});
        writeBody("shapes/sled.dts", {});
        run("datablock WheeledVehicleTire(TestTire) { radius = 0.4; staticFriction = 2;"
            "  kineticFriction = 1; };"
            "datablock WheeledVehicleSpring(TestSpring) { length = 0.5; force = 60; damping = 8;"
            "  antiSwayForce = 5; };");
        tire = dynamic_cast<WheeledVehicleTire*>(Sim::lookupObject("TestTire"));
        spring = dynamic_cast<WheeledVehicleSpring*>(Sim::lookupObject("TestSpring"));
        // A script that failed to make either block, or made one of another type, leaves a null
        // pointer here and the test stops before any car is fitted.
        ASSERT_TRUE(tire && spring);
        carData = declare("TestCar", "shapes/car.dts");
        sledData = declare("TestSledCar", "shapes/sled.dts");
    }
    void TearDown() override {
        for (auto& car : cars) {
            // Cars leave the simulation before the datablocks they use are deleted. The drawing
            // test removes its own cars, so those are skipped here.
            if (car->isProperlyAdded()) {
                car->removeFromSim();
            }
        }
        for (const char* name : {"TestCar", "TestSledCar", "TestTire", "TestSpring"}) {
            if (SimObject* object = Sim::lookupObject(name)) {
                object->deleteSelf();
            }
        }
        World::TearDown();
        ResManager::destroy();
    }
    void writeBody(const char* path, const std::vector<std::pair<std::string, Point3F>>& hubs) {
        std::vector<std::string> names;
        for (const auto& hub : hubs) {
            names.push_back(hub.first);
        }
        ShapeFiles::ShapeDescription shape = ShapeTestFiles::skeletonWith(names);
        const size_t first = shape.defaultTrans.size() - hubs.size();
        for (size_t i = 0; i < hubs.size(); ++i) {
            shape.defaultTrans[first + i] = hubs[i].second;
        }
        // The body's box is 2 wide, 4 long and 1 high, with its underside level with the hubs at z
        // 0, so the springs and tires hang below it.
        shape.bounds = Box3F(Point3F(-1, -2, 0), Point3F(1, 2, 1));
        ShapeTestFiles::writeShape(working, path, shape);
    }
    WheeledVehicleData* declare(const char* name, const char* shape) {
        WheeledVehicleData* data = new WheeledVehicleData;
        data->shapeFile = internString(shape);
        // The expected spins are worked out from these values, so changing the mass or a torque
        // means changing the spin cases too. Drag is zero.
        data->mass = 2.0f;
        data->drag = 0.0f;
        data->integration = 4;
        data->engineTorque = 4.0f;
        data->engineBrake = 2.0f;
        data->brakeTorque = 8.0f;
        data->maxWheelSpeed = 20.0f;
        data->maxEnergy = 100.0f;
        EXPECT_TRUE(data->assignDataBlockId() && data->addToSimNamed(name));
        char error[256] = {};
        EXPECT_TRUE(data->preloadResources(true, error, sizeof(error))) << error;
        return data;
    }
    // Without a datablock the car gets the four-hub one. The fixture owns the car, so the returned
    // pointer must not be deleted by the test. With fitted false the wheels are left without tire
    // and spring.
    Car* addCar(const Point3F& position, WheeledVehicleData* data = nullptr, bool ghost = false,
                bool fitted = true) {
        cars.push_back(std::make_unique<Car>());
        Car* car = cars.back().get();
        car->setModStaticFields(true);
        if (ghost) {
            // Set before addToSim, so that the car joins the simulation as a ghost from the start.
            car->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(car->setDataBlock(data ? data : carData));
        EXPECT_TRUE(car->addToSim());
        Matrix44F at;
        at.setColumn(3, position);
        car->setTransform(at);
        for (S32 i = 0; fitted && i < car->getWheelCount(); ++i) {
            car->setWheelTire(i, tire);
            car->setWheelSpring(i, spring);
        }
        return car;
    }
    // Calls the method through script by object id, since the cars have no names: for id 12 the
    // script is "return 12.getWheelCount();". The result is text, so true and false come back as
    // "1" and "0".
    std::string call(Car* car, const std::string& method) {
        return run("return " + std::to_string(car->getId()) + "." + method + ";");
    }

    WorkingFolder working;
    WheeledVehicleTire* tire = nullptr;
    WheeledVehicleSpring* spring = nullptr;
    WheeledVehicleData* carData = nullptr;
    WheeledVehicleData* sledData = nullptr;
    std::vector<std::unique_ptr<Car>> cars;
};

TEST_F(WheeledVehicleTest, TheWheelMethodsCheckTheirIndexAndDatablock) {
    Car* car = addCar(Point3F(0, 0, 10), nullptr, false, false);
    EXPECT_EQ(call(car, "getWheelCount()"), "4");
    // Front hubs steer from the start; the rear ones keep 0 until script sets them.
    EXPECT_EQ(car->wheel(0).steering, 1.0f);
    EXPECT_EQ(car->wheel(2).steering, 0.0f);
    struct Case { const char* method; const char* result; };
    // The cases run in order on one car and their effects add up. Valid indices are 0 to 3, so 4,
    // -1 and 9 are refused, as are a block of the wrong type and an unknown name.
    const Case cases[] = {
        {"setWheelSteering(2, 2.5)", "1"},  {"setWheelSteering(4, 0)", "0"},
        {"setWheelPowered(3, 0)", "1"},     {"setWheelPowered(-1, 0)", "0"},
        {"setWheelTire(1, TestTire)", "1"}, {"setWheelTire(1, TestSpring)", "0"},
        {"setWheelTire(9, TestTire)", "0"}, {"setWheelSpring(1, TestSpring)", "1"},
        {"setWheelSpring(0, NoSuchBlock)", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(call(car, c.method), c.result);
    }
    // Script passed 2.5: the value is limited to 1, and the call still reports success.
    EXPECT_EQ(car->wheel(2).steering, 1.0f);
    EXPECT_FALSE(car->wheel(3).powered);
    // Wheel 1 was given its tire, then a spring in the tire's place, then its spring. Being
    // complete shows that the refused call did not take the tire away.
    EXPECT_TRUE(car->wheel(1).isComplete());
    EXPECT_NE(car->dirtyMask() & WheeledVehicle::WheelMask, 0u);

    Car* sled = addCar(Point3F(5, 0, 10), sledData);
    EXPECT_EQ(call(sled, "getWheelCount()"), "0");
    EXPECT_EQ(call(sled, "setWheelSteering(0, 1)"), "0");
    EXPECT_EQ(sled->nextFreeMask(), 0x2000000u);
}

TEST_F(WheeledVehicleTest, SpinFollowsTheEngineTheBrakesAndTheDriveLimit) {
    // A step changes the spin by dt * torque / share: 0.008 * 4 / 0.5 = 0.064 for the engine,
    // twice that when jetting or braking, and 0.032 for the engine brake.
    const F32 dt = 0.008f;
    const F32 share = 2.0f / 4.0f; // mass per wheel
    struct Case { const char* name; F32 throttle; bool jet; bool brake; F32 spin; F32 after; };
    // The slow wheel's 0.01 is less than the engine brake's step of 0.032, so it stops at 0
    // instead of turning backwards. Braking replaces the drive: -10 becomes -9.872 although the
    // throttle is full. A spin of 50 on a radius of 0.4 moves the rim at 20, the datablock's
    // maxWheelSpeed, so the engine adds nothing.
    const Case cases[] = {
        {"engine forward", 1.0f, false, false, 0.0f, dt * 4.0f / share},
        {"jetting doubles it", 1.0f, true, false, 0.0f, dt * 8.0f / share},
        {"not in reverse", -1.0f, true, false, 0.0f, -dt * 4.0f / share},
        {"engine brake", 0.0f, false, false, 10.0f, 10.0f - dt * 2.0f / share},
        {"engine brake stops a slow wheel", 0.0f, false, false, 0.01f, 0.0f},
        {"brakes", 1.0f, false, true, -10.0f, -10.0f + dt * 8.0f / share},
        {"at the top speed no drive", 1.0f, false, false, 50.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Car* car = addCar(Point3F(0, 0, 50)); // in the air: no tire forces
        car->setEnergyLevel(50.0f);
        MoveCommand move;
        move.y = c.throttle;
        move.trigger[2] = c.brake ? 1 : 0;
        move.trigger[3] = c.jet ? 1 : 0;
        // The move comes first because updateForces works from the throttle, brake and jet state
        // it leaves. The spin is then set by hand so each case starts from a known value.
        car->applyMove(&move);
        car->wheel(0).avel = c.spin;
        car->updateForces(dt);
        EXPECT_NEAR(car->wheel(0).avel, c.after, 1e-4f);
        EXPECT_TRUE(car->wheel(0).slipping); // no ground under it
    }
}

TEST_F(WheeledVehicleTest, ACarStandsOnItsSpringsAndDrivesOff) {
    addFloor();
    Car* car = addCar(Point3F(0, 0, 0.8f));
    // Ticks without a move give the car time to drop onto its springs and come to rest before it
    // is measured.
    for (U32 tick = 0; tick < 100; ++tick) {
        car->tick(nullptr);
    }
    for (S32 i = 0; i < 4; ++i) {
        EXPECT_TRUE(car->wheel(i).surfaceContact) << i;
        // An extension of 1 is a spring at full length; anything less means it is compressed under
        // the car.
        EXPECT_LT(car->wheel(i).extension, 1.0f) << i;
    }
    const Point3F parked = car->getPosition();
    EXPECT_GT(parked.z, 0.3f);
    // A full spring of 0.5 plus a tire radius of 0.4 holds the hubs 0.9 above the ground, so a
    // parked car must sit lower than that.
    EXPECT_LT(parked.z, 0.9f);
    EXPECT_LT(car->getVelocity().length(), 0.2f);

    MoveCommand go;
    go.y = 1.0f;
    for (U32 tick = 0; tick < 60; ++tick) {
        car->tick(&go);
    }
    EXPECT_GT(car->getPosition().y, parked.y + 0.5f);
    // Checked again after driving, so that a car sinking into the floor while it moves forward is
    // caught.
    EXPECT_GT(car->getPosition().z, 0.3f);
}

TEST_F(WheeledVehicleTest, TheWheelsReachAGhostAndABadBlockIsAPacketError) {
    Car* car = addCar(Point3F(0, 0, 10));
    car->setWheelPowered(2, false);
    car->setWheelSteering(3, -0.5f);
    // Left unfitted, so any tire or spring found on the ghost below must have come from the
    // update.
    Car* ghost = addCar(Point3F(0, 0, 10), nullptr, true, false);
    U8 buffer[2048] = {};
    BitStream out(buffer, sizeof(buffer));
    car->packUpdate(nullptr, WheeledVehicle::WheelMask | Vehicle::PositionMask, &out);
    // The reader gets only the bytes written, rounded up: 13 bits make 2 bytes. Reading much
    // further than was packed then runs off the end instead of finding the buffer's zeros.
    BitStream in(buffer, (out.getBitPosition() + 7) / 8);
    // The error text is shared by all connections, so an earlier message must be cleared before
    // the check below means anything.
    NetConnection::clearPacketError();
    ghost->unpackUpdate(nullptr, &in);
    EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
    EXPECT_EQ(ghost->wheel(1).tire, tire);
    EXPECT_EQ(ghost->wheel(1).spring, spring);
    EXPECT_FALSE(ghost->wheel(2).powered);
    EXPECT_EQ(ghost->wheel(3).steering, -0.5f);

    // A spring where the tire belongs.
    U8 forged[2048] = {};
    BitStream bad(forged, sizeof(forged));
    // The base class's part is written with an empty mask, then the wheel part by hand: two flags,
    // the tire's id, the spring's id, a flag and the steering. The id in the tire's place exists
    // but belongs to a spring, so it is the type that must be refused.
    car->Vehicle::packUpdate(nullptr, 0, &bad);
    bad.writeBool(true);
    bad.writeBool(true);
    bad.writeUnsigned(spring->getId() - SimDataBlock::FirstId, GameBase::DataBlockIdBits);
    bad.writeUnsigned(spring->getId() - SimDataBlock::FirstId, GameBase::DataBlockIdBits);
    bad.writeBool(true);
    bad.write(0.0f);
    BitStream again(forged, (bad.getBitPosition() + 7) / 8);
    ghost->unpackUpdate(nullptr, &again);
    EXPECT_STREQ(NetConnection::getPacketError(), "Invalid packet WheeledVehicle::unpackUpdate()");
    NetConnection::clearPacketError();
    // The refused update leaves the tire from the earlier good one in place.
    EXPECT_EQ(ghost->wheel(0).tire, tire);
}

// Seen from above, world x and y -3..3 over the window.
class WheeledVehicleDrawTest : public WheeledVehicleTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(openOffscreenGL(100, 100)); }
    // Pixels not black in a 10 x 10 square about the world point.
    static U32 drawnNear(F32 x, F32 y) {
        // The window shows 10 pixels per unit: the hub at (-1, 1.5) falls on pixel (20, 45), and
        // the square reaches half a unit to each side, well short of the other hubs.
        const S32 px = S32((x + 3.0f) / 6.0f * 60.0f);
        const S32 py = S32((y + 3.0f) / 6.0f * 60.0f);
        U8 pixels[10 * 10 * 4] = {};
        glReadPixels(px - 5, py - 5, 10, 10, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        U32 count = 0;
        for (U32 i = 0; i < 100; ++i) {
            // Alpha is left out because clear sets it to full, which would make every background
            // pixel count as drawn.
            count += (pixels[4 * i] | pixels[4 * i + 1] | pixels[4 * i + 2]) != 0 ? 1 : 0;
        }
        return count;
    }
    static void clear() {
        glViewport(0, 0, 60, 60);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // With an identity model view the viewer looks down -z, so world x and y run right and up
        // in the window, as drawnNear assumes.
        glOrtho(-3, 3, -3, 3, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
};

TEST_F(WheeledVehicleDrawTest, EachTireIsDrawnAtItsHub) {
    ShapeTestFiles::writeShape(working, "shapes/wheel.dts", ShapeFiles::cubeShape());
    // SetUp declares the tire without a shape, so it is given one and loaded before a car is
    // fitted with it.
    tire->shapeFile = internString("shapes/wheel.dts");
    char error[256] = {};
    ASSERT_TRUE(tire->preloadResources(false, error, sizeof(error))) << error;
    // The bare car goes first to show that the body draws nothing at the hubs; pixels found there
    // in the second pass then belong to the tires.
    for (bool fitted : {false, true}) {
        SCOPED_TRACE(fitted ? "tires" : "no tires");
        Car* car = addCar(Point3F(0, 0, 0), nullptr, true, fitted);
        clear();
        car->drawShape(nullptr, nullptr);
        for (const Point3F& hub : {Point3F(-1, 1.5f, 0), Point3F(1, -1.5f, 0)}) {
            EXPECT_EQ(drawnNear(hub.x, hub.y) > 0, fitted) << hub.x << " " << hub.y;
        }
        car->removeFromSim();
    }
}

} // namespace
