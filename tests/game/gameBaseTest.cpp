// GameBase and GameBaseData: ghost updates of scale, datablock and effect id and their
// malformed forms, the update priority, registration into the tick lists, the tick-after
// link and the ring operations, the datablock's namespace chain, and the script methods.
#include "game/gameBase.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/tickList.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A registered datablock under the given id.
GameBaseData* makeDataBlock(SimObjectId id) {
    GameBaseData* dataBlock = new GameBaseData;
    EXPECT_TRUE(dataBlock->addToSimWithId(id));
    return dataBlock;
}

// Opens the ghost flag, the type mask and the object box to the tests. The console declaration
// makes the class known to script by name, which the "new TestGameObject()" in the last test
// needs.
class TestGameObject : public GameBase {
public:
    DECLARE_CONOBJECT(TestGameObject, GameBase);
    void makeGhost() { setNetFlags(IsGhost); }
    void setTypes(U32 types) { setTypeMask(types); }
    void placeBox(const Point3F& center) {
        setObjBox(Box3F({-1, -1, -1}, {1, 1, 1}));
        setPosition(center);
    }
};
IMPLEMENT_CO_NETOBJECT(TestGameObject);

// The bits of one update, and a ghost that read them.
struct UpdateTrip {
    U8 buffer[256] = {};
    U32 remaining = 0;
    U32 bits = 0;

    void pack(GameBase* object, U32 mask) {
        BitStream out(buffer, sizeof(buffer));
        remaining = object->packUpdate(nullptr, mask, &out);
        bits = out.getBitPosition();
    }
    void unpack(GameBase* ghost, U32 limitBits = 0) {
        // A limit of 0 means the whole buffer; otherwise it is rounded up to whole bytes. The
        // packet error is static state of NetConnection, so it is cleared before reading and what
        // is found afterwards comes from this update.
        BitStream in(buffer, limitBits ? (limitBits + 7) / 8 : sizeof(buffer));
        NetConnection::clearPacketError();
        ghost->unpackUpdate(nullptr, &in);
    }
};

// Where the datablock id lies in an update with only the datablock bit: after the scene
// object's two flags and the scale flag, one flag, then 12 bits.
U32 sentDataBlockBits(const UpdateTrip& trip) {
    BitStream in(const_cast<U8*>(trip.buffer), sizeof(trip.buffer));
    in.readBool();
    in.readBool();
    in.readBool();
    EXPECT_TRUE(in.readBool());
    return in.readUnsigned(GameBase::DataBlockIdBits);
}

} // namespace

TEST(GameBaseUpdate, ScaleDataBlockAndEffectIdRoundTrip) {
    GameBaseData* dataBlock = makeDataBlock(SimDataBlock::LastId);
    TestGameObject server;
    ASSERT_TRUE(server.setDataBlock(dataBlock));
    server.setScale(Point3F(2.0f, 0.5f, 1000.0f));
    server.acquireEffectId();
    UpdateTrip trip;
    trip.pack(&server, GameBase::ScaleMask | GameBase::DataBlockMask | GameBase::EffectIdMask);
    EXPECT_EQ(trip.remaining, 0u);

    TestGameObject ghost;
    ghost.makeGhost();
    trip.unpack(&ghost);
    EXPECT_EQ(NetConnection::getPacketError()[0], '\0');
    EXPECT_EQ(ghost.getDataBlock(), dataBlock);
    // Each scale reaches the ghost within half a step of the encoding.
    EXPECT_NEAR(ghost.getScale().x, 2.0f, 512.0f / 65535.0f);
    EXPECT_NEAR(ghost.getScale().y, 0.5f, 512.0f / 65535.0f);
    EXPECT_NEAR(ghost.getScale().z, 1000.0f, 512.0f / 262143.0f);
    server.setScale(Point3F(1.0f, 1.0f, 1.0f));
    trip.pack(&server, GameBase::ScaleMask);
    trip.unpack(&ghost);
    EXPECT_NEAR(ghost.getScale().x, 1.0f, 512.0f / 65535.0f);
    EXPECT_NEAR(ghost.getScale().z, 1.0f, 512.0f / 262143.0f);
    // The second trip carried only the scale, so the effect id is still the one from the first.
    // The ghost copies the number without taking a reference of its own.
    EXPECT_EQ(ghost.effectId(), server.effectId());
    EXPECT_EQ(ghost.effectIdRefCount(), 0u);

    // An unreferenced id travels as 0.
    server.releaseEffectId();
    trip.pack(&server, GameBase::EffectIdMask);
    trip.unpack(&ghost);
    EXPECT_EQ(ghost.effectId(), 0u);
    dataBlock->deleteSelf();
}

TEST(GameBaseUpdate, TheDataBlockIdTravelsLessThree) {
    GameBaseData* last = makeDataBlock(SimDataBlock::LastId);
    GameBaseData* first = makeDataBlock(SimDataBlock::FirstId);
    for (GameBaseData* dataBlock : {last, first}) {
        SCOPED_TRACE(dataBlock->getId());
        TestGameObject server;
        server.setDataBlock(dataBlock);
        UpdateTrip trip;
        trip.pack(&server, GameBase::DataBlockMask);
        // Taking 3 off lets LastId, 4098, travel as 4095, the largest number 12 bits hold; sent as
        // it is, it would not fit. The ghost adds the 3 back before it looks the datablock up.
        EXPECT_EQ(sentDataBlockBits(trip), dataBlock->getId() - 3);
        TestGameObject ghost;
        ghost.makeGhost();
        trip.unpack(&ghost);
        EXPECT_EQ(ghost.getDataBlock(), dataBlock);
    }
    EXPECT_EQ(sentDataBlockBits([&] {
                  UpdateTrip trip;
                  TestGameObject server;
                  server.setDataBlock(last);
                  trip.pack(&server, GameBase::DataBlockMask);
                  return trip;
              }()),
              4095u);
    last->deleteSelf();
    first->deleteSelf();
}

// An id naming nothing, or naming an object that is no GameBaseData, is a packet error.
TEST(GameBaseUpdate, AnUnknownDataBlockIsAPacketError) {
    GameBaseData* dataBlock = makeDataBlock(100);
    SimDataBlock* other = new SimDataBlock;
    ASSERT_TRUE(other->addToSimWithId(101));
    TestGameObject server;
    server.setDataBlock(dataBlock);
    UpdateTrip trip;
    // The update is packed once, while id 100 is still valid, and read twice: first when nothing
    // has that id, then when a plain SimDataBlock has it. Finding an object is therefore not
    // enough; its class counts too.
    trip.pack(&server, GameBase::DataBlockMask | GameBase::ScaleMask);
    dataBlock->deleteSelf();
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present) {
            other->deleteSelf();
            other = nullptr;
            SimDataBlock* impostor = new SimDataBlock;
            ASSERT_TRUE(impostor->addToSimWithId(100));
            other = impostor;
        }
        TestGameObject ghost;
        ghost.makeGhost();
        CapturedLog log;
        trip.unpack(&ghost);
        EXPECT_STREQ(NetConnection::getPacketError(),
                     "Invalid packet GameBase::unpackUpdate() -- no datablock with id");
        EXPECT_EQ(log.containing("failed to find datablock with ID: 100").size(), 1u);
        EXPECT_EQ(ghost.getDataBlock(), nullptr);
    }
    other->deleteSelf();
    NetConnection::clearPacketError();
}

// Cut anywhere, an update leaves the ghost as it was and never reads past its end.
TEST(GameBaseUpdate, ACutUpdateChangesNothing) {
    GameBaseData* dataBlock = makeDataBlock(200);
    TestGameObject server;
    server.setDataBlock(dataBlock);
    server.setScale(Point3F(3.0f, 3.0f, 3.0f));
    UpdateTrip trip;
    trip.pack(&server, GameBase::ScaleMask | GameBase::DataBlockMask);
    // Cuts grow by whole bytes, as unpack rounds to them, and end more than 8 bits short of the
    // full update, so part of it is missing in each pass. Each cut gets a new ghost, so nothing
    // read in an earlier pass can hide a partial change.
    for (U32 cut = 8; cut + 8 < trip.bits; cut += 8) {
        SCOPED_TRACE(cut);
        TestGameObject ghost;
        ghost.makeGhost();
        trip.unpack(&ghost, cut);
        EXPECT_EQ(ghost.getDataBlock(), nullptr);
    }
    dataBlock->deleteSelf();
}

TEST(GameBaseUpdate, AnInitialUpdateWithoutTheDataBlockWarnsAndStillPacks) {
    TestGameObject server;
    CapturedLog log;
    UpdateTrip trip;
    // The first warning is about the mask: an initial update is expected to bring the datablock.
    // Packing goes on regardless and, as the server has none, also reports the null datablock.
    trip.pack(&server, GameBase::InitialUpdateMask);
    EXPECT_EQ(log.containing("GameBase::packUpdate -- InitialUpdateMask set and DataBlockMask "
                             "not set")
                  .size(),
              1u);
    EXPECT_EQ(log.containing("   GameBase:     ").size(), 1u);
    EXPECT_EQ(log.containing("   GameBaseData is NULL").size(), 1u);
    EXPECT_EQ(log.containing("GameBase::packData() -- NULL datablock -- ").size(), 1u);
    // Without a datablock the bit stays to send.
    EXPECT_EQ(trip.remaining & GameBase::DataBlockMask, U32(GameBase::DataBlockMask));
    TestGameObject ghost;
    ghost.makeGhost();
    CapturedLog after;
    trip.unpack(&ghost);
    EXPECT_EQ(after.containing("no datablock in GameBase::unpackUpdate()").size(), 1u);
}

// The priority is the sum of a type weight times 0.2, 1.0 when the object lies ahead, a nearness
// of 1 - d * d / V times 0.4, and 0.1 for each skipped update. "player ahead" at distance 10 has
// nearness 1 - 100 / 10000 = 0.99 and so 0.15 + 1.0 + 0.396 = 1.546.
TEST(GameBasePriority, WeightsByTypeDirectionAndDistance) {
    struct Case {
        const char* name;
        U32 types;
        S32 nugget;
        Point3F center;
        S32 skips;
        // At distance 200 the nearness would be 1 - 4 = -3 and counts as 0. At the camera itself
        // there is no direction, so the 1.0 drops out, and the squared distance is held at 0.001.
        // An object that is both player and item takes the player's 0.75 alone, neither the item's
        // weight nor the sum. A static object weighs 0.45 with nugget id 0 and nothing with -1.
        F32 priority;
    };
    // The camera at the origin looks along +y and sees 100 units (V = 10000).
    const Case cases[] = {
        {"player ahead", PlayerObjectType, -1, {0, 10, 0}, 0, 0.75f * 0.2f + 1.0f + 0.99f * 0.4f},
        {"projectile behind", ProjectileObjectType, -1, {0, -10, 0}, 0, 0.3f * 0.2f + 0.99f * 0.4f},
        {"nugget ahead", StaticObjectType, 0, {0, 50, 0}, 0, 0.45f * 0.2f + 1.0f + 0.75f * 0.4f},
        {"item far", ItemObjectType, -1, {0, 200, 0}, 0, 0.25f * 0.2f + 1.0f},
        {"plain skipped", StaticObjectType, -1, {0, -200, 0}, 3, 3 * 0.1f},
        {"player at the camera",
         PlayerObjectType | ItemObjectType,
         -1,
         {0, 0, 0},
         0,
         0.75f * 0.2f + 0.4f * (1.0f - 0.001f / 10000.0f)},
    };
    CameraScopeQuery query;
    query.position = Point3F(0, 0, 0);
    query.orientation = Point3F(0, 1, 0);
    query.visibleDistanceSquared = 10000.0f;
    query.inverseVisibleDistanceSquared = 1.0f / 10000.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGameObject object;
        object.setTypes(c.types);
        object.setInventoryNuggetID(c.nugget);
        object.placeBox(c.center);
        EXPECT_NEAR(object.updatePriority(&query, 0, c.skips), c.priority, 1e-5f);
    }
}

// ---- Registration and tick lists --------------------------------------------------------------

TEST(GameBaseLife, RegistrationNeedsADataBlockAndJoinsTheListOfItsSide) {
    GameBaseData* dataBlock = makeDataBlock(300);
    TestGameObject* orphan = new TestGameObject;
    // A refused object is not in the simulation, so it is freed with delete; a registered one goes
    // through deleteSelf.
    EXPECT_FALSE(orphan->addToSim());
    delete orphan;

    TestGameObject* server = new TestGameObject;
    server->setDataBlock(dataBlock);
    ASSERT_TRUE(server->addToSim());
    EXPECT_EQ(TickList::server().head()->tickPrev(), server);
    EXPECT_EQ(server->dirtyMask() & GameBase::DataBlockMask, U32(GameBase::DataBlockMask));

    TestGameObject* ghost = new TestGameObject;
    ghost->makeGhost();
    ghost->setEffectIdFromNetwork(12);
    ghost->setDataBlock(dataBlock);
    ASSERT_TRUE(ghost->addToSim());
    // The ghost flag decides the list, so it has to be set before addToSim.
    EXPECT_EQ(TickList::client().head()->tickPrev(), ghost);
    EXPECT_FALSE(ghost->isEffectsPackRegistered()) << "no effects pack here to follow it";

    ghost->deleteSelf();
    server->deleteSelf();
    // Deleting takes an object out of its ring. The check also needs earlier tests to have deleted
    // theirs, since the lists are shared.
    EXPECT_TRUE(TickList::server().isEmpty());
    EXPECT_TRUE(TickList::client().isEmpty());
    dataBlock->deleteSelf();
}

TEST(GameBaseLife, TickAfterNeverLeavesTwoWaitingOnEachOther) {
    TestGameObject a;
    TestGameObject b;
    EXPECT_TRUE(a.tickAfter(&b));
    // The later call wins: b is to follow a, so a's link to b is dropped rather than the call
    // refused. Otherwise each would wait for the other's tick.
    EXPECT_TRUE(b.tickAfter(&a));
    EXPECT_EQ(a.tickAfterObject(), nullptr);
    EXPECT_EQ(b.tickAfterObject(), &a);
    EXPECT_TRUE(TickList::server().needsReorder());
    b.clearTickAfter();
    EXPECT_EQ(b.tickAfterObject(), nullptr);
    // A deleted object leaves no dangling link.
    TestGameObject* gone = new TestGameObject;
    a.tickAfter(gone);
    delete gone;
    EXPECT_EQ(a.tickAfterObject(), nullptr);
}

TEST(GameBaseLife, RingOperations) {
    const auto order = [](GameBase* head) {
        std::vector<GameBase*> members;
        // Walks the ring from behind the head until it comes round again, checking the members'
        // back links on the way. The head is a marker and is not part of the result.
        for (GameBase* o = head->tickNext(); o != head; o = o->tickNext()) {
            members.push_back(o);
            EXPECT_EQ(o->tickNext()->tickPrev(), o);
        }
        return members;
    };
    TestGameObject head, a, b, c, otherHead, x, y;
    // Before the head means at the end, since the ring closes there: a, then b behind it. c goes
    // before b, which gives a, c, b.
    a.tickListInsertBefore(&head);
    b.tickListInsertBefore(&head);
    c.tickListInsertBefore(&b);
    EXPECT_EQ(order(&head), (std::vector<GameBase*>{&a, &c, &b}));
    // x heads a ring of x, y: spliced before a, the ring runs head, x, y, a, c, b.
    y.tickListInsertBefore(&x);
    x.tickListSplice(&a);
    EXPECT_EQ(order(&head), (std::vector<GameBase*>{&x, &y, &a, &c, &b}));
    c.tickListUnlink();
    EXPECT_FALSE(c.isTickListLinked());
    EXPECT_EQ(order(&head), (std::vector<GameBase*>{&x, &y, &a, &b}));
    for (GameBase* o : {&x, &y, &a, &b}) {
        o->tickListUnlink();
    }
    EXPECT_FALSE(head.isTickListLinked());
}

// ---- Datablocks and script ----------------------------------------------------------------

TEST(GameBaseData, MethodsAreFoundAlongNameThenClassNameThenClass) {
    run("function GameBaseData::where(%this) { return \"class\"; }"
        "function TestKind::where(%this) { return \"kind\"; }"
        "function NamedKindBlock::where(%this) { return \"name\"; }"
        "function GameBaseData::whoAmI(%this) { return \"class\"; }"
        "function TestKind::kindOnly(%this) { return \"kind\"; }"
        "new GameBaseData(NamedKindBlock) { className = \"TestKind\"; category = \"Misc\"; };"
        "new GameBaseData(PlainBlock) {};");
    // "where" exists at three levels, "kindOnly" on the class name alone and "whoAmI" on the class
    // alone, so the answers show the search order NamedKindBlock, TestKind, GameBaseData, and that
    // it goes on where a level has no match.
    EXPECT_EQ(run("return NamedKindBlock.where();"), "name");
    EXPECT_EQ(run("return NamedKindBlock.kindOnly();"), "kind");
    EXPECT_EQ(run("return NamedKindBlock.whoAmI();"), "class");
    EXPECT_EQ(run("return PlainBlock.where();"), "class");
    EXPECT_EQ(run("return PlainBlock.className;"), "GameBaseData");
    EXPECT_EQ(run("return NamedKindBlock.category;"), "Misc");
    GameBaseData* block = asGameBaseData(Sim::lookupObject("NamedKindBlock"));
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(block->isPacked());
    // Unpacking raises the flag and preloadResources lowers it, so isPacked tells that a block has
    // been unpacked but not yet preloaded.
    block->unpackFromStream(nullptr);
    EXPECT_TRUE(block->isPacked());
    char error[64] = "";
    EXPECT_TRUE(block->preloadResources(true, error, sizeof(error)));
    EXPECT_FALSE(block->isPacked());
    run("NamedKindBlock.delete(); PlainBlock.delete();");
}

TEST(GameBaseScript, DataBlockMethodsAndField) {
    run("new GameBaseData(ScriptBlockA) {}; new GameBaseData(ScriptBlockB) {};"
        "new SimObject(NotABlock);"
        "function GameBaseData::onNewDataBlock(%this, %obj) { $newBlock = %this.getName(); }");
    TestGameObject* object = new TestGameObject;
    object->setDataBlock(asGameBaseData(Sim::lookupObject("ScriptBlockA")));
    ASSERT_TRUE(object->addToSim());
    const std::string id = std::to_string(object->getId());
    EXPECT_EQ(run("return " + id + ".getDataBlock();"),
              std::to_string(Sim::lookupObject("ScriptBlockA")->getId()));
    EXPECT_EQ(run("return " + id + ".setDataBlock(ScriptBlockB);"), "1");
    EXPECT_EQ(object->getDataBlock(), asGameBaseData(Sim::lookupObject("ScriptBlockB")));
    // The callback is called on the datablock with the object as argument, so %this is
    // ScriptBlockB, the block set last, not the object.
    object->scriptOnNewDataBlock();
    EXPECT_EQ(Con::getVariableValue("$newBlock"), std::string("ScriptBlockB"));

    CapturedLog log;
    // NotABlock exists but is a plain SimObject; a name counts as found only if it is a
    // GameBaseData. This log stays open to the end, so the later counts include everything logged
    // from here on.
    EXPECT_EQ(run("return " + id + ".setDataBlock(NotABlock);"), "0");
    EXPECT_EQ(log.containing("Could not find data block \"NotABlock\"").size(), 1u);
    // The field keeps only datablocks; without one the object cannot register.
    EXPECT_EQ(run("return new TestGameObject() { datablock = \"NotABlock\"; };"), "0");
    EXPECT_EQ(log.containing("Object 'NotABlock' is not a member of the 'GameBaseData' data "
                             "block class")
                  .size(),
              1u);
    EXPECT_EQ(object->setDataBlock(nullptr), false);
    EXPECT_EQ(log.containing("attempting to set null datablock").size(), 1u);

    object->deleteSelf();
    run("ScriptBlockA.delete(); ScriptBlockB.delete(); NotABlock.delete();");
}
