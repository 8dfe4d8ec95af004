// For the vehicle tests: a vehicle kind whose force step is plain gravity and which collides
// with the test world's solid boxes, and a fixture that adds such vehicles on the server or
// as ghosts and hands updates from one to another.
#pragma once

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "game/vehicles/vehicle.h"
#include "playerTestWorld.h"
#include "sim/netConnection.h"
#include "support/scriptRun.h"

#include <memory>
#include <string>
#include <vector>

namespace VehicleTests {

const Box3F CarBox(Point3F(-1.0f, -2.0f, 0.0f), Point3F(1.0f, 2.0f, 1.0f));

class FallingVehicle : public Vehicle {
public:
    explicit FallingVehicle(const Box3F& box) { setObjBox(box); }
    // As every kind does, it joins the world's container.
    bool onAdd() override {
        if (!Vehicle::onAdd()) {
            return false;
        }
        addToWorld();
        return true;
    }
    void onRemove() override {
        removeFromWorld();
        Vehicle::onRemove();
    }
    void updateForces(F32) override {
        mRigid.force.set(0.0f, 0.0f, RigidBodySteps::Gravity * mRigid.mass);
    }
    // The box as its collision polygons, as a shape's collision detail gives them.
    bool emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) override {
        list->setCurrentObject(this);
        list->applyObjectTransform(getTransform(), getScale());
        list->emitBox(getObjBox());
        return true;
    }
    U32 getCollisionMask() const override { return StaticShapeObjectType; }
    void predict(S32 ticks) { mPredictionCount = ticks; }
    void setCoverage(F32 coverage, U32 liquidType) {
        mWaterCoverage = coverage;
        mLiquidType = liquidType;
    }
    void setDamaged(DamageState state) { mDamageState = state; }
    void setDamageLevel(F32 damage) { mDamage = damage; }
    void setJetting(bool jetting) { mJetting = jetting; }
};

class VehicleWorld : public PlayerTestWorld::World {
protected:
    void SetUp() override {
        World::SetUp();
        carData.mass = 2.0f;
        carData.drag = 0.0f;
        carData.bodyRestitution = 0.2f;
        carData.bodyFriction = 0.5f;
        carData.integration = 4;
        carData.maxEnergy = 10.0f;
        ASSERT_TRUE(carData.assignDataBlockId() && carData.addToSimNamed("CarData"));
    }
    void TearDown() override {
        for (auto& car : cars) {
            if (car->isProperlyAdded()) {
                car->removeFromSim();
            }
        }
        carData.removeFromSim();
        World::TearDown();
    }
    FallingVehicle* addCar(const Point3F& position, bool ghost = false) {
        cars.push_back(std::make_unique<FallingVehicle>(CarBox));
        FallingVehicle* car = cars.back().get();
        car->setModStaticFields(true);
        if (ghost) {
            car->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(car->setDataBlock(&carData));
        EXPECT_TRUE(car->addToSim());
        Matrix44F at;
        at.setColumn(3, position);
        car->setTransform(at);
        return car;
    }
    // A ghost not yet added, bound to the datablock.
    FallingVehicle* newGhost() {
        cars.push_back(std::make_unique<FallingVehicle>(CarBox));
        FallingVehicle* ghost = cars.back().get();
        ghost->setNetFlags(NetObject::IsGhost);
        EXPECT_TRUE(ghost->setDataBlock(&carData));
        return ghost;
    }
    // The update for mask as packed for the connection, read by to; false when refused.
    bool deliver(Vehicle* from, Vehicle* to, U32 mask, NetConnection* connection = nullptr) {
        U8 buffer[2048] = {};
        BitStream out(buffer, sizeof(buffer));
        from->packUpdate(connection, mask, &out);
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        NetConnection::clearPacketError();
        to->unpackUpdate(nullptr, &in);
        const bool good = !in.hasError() && NetConnection::getPacketError()[0] == '\0';
        NetConnection::clearPacketError();
        return good;
    }

    VehicleData carData;
    std::vector<std::unique_ptr<FallingVehicle>> cars;
};

} // namespace VehicleTests
