// The vehicle blocker: its box from the dimensions, one convex per working list, a vehicle
// coming to rest on it, and its update read whole or refused.
#include "collision/boxConvex.h"
#include "core/bitStream.h"
#include "game/vehicles/vehicleBlocker.h"
#include "sim/netConnection.h"
#include "vehicleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace VehicleTests;

namespace {

// A falling vehicle that also collides with blockers, as every kind does.
class BlockedVehicle : public FallingVehicle {
public:
    BlockedVehicle() : FallingVehicle(CarBox) {}
    // The mask holds the blocker bit alone, so nothing else in the world can be what stops this
    // vehicle.
    U32 getCollisionMask() const override { return VehicleBlockerObjectType; }
};

class VehicleBlockerTest : public VehicleWorld {
protected:
    // Dimensions and placement are set before the blocker is added, so it enters the simulation
    // with its final box. The fixture keeps no record of it: each test has to call deleteSelf() on
    // what it gets.
    VehicleBlocker* addBlocker(const char* dimensions, const Point3F& position) {
        VehicleBlocker* blocker = new VehicleBlocker;
        blocker->assignFieldByName("dimensions", dimensions);
        Matrix44F at;
        at.setColumn(3, position);
        blocker->setTransform(at);
        EXPECT_TRUE(blocker->addToSim());
        return blocker;
    }
};

TEST_F(VehicleBlockerTest, TheBoxStandsOnTheOriginAndOnlyTheTypeBitIsSet) {
    VehicleBlocker* blocker = addBlocker("2 3 4", Point3F(10, 0, 0));
    // The first two dimensions are half widths and the third is the full height, measured up from
    // the origin. So "2 3 4" makes a box 4 by 6 by 4, and placed at x = 10 its world box begins at
    // 10 - 2 = 8.
    EXPECT_EQ(blocker->getObjBox().min, Point3F(-2, -3, 0));
    EXPECT_EQ(blocker->getObjBox().max, Point3F(2, 3, 4));
    EXPECT_EQ(blocker->getWorldBox().min, Point3F(8, -3, 0));
    EXPECT_EQ(blocker->getTypeMask(), U32(VehicleBlockerObjectType));
    EXPECT_TRUE(blocker->isScopeAlways());
    blocker->deleteSelf();
}

TEST_F(VehicleBlockerTest, AskingTwiceWithOneWorkingListAddsOneConvex) {
    VehicleBlocker* blocker = addBlocker("1 1 1", Point3F(0, 0, 0));
    BoxConvex querier;
    const Box3F near(Point3F(-2, -2, -2), Point3F(2, 2, 2));
    blocker->collectConvexes(near, &querier);
    blocker->collectConvexes(near, &querier);
    S32 count = 0;
    // The working list is a ring with the querier's own node as its head, so the walk ends on
    // coming back to that node, and an empty list points at itself.
    for (WorkingSetNode* node = querier.workingList().workingNext; node != &querier.workingList();
         node = node->workingNext) {
        ++count;
    }
    EXPECT_EQ(count, 1);
    BoxConvex far;
    blocker->collectConvexes(Box3F(Point3F(50, 50, 50), Point3F(60, 60, 60)), &far);
    EXPECT_TRUE(far.workingList().workingNext == &far.workingList());
    blocker->deleteSelf();
}

TEST_F(VehicleBlockerTest, AVehicleComesToRestOnABlocker) {
    // A height of 1 from an origin at -1 puts the top face at z = 0, where the car dropped from z
    // = 1 should settle.
    VehicleBlocker* blocker = addBlocker("10 10 1", Point3F(0, 0, -1));
    cars.push_back(std::make_unique<BlockedVehicle>());
    FallingVehicle* car = cars.back().get();
    ASSERT_TRUE(car->setDataBlock(&carData) && car->addToSim());
    Matrix44F at;
    at.setColumn(3, Point3F(0, 0, 1));
    car->setTransform(at);
    // The limit of 400 ticks turns a car that never settles into a failed check instead of an
    // endless loop.
    for (U32 tick = 0; tick < 400 && !car->body().atRest; ++tick) {
        car->tick(nullptr);
    }
    EXPECT_TRUE(car->body().atRest);
    EXPECT_NEAR(car->getPosition().z, 0.0f, 0.15f);
    blocker->deleteSelf();
}

TEST_F(VehicleBlockerTest, TheUpdateCarriesPlacementScaleAndDimensions) {
    VehicleBlocker* blocker = addBlocker("2 3 4", Point3F(5, 6, 7));
    blocker->setScale(Point3F(2, 2, 2));
    U8 buffer[1024] = {};
    BitStream out(buffer, sizeof(buffer));
    blocker->packUpdate(nullptr, ~0u, &out);
    VehicleBlocker ghost;
    ghost.setNetFlags(NetObject::IsGhost);
    BitStream in(buffer, (out.getBitPosition() + 7) / 8);
    NetConnection::clearPacketError();
    ghost.unpackUpdate(nullptr, &in);
    EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
    EXPECT_EQ(ghost.dimensions(), Point3F(2, 3, 4));
    EXPECT_EQ(ghost.getObjBox().max, Point3F(2, 3, 4));
    EXPECT_EQ(ghost.getScale(), Point3F(2, 2, 2));
    EXPECT_EQ(ghost.getPosition(), Point3F(5, 6, 7));
    // Scale doubles the world box but leaves the object box alone: 5 + 2 * 2 = 9, 6 + 3 * 2 = 12
    // and 7 + 4 * 2 = 15.
    EXPECT_EQ(ghost.getWorldBox().max, Point3F(9, 12, 15));

    // A value that is not a number refuses the update whole.
    blocker->assignFieldByName("dimensions", "nan 1 1");
    BitStream bad(buffer, sizeof(buffer));
    // Packing does not stop the bad value; the refusal comes from the reading side, which reports
    // a packet error and leaves the ghost's earlier dimensions in place.
    blocker->packUpdate(nullptr, ~0u, &bad);
    BitStream again(buffer, (bad.getBitPosition() + 7) / 8);
    ghost.unpackUpdate(nullptr, &again);
    EXPECT_NE(NetConnection::getPacketError()[0], '\0');
    // The error is shared state and would otherwise carry over into later tests.
    NetConnection::clearPacketError();
    EXPECT_EQ(ghost.dimensions(), Point3F(2, 3, 4));
    blocker->deleteSelf();
}

} // namespace
