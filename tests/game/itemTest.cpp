// Items in a built world: falls that bounce by elasticity and come to rest, sliding slowed
// by friction, sticking to interiors but not to static shapes, the resting item's periodic
// wake-up, the collision timeout, placement and impulses, the ghost update with its spread
// correction, and the datablock stream.
#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "core/bitStream.h"
#include "game/item.h"
#include "lighting/shapeShadow.h"
#include "playerTestWorld.h"
#include "platform/platformTime.h"
#include "sceneGraph/lightManager.h"
#include "sim/netConnection.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using namespace PlayerTestWorld;

namespace {

// An item of a given box; a real one takes its box from its shape.
class BoxItem : public Item {
public:
    explicit BoxItem(const Box3F& box) { setObjBox(box); }
    // Puts the item at rest wherever it is, even in the air. The counter starts from zero so that
    // a test knows on which tick the wake-up comes, and the velocity is cleared as for an item
    // that has settled.
    void rest() {
        mAtRest = true;
        mAtRestCounter = 0;
        mVelocity.set(0.0f, 0.0f, 0.0f);
    }
};

// A solid box that counts as an interior.
class InteriorBox : public SolidBox {
public:
    InteriorBox(const Box3F& box, const Point3F& position) : SolidBox(box, position) {
        // The added type bit is the one difference from SolidBox, so the two grounds of the sticky
        // test differ in nothing else.
        addTypeMask(InteriorObjectType);
    }
};

// The box starts at z = 0, so an item's position is the height of its underside and can be
// compared with the floor directly.
const Box3F ItemBox(Point3F(-0.25f, -0.25f, 0), Point3F(0.25f, 0.25f, 0.5f));

class ItemTest : public World {
protected:
    void SetUp() override {
        World::SetUp();
        // Without drag, the speeds expected below come from gravity, bounce and friction alone.
        itemData.drag = 0.0f;
        ASSERT_TRUE(itemData.assignDataBlockId() && itemData.addToSim());
    }
    void TearDown() override {
        // The items leave before the datablock they use. Some tests have already removed theirs,
        // hence the check for being registered.
        for (auto& item : items) {
            if (item->isProperlyAdded()) {
                item->removeFromSim();
            }
        }
        itemData.removeFromSim();
        World::TearDown();
    }
    // The ghost flag goes on before addToSim, so the item is already a client copy when it
    // registers. The fixture owns the item: the returned pointer stays good while the vector
    // grows, but not after items.clear().
    BoxItem* addItem(const Point3F& position, bool ghost = false) {
        items.push_back(std::make_unique<BoxItem>(ItemBox));
        BoxItem* item = items.back().get();
        if (ghost) {
            item->setNetFlags(NetObject::IsGhost);
        }
        EXPECT_TRUE(item->setDataBlock(&itemData));
        EXPECT_TRUE(item->addToSim());
        Matrix44F at;
        at.setColumn(3, position);
        item->setTransform(at);
        return item;
    }
    void ticks(BoxItem* item, U32 count) {
        for (U32 i = 0; i < count; ++i) {
            item->tick(nullptr);
        }
    }

    // Declared before the items, so it is destroyed after them.
    ItemData itemData;
    std::vector<std::unique_ptr<BoxItem>> items;
};

TEST_F(ItemTest, AFallBouncesByTheElasticityAndASlowItemComesToRest) {
    addFloor();
    struct Case {
        F32 elasticity;
        bool rests; // within 40 ticks of the drop
    };
    // A drop of 1 under a gravity of 20 takes about 0.32 s, or 10 ticks, and lands at about 6.3.
    // An elasticity of 0.9 sends the item up again at about 5.7, and it is still bouncing when the
    // 40 ticks (1.28 s) are over.
    const Case cases[] = {{0.0f, true}, {0.9f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elasticity);
        // Items of earlier cases share this datablock, but the loop below ticks only the current
        // one.
        itemData.elasticity = c.elasticity;
        BoxItem* item = addItem(Point3F(0, 0, 1));
        F32 highest = 0.0f;
        bool landed = false;
        for (U32 tick = 0; tick < 40 && !item->isAtRest(); ++tick) {
            item->tick(nullptr);
            // The ray ahead turns the item up to a tick's travel above the floor.
            landed = landed || item->getPosition().z < 0.2f;
            // Upward speed counts only after the landing, so the value measures the bounce itself.
            highest = landed ? std::fmax(highest, item->getVelocity().z) : highest;
        }
        EXPECT_TRUE(landed);
        EXPECT_EQ(item->isAtRest(), c.rests);
        EXPECT_GE(item->getPosition().z, -1e-3f);
        if (c.rests) {
            EXPECT_EQ(item->getVelocity(), Point3F(0, 0, 0));
            EXPECT_LT(item->getPosition().z, 0.2f);
        } else {
            EXPECT_GT(highest, 1.0f);
        }
    }
}

TEST_F(ItemTest, FrictionTakesAtMostTheSpeedIntoTheGroundFromTheSliding) {
    addFloor();
    // 20 x 0.032 = 0.64 is the speed the item gains downwards in the tick, and friction takes its
    // multiple of that from the sliding: 5 - 0.64 = 4.36 for a friction of 1, and 3.72 for 2. At
    // 100 the product is 64, far more than 5, and the item stops instead of sliding backwards.
    const F32 into = 20.0f * 0.032f; // one tick of gravity
    struct Case {
        F32 friction;
        F32 speedAfter;
    };
    const Case cases[] = {{0.0f, 5.0f}, {1.0f, 5.0f - into}, {2.0f, 5.0f - 2.0f * into},
                          {100.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friction);
        itemData.friction = c.friction;
        // One tick's fall is about 0.64 x 0.032 = 0.02, so from 0.001 up the item meets the floor
        // within the single tick.
        BoxItem* item = addItem(Point3F(0, 0, 0.001f));
        item->setVelocity(Point3F(5, 0, 0));
        item->tick(nullptr);
        EXPECT_NEAR(item->getVelocity().x, c.speedAfter, 1e-4f);
        // Slower than 0.15 after the bounce, the item rests.
        EXPECT_NEAR(item->getVelocity().z, c.speedAfter > 0.15f ? 0.002f : 0.0f, 1e-4f);
        // Of the four cases only the friction of 100 falls below the limit and brings the item to
        // rest.
        EXPECT_EQ(item->isAtRest(), c.speedAfter < 0.15f);
    }
}

TEST_F(ItemTest, AStickyItemSticksToInteriorsAndBouncesOffStaticShapes) {
    // The callback is found through the datablock's name, so the function's namespace and the name
    // given to addToSimNamed have to stay the same.
    run("$item::stuck = 0;"
        "function StickyItemData::onStickyCollision(%this, %obj) { $item::stuck++; }");
    // Made with new because deleteSelf frees it at the end of the test.
    ItemData* sticky = new ItemData;
    sticky->sticky = true;
    sticky->elasticity = 0.5f;
    sticky->drag = 0.0f;
    ASSERT_TRUE(sticky->assignDataBlockId() && sticky->addToSimNamed("StickyItemData"));
    struct Case {
        const char* name;
        bool interior;
        bool sticks;
    };
    const Case cases[] = {{"an interior", true, true}, {"a static shape", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<SolidBox> ground =
            c.interior ? std::make_unique<InteriorBox>(FloorBox, Point3F(0, 0, 0))
                       : std::make_unique<SolidBox>(FloorBox, Point3F(0, 0, 0));
        ASSERT_TRUE(ground->addToSim());
        // Built by hand because addItem hands out the fixture's itemData, not the sticky
        // datablock.
        items.push_back(std::make_unique<BoxItem>(ItemBox));
        BoxItem* item = items.back().get();
        ASSERT_TRUE(item->setDataBlock(sticky));
        ASSERT_TRUE(item->addToSim());
        Matrix44F at;
        at.setColumn(3, Point3F(1, 2, 0.3f));
        item->setTransform(at);
        // Reset once the item is in place, so the count covers just the ticks that follow.
        run("$item::stuck = 0;");
        // Falling 0.3 takes about 0.17 s, or 6 ticks, so ten are enough to reach the ground.
        ticks(item, 10);
        // The default of -1 keeps a variable that does not exist apart from a count of 0.
        EXPECT_EQ(Con::getVariableInt("$item::stuck", -1), c.sticks ? 1 : 0);
        if (c.sticks) {
            EXPECT_TRUE(item->isAtRest());
            EXPECT_NEAR(item->lastStickyPos().z, 0.0f, 1e-3f);
            EXPECT_NEAR(item->lastStickyPos().x, 1.0f, 1e-4f);
            EXPECT_EQ(item->lastStickyNormal(), Point3F(0, 0, 1));
            // Stuck, it stays without the periodic wake-up.
            const Point3F stuckAt = item->getPosition();
            // 100 ticks reach past the 65th, on which an ordinary resting item would wake.
            ticks(item, 100);
            EXPECT_EQ(item->getPosition(), stuckAt);
        } else {
            EXPECT_EQ(item->lastStickyNormal(), Point3F(0, 0, 0));
        }
        // The item goes before the ground it rests on, and the ground leaves the simulation before
        // its unique_ptr destroys it at the end of the pass. Clearing the vector leaves nothing
        // for TearDown to visit.
        item->removeFromSim();
        items.clear();
        ground->removeFromSim();
    }
    // Both items are gone by now, so nothing still uses this datablock.
    sticky->deleteSelf();
}

TEST_F(ItemTest, ARestingItemLooksAgainEverySixtyFifthTickUnlessStatic) {
    for (bool isStatic : {false, true}) {
        SCOPED_TRACE(isStatic ? "static" : "loose");
        BoxItem* item = addItem(Point3F(0, 0, 5));
        item->assignFieldByName("static", isStatic ? "1" : "0");
        // Left at rest in the air.
        item->rest();
        ticks(item, 64);
        EXPECT_EQ(item->getPosition().z, 5.0f);
        // The 65th tick wakes the item and already moves it: with nothing beneath, it is below 5
        // when the tick ends. A static item stays at rest.
        ticks(item, 1);
        EXPECT_EQ(item->getPosition().z < 5.0f, !isStatic);
        EXPECT_EQ(item->isAtRest(), isStatic);
    }
}

TEST_F(ItemTest, TheThrowerIsIgnoredForFifteenTicksAndForgottenWhenDeleted) {
    BoxItem* item = addItem(Point3F(0, 0, 5));
    TestPlayer* thrower = addPlayer(Point3F(0, 0, 5));
    // The thrower stands exactly where the item is. Setting the timeout also marks CollisionMask
    // for the next ghost update.
    item->setCollisionTimeout(thrower);
    EXPECT_TRUE(item->dirtyMask() & Item::CollisionMask);
    ticks(item, 14);
    EXPECT_EQ(item->collisionObject(), thrower);
    ticks(item, 1);
    EXPECT_EQ(item->collisionObject(), nullptr);
    // No tick runs after this second timeout, so the null at the end can come only from the
    // thrower's deletion and not from the timeout running out.
    item->setCollisionTimeout(thrower);
    thrower->removeFromSim();
    avatars.clear();
    EXPECT_EQ(item->collisionObject(), nullptr);
}

TEST_F(ItemTest, PlacementKeepsTheHeadingOnlyAndImpulsesReplaceTheVelocity) {
    // A mass of 4 divides the impulse exactly, which lets the velocity be compared with EXPECT_EQ.
    itemData.mass = 4.0f;
    BoxItem* item = addItem(Point3F(0, 0, 5));
    Matrix44F tilted;
    MathBackend::eulerToMatrix(Point3F(0.5f, 0.25f, 0.75f), tilted);
    tilted.setColumn(3, Point3F(1, 2, 3));
    item->setTransform(tilted);
    // The expected rotation is rebuilt from the tilted matrix: atan2 over its y column gives the
    // angle about z, and the other two angles are left at zero.
    Matrix44F heading;
    MathBackend::eulerToMatrix(
        Point3F(0, 0, std::atan2(tilted(0, 1), tilted(1, 1))), heading);
    for (U32 i = 0; i < 12; ++i) {
        // Entries 3, 7 and 11 hold the translation. The heading matrix has zeros there, so the
        // tilted position is added for them, and the loop stops before the last row.
        EXPECT_NEAR(item->getTransform().m[i], heading.m[i] + (i % 4 == 3 ? tilted.m[i] : 0),
                    1e-5f);
    }
    item->setRotating(true);
    // A rotating item drops even the heading, so the same tilted matrix now leaves no rotation at
    // all; the turning is put in at draw time.
    item->setTransform(tilted);
    EXPECT_NEAR(item->getTransform()(0, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(item->getTransform()(0, 1), 0.0f, 1e-6f);

    item->setVelocity(Point3F(9, 9, 9));
    // (4, 8, 0) / 4 gives (1, 2, 0). Adding to the old velocity would give (10, 11, 9), and the
    // far-off point of application has no effect.
    item->applyImpulse(Point3F(100, 100, 100), Point3F(4, 8, 0));
    EXPECT_EQ(item->getVelocity(), Point3F(1, 2, 0));
    EXPECT_FALSE(item->isAtRest());
}

TEST_F(ItemTest, TheGhostTakesStateAndSpreadsALongCorrectionOverTicks) {
    BoxItem* item = addItem(Point3F(2, 4, 5));
    item->assignFieldByName("collideable", "1");
    item->setScale(Point3F(2, 2, 2));
    BoxItem* ghost = addItem(Point3F(0, 0, 0), true);
    // Carries the item's state to the ghost through a byte buffer, without a connection. The read
    // side gets just the bytes written, rounded up: 9 bits make (9 + 7) / 8 = 2 bytes. The packet
    // error is shared by all connections, so it is cleared first to keep an older one from failing
    // the check.
    auto deliver = [&](U32 mask) {
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        item->packUpdate(nullptr, mask, &out);
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        NetConnection::clearPacketError();
        ghost->unpackUpdate(nullptr, &in);
        EXPECT_FALSE(in.hasError());
        EXPECT_STREQ(NetConnection::getPacketError(), "");
    };
    // The first update places the ghost at once.
    deliver(~0u);
    EXPECT_TRUE(ghost->isCollideable());
    EXPECT_EQ(ghost->getScale(), Point3F(2, 2, 2));
    EXPECT_EQ(ghost->getPosition(), Point3F(2, 4, 5));
    EXPECT_EQ(ghost->delta().warpTicks, 0);

    // One unit at about 0.16 a tick: spread over the most ticks allowed.
    Matrix44F moved;
    moved.setColumn(3, Point3F(3, 4, 5));
    item->setTransform(moved);
    item->setVelocity(Point3F(10, 0, 0));
    deliver(Item::PositionMask);
    EXPECT_EQ(ghost->getVelocity(), Point3F(10, 0, 0));
    EXPECT_FALSE(ghost->isAtRest());
    // One unit at 0.16 a tick would need about 6 ticks; the limit of 3 applies, so each tick
    // covers a third. The update itself leaves the ghost at x = 2.
    EXPECT_EQ(ghost->delta().warpTicks, 3);
    EXPECT_NEAR(ghost->delta().warpOffset.x, 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(ghost->getPosition().x, 2.0f, 1e-4f);
    ghost->tick(nullptr);
    // During the correction the velocity adds nothing to the position: at 10 it would carry the
    // ghost a further 0.32 in this tick.
    EXPECT_NEAR(ghost->getPosition().x, 2.0f + 1.0f / 3.0f, 1e-4f);
}

TEST_F(ItemTest, TheDatablockStreamRestoresTheDefaultsOfAbsentValues) {
    struct Case {
        const char* name;
        F32 gravityMod, maxVelocity;
        S32 lightType;
    };
    const Case cases[] = {{"defaults", 1.0f, -1.0f, ItemData::NoLight},
                          {"given", 0.5f, 30.0f, ItemData::PulsingLight}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemData sent;
        sent.friction = 0.25f;
        sent.elasticity = 0.75f;
        sent.sticky = true;
        sent.gravityMod = c.gravityMod;
        sent.maxVelocity = c.maxVelocity;
        sent.lightType = c.lightType;
        sent.lightTime = 250;
        sent.lightRadius = 4.0f;
        U8 buffer[512] = {};
        BitStream out(buffer, sizeof(buffer));
        sent.packToStream(&out);
        ItemData received;
        // The receiver starts with values that are neither the default nor the sent ones. In the
        // "defaults" case this shows that unpacking writes the defaults back and does not just
        // leave the fields alone.
        received.gravityMod = 7.0f;
        received.maxVelocity = 7.0f;
        received.lightType = ItemData::ConstantLight;
        BitStream in(buffer, (out.getBitPosition() + 7) / 8);
        received.unpackFromStream(&in);
        EXPECT_NEAR(received.friction, 0.25f, 1e-3f);
        EXPECT_NEAR(received.elasticity, 0.75f, 1e-3f);
        EXPECT_TRUE(received.sticky);
        EXPECT_NEAR(received.gravityMod, c.gravityMod, 1e-3f);
        EXPECT_EQ(received.maxVelocity, c.maxVelocity);
        EXPECT_EQ(received.lightType, c.lightType);
        // Time and radius are compared only when there is a light, so nothing is promised for them
        // without one.
        if (c.lightType != ItemData::NoLight) {
            EXPECT_EQ(received.lightTime, 250);
            EXPECT_EQ(received.lightRadius, 4.0f);
        }
    }
}

TEST_F(ItemTest, AClientItemsLightIsConstantOrPulsesAndMayNeedTheItemStatic) {
    struct Case {
        const char* name;
        S32 type;
        bool onlyStatic;
        bool isStatic;
        U32 afterMs;
        S32 lights;
        F32 red;
    };
    // Pulsing: 0.15 + 0.85 x (1 + sin(pi t / 1000)) / 2 of the colour.
    const Case cases[] = {
        {"constant", ItemData::ConstantLight, false, false, 0, 1, 0.5f},
        {"pulsing at its start", ItemData::PulsingLight, false, false, 0, 1,
         0.5f * (0.15f + 0.425f)},
        {"pulsing at its peak", ItemData::PulsingLight, false, false, 500, 1, 0.5f},
        {"no light", ItemData::NoLight, false, false, 0, 0, 0.0f},
        {"static only, loose", ItemData::ConstantLight, true, false, 0, 0, 0.0f},
        {"static only, static", ItemData::ConstantLight, true, true, 0, 1, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        itemData.lightType = c.type;
        itemData.lightOnlyStatic = c.onlyStatic;
        itemData.lightColor = ColorF(0.5f, 1.0f, 0.25f, 1.0f);
        itemData.lightRadius = 6.0f;
        items.push_back(std::make_unique<BoxItem>(ItemBox));
        BoxItem* item = items.back().get();
        // Set before addToSim, as the test is about a client's item.
        item->setNetFlags(NetObject::IsGhost);
        item->assignFieldByName("static", c.isStatic ? "1" : "0");
        ASSERT_TRUE(item->setDataBlock(&itemData));
        ASSERT_TRUE(item->addToSim());
        // Membership depends on the light type alone. A loose item whose light needs it static is
        // still in the set, and yields no light when asked.
        EXPECT_EQ(Sim::lightSet()->isMember(item), c.type != ItemData::NoLight);
        // Time moves on between adding the item and asking for its light, so afterMs is the item's
        // age at that moment.
        advanceAccumulatedTime(c.afterMs);
        LightManager manager;
        manager.registerLights(false);
        ::Vector<LightDescription*> lights;
        manager.getLights(lights);
        ASSERT_EQ(S32(lights.size()), c.lights);
        if (c.lights) {
            // At the start the sine is 0, which gives 0.5 x 0.575 = 0.2875. At 500 ms it is 1,
            // which gives the full 0.5.
            EXPECT_NEAR(lights[0]->color.red, c.red, 1e-4f);
            EXPECT_EQ(lights[0]->radius, 6.0f);
        }
        item->removeFromSim();
        EXPECT_FALSE(Sim::lightSet()->isMember(item));
        items.clear();
    }
}

} // namespace

TEST_F(ItemTest, DrawingSetsTheShadowRefreshFlagsFromRestAndRotation) {
    // The table comes down to two rules: movement is frozen exactly when the item is at rest, and
    // animation is frozen when it is at rest or rotating.
    struct Case {
        bool moving, rotate, movementFrozen, animationFrozen;
    } cases[] = {
        {false, false, true, true},
        {false, true, true, true},
        {true, false, false, false},
        {true, true, false, true},
    };
    LightDescription sun;
    for (const Case& c : cases) {
        // Placing an item sets it moving, so this one stays where it was made.
        items.push_back(std::make_unique<BoxItem>(ItemBox));
        BoxItem* item = items.back().get();
        item->setNetFlags(NetObject::IsGhost);
        ASSERT_TRUE(item->setDataBlock(&itemData) && item->addToSim());
        item->setRotating(c.rotate);
        if (c.moving) {
            item->setVelocity(Point3F(1, 0, 0));
        }
        // Confirms the starting state, since setRotating and setVelocity come between making the
        // item and drawing it.
        ASSERT_EQ(item->isAtRest(), !c.moving);
        // Fetched before drawing, so the reference shows what drawShape changes on the shadow kept
        // for this light.
        ShapeShadow& shadow = item->lightingProperties().shadowFor(&sun);
        item->drawShape(nullptr, nullptr);
        EXPECT_EQ(shadow.movementFrozen, c.movementFrozen) << c.moving << c.rotate;
        EXPECT_EQ(shadow.animationFrozen, c.animationFrozen) << c.moving << c.rotate;
    }
}

TEST_F(ItemTest, ARotatingItemTurnsOnceEveryThreeSecondsAtItsRenderPosition) {
    BoxItem* item = addItem(Point3F(4, 5, 6), true);
    item->setRotating(true);
    Matrix44F at(true);
    at.setColumn(3, Point3F(4, 5, 6));
    item->applyRenderTransform(at);
    // A quarter turn past a whole number of turns.
    const U32 now = getAccumulatedTimeMs();
    // Goes to the next multiple of 3000 and 750 beyond. From 4100 the step is 3000 - 1100 + 750 =
    // 2650, which gives 6750, or two turns and a quarter.
    advanceAccumulatedTime(3000 - now % 3000 + 750);
    item->drawShape(nullptr, nullptr);
    Point3F x;
    Point3F position;
    item->getRenderTransform().getColumn(0, x);
    item->getRenderTransform().getColumn(3, position);
    EXPECT_NEAR(x.x, 0.0f, 1e-3f);
    // After a quarter turn the x axis lies along y. The sign is dropped, so the direction of
    // turning is left open.
    EXPECT_NEAR(std::fabs(x.y), 1.0f, 1e-3f);
    EXPECT_EQ(position, Point3F(4, 5, 6));
}
