// Mounting and control on the server's tick list: a rider ticks after its mount, a
// controlled shape ticks once per tick after its controller and on its own again when let
// go; nodes past the mount points mount on node 0, and mounts that would carry themselves
// are refused.
#include "playerTestSupport.h"

#include "console/consoleVariables.h"
#include "game/tickList.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Fixture whose shapes share one datablock, Cart. Its script callbacks append to $mountLog, "m"
// for a mount and "u" for an unmount, each followed by the node passed in, so "m2u2" reads as on
// at node 2, then off at node 2.
class MountingTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        run("datablock ShapeBaseData(Cart) { maxEnergy = 1000; };"
            "function Cart::onMount(%db, %obj, %mount, %node) { $mountLog = $mountLog @ \"m\" @ %node; }"
            "function Cart::onUnmount(%db, %obj, %mount, %node) { $mountLog = $mountLog @ \"u\" @ %node; }"
            "$mountLog = \"\";");
        mCart = asShapeBaseData(Sim::lookupObject("Cart"));
        // A fatal failure in SetUp keeps the test body from running, so makeShape is not reached
        // with a null datablock.
        ASSERT_NE(mCart, nullptr);
    }

    ShapeBase* makeShape() {
        ShapeBase* shape = new ShapeBase;
        // EXPECT rather than ASSERT, because gtest's fatal checks can only be used in functions
        // returning void.
        EXPECT_TRUE(shape->setDataBlock(mCart));
        EXPECT_TRUE(shape->addToSim());
        mObjects.emplace_back(shape);
        return shape;
    }
    // Server ticks as the main loop runs them (the list re-ordered first).
    static void tickServer(U32 ticks) {
        TickList::server().advanceServerTime(ticks * TickList::TickMs, true);
    }
    // The place of the object in the server's tick order; -1 when it is not in it.
    static S32 tickPlace(GameBase* object) {
        // Walks the list from its head and counts members. A place greater than another is at
        // least 0, so the larger side of a comparison is known to be in the list.
        TickList& list = TickList::server();
        S32 place = 0;
        for (GameBase* member = list.first(); member; member = list.next(member), ++place) {
            if (member == object) {
                return place;
            }
        }
        return -1;
    }
    static std::string mountLog() { return Con::getVariableValue("$mountLog"); }

    ShapeBaseData* mCart = nullptr;
};

} // namespace

TEST_F(MountingTest, ARiderTicksAfterItsMountUntilItGetsOff) {
    ShapeBase* rider = makeShape();
    ShapeBase* mount = makeShape();
    tickServer(1);
    // Made first, the rider ticks first while unmounted. This starting order gives the later check
    // its meaning: mounting has to reverse it.
    ASSERT_LT(tickPlace(rider), tickPlace(mount));
    mount->mountObject(rider, 2);
    EXPECT_EQ(rider->tickAfterObject(), mount);
    // Mounting only records whom to tick after; the places are read after a tick, which re-orders
    // the list.
    tickServer(1);
    EXPECT_GT(tickPlace(rider), tickPlace(mount));
    mount->unmountObject(rider);
    EXPECT_EQ(rider->tickAfterObject(), nullptr);
    EXPECT_EQ(rider->getObjectMount(), nullptr);
    EXPECT_EQ(mountLog(), "m2u2");
}

TEST_F(MountingTest, AControlledShapeTicksOncePerTickAfterItsController) {
    ShapeBase* cart = makeShape();
    cart->setRechargeRate(1.0f); // one unit of energy per tick counts its ticks
    Player* driver = makeServerPlayer();
    driver->setControlObject(cart);
    // The cart no longer ticks by itself; from here its ticks come through the driver.
    EXPECT_FALSE(cart->isProcessingTicks());
    tickServer(5);
    // Five ticks at one unit each give 5. Ticking both by itself and through the driver would give
    // 10, and not ticking would give 0.
    EXPECT_EQ(cart->getEnergyLevel(), 5.0f);
    EXPECT_GT(tickPlace(cart), tickPlace(driver));

    driver->setControlObject(nullptr);
    EXPECT_TRUE(cart->isProcessingTicks());
    EXPECT_EQ(cart->tickAfterObject(), nullptr);
    tickServer(5);
    // 5 from before plus 5 ticks of its own; the maximum of 1000 is far off, so no clamping hides
    // an extra tick.
    EXPECT_EQ(cart->getEnergyLevel(), 10.0f);
}

// Two ordering rules meet here: a rider ticks after its mount, and a controlled shape after its
// controller. Control has to win whichever came first, or each would wait for the other.
TEST_F(MountingTest, ADriverOnItsMountTicksFirstAndAfterTheMountOnceItLetsGo) {
    struct Case {
        const char* name;
        bool mountFirst;
    };
    const Case cases[] = {{"mounted, then driving", true}, {"driving, then mounted", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeBase* vehicle = makeShape();
        Player* driver = makeServerPlayer();
        if (c.mountFirst) {
            vehicle->mountObject(driver, 0);
            driver->setControlObject(vehicle);
        } else {
            driver->setControlObject(vehicle);
            vehicle->mountObject(driver, 0);
        }
        EXPECT_EQ(vehicle->tickAfterObject(), driver);
        EXPECT_EQ(driver->tickAfterObject(), nullptr);
        tickServer(1);
        EXPECT_GT(tickPlace(vehicle), tickPlace(driver));

        driver->setControlObject(nullptr);
        EXPECT_TRUE(vehicle->isProcessingTicks());
        EXPECT_EQ(vehicle->tickAfterObject(), nullptr);
        // Letting go brings the rider's rule back without a new mountObject call, as the driver
        // still sits on the vehicle.
        EXPECT_EQ(driver->tickAfterObject(), vehicle);
        tickServer(1);
        EXPECT_GT(tickPlace(driver), tickPlace(vehicle));
        driver->deleteSelf();
        vehicle->deleteSelf();
    }
}

TEST_F(MountingTest, ANodePastTheMountPointsMountsOnNodeZero) {
    ShapeBase* mount = makeShape();
    ShapeBase* rider = makeShape();
    mount->mountObject(rider, 40);
    EXPECT_EQ(rider->getObjectMount(), mount);
    // The node is stored as 0, while the onMount script still receives the 40 asked for. That is
    // why the log below reads "m40u0m40": the unmount reports the stored node.
    EXPECT_EQ(rider->getMountNode(), 0);
    EXPECT_EQ(mount->getMountNodeObject(0), rider);
    // Mounting again where it rides gets it off and on again.
    mount->mountObject(rider, 40);
    EXPECT_EQ(mountLog(), "m40u0m40");
    EXPECT_EQ(mount->getMountedObjectCount(), 1);
}

TEST_F(MountingTest, AMountThatWouldCarryItselfIsRefused) {
    ShapeBase* bottom = makeShape();
    ShapeBase* middle = makeShape();
    ShapeBase* top = makeShape();
    bottom->mountObject(middle, 1);
    middle->mountObject(top, 2);
    // Drops the "m1m2" left by building the chain, so the final check sees only what the refused
    // mounts log.
    run("$mountLog = \"\";");
    struct Case {
        const char* name;
        ShapeBase* mount;
        ShapeBase* rider;
    };
    // With top on middle and middle on bottom, these close loops of one, two and three shapes.
    const Case cases[] = {
        {"itself", top, top},
        {"its own mount", middle, bottom},
        {"what carries its mount", top, bottom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.mount->mountObject(c.rider, 3);
        // The cases share one chain, so a refusal must leave it whole for the next case too.
        EXPECT_EQ(bottom->getObjectMount(), nullptr);
        EXPECT_EQ(middle->getObjectMount(), bottom);
        EXPECT_EQ(top->getObjectMount(), middle);
    }
    // An empty log shows that the refusal comes before any unmounting: no rider was taken off and
    // put back.
    EXPECT_EQ(mountLog(), "");
}
