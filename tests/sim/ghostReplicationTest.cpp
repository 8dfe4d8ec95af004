// Ghost replication between a server connection and its client on an in-memory channel
// under the virtual clock: priority order, leaving scope, lost creations and updates,
// creations that never need a packet, the ghost-always phase and its indices, ending a
// session, over-large updates and malformed ghost sections.
#include "channelConnection.h"
#include "ghostTestObjects.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simSet.h"
#include "platform/platformTime.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each callback leaves its trace in a console global, which a test can compare afterwards. Globals
// outlast a test, so a test blanks the ones it reads before it starts.
const char* const PhaseScripts = R"(
function ChannelConnection::onGhostAlwaysStarted(%this, %count) { $ghostAlwaysStarted = %count; }
function ChannelConnection::onGhostAlwaysDone(%this) { $ghostAlwaysDone = 1; }
function ChannelConnection::onGhostAlwaysObjectsReceived(%this) { $objectsReceived = 1; }
)";

// Each test gets its own connection pair and scope camera. The camera's visible list holds plain
// pointers and hands each one to scopeObject, so an object deleted in mid-test must not be listed
// there when the next scope query runs.
class GhostReplicationTest : public testing::Test {
protected:
    void SetUp() override {
        camera = new ScopeTestCamera;
        ASSERT_TRUE(camera->addToSim());
        server()->setScopeObject(camera);
    }

    void TearDown() override {
        // The entries are SimObjectPtrs, which read null once their object is gone, so a test may
        // delete its own objects. The pair is a member and is destroyed only after this function,
        // so both connections are still there while the objects go.
        for (const SimObjectPtr<NetObject>& object : objects) {
            if (NetObject* o = object.getObject()) {
                o->deleteSelf();
            }
        }
        camera->deleteSelf();
    }

    ChannelConnection* server() { return pair.server(); }
    ChannelConnection* client() { return pair.client(); }

    // Priority and flags are set before addToSim, so registration already sees them; the
    // ghost-always set is filled through this path. Pass visible as false when the camera must not
    // be the reason an object is scoped.
    GhostTestObject* makeObject(F32 priority = 1.0f, U32 extraFlags = 0, bool visible = true) {
        GhostTestObject* object = new GhostTestObject;
        object->priority = priority;
        object->setNetFlags(extraFlags);
        EXPECT_TRUE(object->addToSim());
        objects.emplace_back(object);
        if (visible) {
            camera->visible.push_back(object);
        }
        return object;
    }

    void hide(NetObject* object) {
        // This changes only the camera's answer. The server learns of it at a later scope query,
        // so a ghost does not vanish with this call.
        camera->visible.erase(std::remove(camera->visible.begin(), camera->visible.end(), object),
                              camera->visible.end());
    }

    // The server's packet round: dirty state flushed, one packet, with the next scope pass
    // due.
    void serverSend() {
        advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
        // setValue marks bits only on the object, so the flush must come before the send for the
        // packet to carry them. The packet then waits in the channel until a test calls deliverAll
        // or dropNext.
        NetObject::flushDirtyObjects();
        server()->sendOne();
    }

    // The client answers, so the server learns every verdict.
    void clientAcknowledges() {
        client()->sendOne();
        client()->deliverAll();
    }

    void startGhosting() {
        server()->activateGhosting(false);
        // The phase needs an answer from the client, so activation alone does not start ghosting.
        // The limit of five rounds turns a stalled phase into a failed assertion instead of an
        // endless loop.
        for (U32 i = 0; i < 5 && !server()->isGhostingStarted(); ++i) {
            pair.exchange();
        }
        ASSERT_TRUE(server()->isGhostingStarted());
    }

    // The client's ghost of a server object, whether or not its creation is acknowledged.
    GhostTestObject* ghostOf(NetObject* object) {
        // The index in the server's record names the same slot in the client's table. Null
        // therefore means either that the server has no record or that the client's slot is empty.
        // The cast relies on the object being a GhostTestObject.
        const GhostInfo* record = server()->findGhostRecord(object);
        return record ? static_cast<GhostTestObject*>(client()->clientGhostAt(S32(record->index)))
                      : nullptr;
    }

    ChannelPair pair;
    ScopeTestCamera* camera = nullptr;
    std::vector<SimObjectPtr<NetObject>> objects;
};

// Packets are only sent, never acknowledged, so each takes the most urgent creations not
// yet in flight.
TEST_F(GhostReplicationTest, FiveHundredObjectsGhostInPriorityOrder) {
    startGhosting();
    std::vector<U32> ranks;
    for (U32 i = 0; i < 500; ++i) {
        // 211 and 500 share no factor, so this visits each rank from 0 to 499 exactly once in
        // scattered order: 0, 211, 422, 133 and so on. Creation order thus cannot pass for
        // priority order.
        ranks.push_back((i * 211) % 500);
    }
    for (U32 rank : ranks) {
        // The rank serves as both the priority and value 0. A new ghost notes value 0 in onAdd, so
        // the list of arrivals is a list of priorities.
        makeObject(F32(rank))->setValue(0, rank);
    }
    std::vector<U32> arrivals;
    // The static pointer refers to a local vector and must be cleared before that vector goes.
    // Only expectations that cannot leave the function early may stand in between.
    GhostTestObject::smArrivals = &arrivals;
    // With no acknowledgements coming back, 29 rounds stay below the 30 unjudged packets at which
    // the send window counts as full.
    for (U32 packet = 0; packet < 29 && arrivals.size() < 500; ++packet) {
        serverSend();
        server()->deliverAll();
    }
    GhostTestObject::smArrivals = nullptr;
    std::vector<U32> expected = ranks;
    std::sort(expected.begin(), expected.end(), std::greater<U32>());
    EXPECT_EQ(arrivals, expected);
    EXPECT_EQ(client()->ghostsActive(), 500);
}

// An object out of scope keeps its ghost until it next has something to send; one that
// wants to go at once goes at the next full scope pass.
TEST_F(GhostReplicationTest, ObjectsLeavingScopeLoseTheirGhosts) {
    startGhosting();
    GhostTestObject* lingering = makeObject();
    GhostTestObject* eager = makeObject();
    eager->setKillWhenUnscoped(true);
    serverSend();
    server()->deliverAll();
    clientAcknowledges();
    ASSERT_NE(ghostOf(lingering), nullptr);
    ASSERT_NE(ghostOf(eager), nullptr);
    // The indices are taken while the server still has its records. ghostOf needs such a record,
    // so once a ghost is being removed the client can only be asked by index.
    const S32 lingeringIndex = server()->getGhostIndex(lingering);
    const S32 eagerIndex = server()->getGhostIndex(eager);

    hide(lingering);
    hide(eager);
    // The counter is static and may hold anything after earlier sends, so the test sets it.
    // Starting from 0, the next two sends leave the eager ghost alone; setting it to 15 makes the
    // very next send a full pass.
    NetConnection::smScopePassCounter = 0;
    serverSend();
    server()->deliverAll();
    EXPECT_NE(client()->clientGhostAt(lingeringIndex), nullptr);
    EXPECT_NE(client()->clientGhostAt(eagerIndex), nullptr);

    // The new value gives the server a reason to look at this record again. The object is out of
    // scope by then, so its ghost is removed instead of updated.
    lingering->setValue(1, 5);
    serverSend();
    server()->deliverAll();
    EXPECT_EQ(client()->clientGhostAt(lingeringIndex), nullptr);
    EXPECT_NE(client()->clientGhostAt(eagerIndex), nullptr);

    NetConnection::smScopePassCounter = 15;
    serverSend();
    server()->deliverAll();
    EXPECT_EQ(client()->clientGhostAt(eagerIndex), nullptr);
    EXPECT_EQ(client()->ghostsActive(), 0);
    // The server's count is checked only after the client has answered the packets that carried
    // the two removals.
    clientAcknowledges();
    EXPECT_EQ(server()->ghostUsedCount(), 0u);
}

TEST_F(GhostReplicationTest, ALostCreationIsSentAgainWithItsClass) {
    startGhosting();
    GhostTestObject* object = makeObject();
    object->setValue(2, 77);
    serverSend();
    // The packet just sent is the only one waiting, so this drops the creation. A false result
    // would mean that nothing had been sent.
    ASSERT_TRUE(server()->dropNext());
    // A later packet arrives, and its acknowledgement tells the server the first was lost.
    serverSend();
    server()->deliverAll();
    clientAcknowledges();
    GhostInfo* record = server()->findGhostRecord(object);
    ASSERT_NE(record, nullptr);
    // Both bits are masked and only NotYetGhosted may remain. The creation is owed again and none
    // is in flight, so the next send can write it.
    EXPECT_EQ(record->flags & (GhostInfo::NotYetGhosted | GhostInfo::Ghosting),
              U32(GhostInfo::NotYetGhosted));
    serverSend();
    server()->deliverAll();
    clientAcknowledges();
    GhostTestObject* ghost = ghostOf(object);
    ASSERT_NE(ghost, nullptr);
    // The class is checked as well as the value, because a creation sent again must name its class
    // anew; the client has no ghost that a plain update could apply to.
    EXPECT_STREQ(ghost->getClassRep()->className(), "GhostTestObject");
    EXPECT_EQ(ghost->values[2], 77u);
    EXPECT_TRUE(ghost->isGhost());
}

// Scoped and deleted (or gone from view) before any packet: the record is freed without a
// word to the client.
TEST_F(GhostReplicationTest, ACreationThatIsRemovedFirstCostsNoPacketRoom) {
    startGhosting();
    for (bool deleted : {true, false}) {
        SCOPED_TRACE(deleted ? "deleted" : "out of view");
        GhostTestObject* object = makeObject(1.0f, 0, false);
        // Scoping by hand makes the record before any packet is written. The camera does not list
        // the object, so in the second case the scope query inside serverSend is what leaves it
        // out of scope.
        server()->scopeObject(object);
        ASSERT_EQ(server()->ghostUsedCount(), 1u);
        if (deleted) {
            object->deleteSelf();
        }
        // The update counter is static and keeps its total across tests, so only the difference
        // over this send means anything.
        const S32 updatesBefore = NetConnection::smGhostUpdates;
        serverSend();
        server()->deliverAll();
        EXPECT_EQ(NetConnection::smGhostUpdates, updatesBefore);
        EXPECT_EQ(server()->ghostUsedCount(), 0u);
        EXPECT_EQ(client()->ghostsActive(), 0);
    }
}

// Packet 1 carries values 0 and 1, packet 2 a newer value 0. Packet 1 is lost: only value 1
// comes back to be sent.
TEST_F(GhostReplicationTest, ALostUpdateResendsOnlyWhatNoNewerPacketCarries) {
    startGhosting();
    GhostTestObject* object = makeObject();
    serverSend();
    server()->deliverAll();
    clientAcknowledges();
    GhostTestObject* ghost = ghostOf(object);
    ASSERT_NE(ghost, nullptr);
    // The creation may already have counted an update of value 0, so later checks compare against
    // this starting count.
    const U32 zeroUpdates = ghost->updatesOf[0];

    object->setValue(0, 1);
    object->setValue(1, 1);
    serverSend();
    object->setValue(0, 2);
    serverSend();
    // Both updates are waiting and the older one is dropped. Delivering the second leaves a gap,
    // and the client's next packet reports it to the server.
    ASSERT_TRUE(server()->dropNext());
    server()->deliverAll();
    clientAcknowledges();
    GhostInfo* record = server()->findGhostRecord(object);
    // The lost packet carried mask 0x3 and the newer one 0x1. Taking the newer bits away leaves
    // 0x2, so the old value 0 cannot overwrite the newer one.
    EXPECT_EQ(record->updateMask, 0x2u);
    serverSend();
    server()->deliverAll();
    EXPECT_EQ(ghost->values[0], 2u);
    EXPECT_EQ(ghost->values[1], 1u);
    // One more update of value 0 means that it came only in packet 2. The resend held value 1
    // alone.
    EXPECT_EQ(ghost->updatesOf[0], zeroUpdates + 1);
}

// Scope-always objects go in the ghost-always phase and take the top indices; the client
// answers with its checksum, then ordinary updates flow; ending the session deletes every
// ghost on the client.
TEST_F(GhostReplicationTest, TheGhostAlwaysPhaseThenEndingTheSession) {
    Con::evaluateScript(PhaseScripts, false, nullptr);
    for (const char* name :
         {"$ghostAlwaysStarted", "$ghostAlwaysDone", "$objectsReceived", "$Server::DatablockCRC"}) {
        Con::setVariableValue(name, "");
    }
    Con::setVariableValue("$Client::DatablockCRC", "4321");
    const U32 setBefore = Sim::ghostAlwaysSet()->size();
    // The set is shared by the whole simulation, and the index check below needs exactly three
    // members, so leftovers from another test must stop this one.
    ASSERT_EQ(setBefore, 0u);
    std::vector<GhostTestObject*> always;
    for (U32 i = 0; i < 3; ++i) {
        always.push_back(makeObject(1.0f, NetObject::ScopeAlways, false));
        always.back()->setValue(0, 100 + i);
    }
    // The dirty bits are flushed while no session is running, so the values 100 to 102 have to
    // reach the client with the creations of the phase itself.
    NetObject::flushDirtyObjects();
    GhostTestObject* normal = makeObject();
    // Only this test puts the server connection in the client group, and only this test makes a
    // scope-always object while a session is running.
    Sim::clientGroup()->addObject(server());

    server()->activateGhosting(false);
    EXPECT_FALSE(server()->isGhostingStarted());
    pair.exchange();
    EXPECT_EQ(Con::getVariableValue("$ghostAlwaysStarted"), std::string("3"));
    EXPECT_EQ(Con::getVariableValue("$ghostAlwaysDone"), std::string("1"));
    // One exchange is enough for the start and done callbacks. The second gives the client's
    // answer time to arrive, and only after that does the server report ghosting as started.
    pair.exchange();
    EXPECT_TRUE(server()->isGhostingStarted());
    EXPECT_EQ(Con::getVariableValue("$objectsReceived"), std::string("1"));
    EXPECT_EQ(Con::getVariableValue("$Server::DatablockCRC"), std::string(""));

    std::vector<S32> indices;
    for (GhostTestObject* object : always) {
        indices.push_back(server()->getGhostIndex(object));
        GhostTestObject* ghost = ghostOf(object);
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->values[0], object->values[0]);
    }
    std::sort(indices.begin(), indices.end());
    // Indices end at 16383, so three objects take 16383 - 2 = 16381 and upwards. They are sorted
    // first because which object gets which index does not matter here.
    EXPECT_EQ(indices, (std::vector<S32>{16381, 16382, 16383}));
    serverSend();
    server()->deliverAll();
    ASSERT_NE(server()->findGhostRecord(normal), nullptr);
    EXPECT_EQ(server()->findGhostRecord(normal)->index, 0u);
    ASSERT_NE(ghostOf(normal), nullptr);

    // A scope-always object made now is scoped at once, as an ordinary ghost.
    GhostTestObject* late = makeObject(1.0f, NetObject::ScopeAlways, false);
    serverSend();
    server()->deliverAll();
    EXPECT_NE(ghostOf(late), nullptr);
    // Three ghosts from the phase, the normal one and the late one make five.
    EXPECT_EQ(client()->ghostsActive(), 5);

    server()->endGhosting();
    EXPECT_EQ(server()->ghostingSequence(), 1u);
    // The server's records are free as soon as the call returns. The client hears of the end by
    // message, so its side is checked only after an exchange.
    EXPECT_EQ(server()->ghostUsedCount(), 0u);
    pair.exchange();
    EXPECT_EQ(client()->ghostsActive(), 0);
    // Each slot is looked at as well as the count, because a pointer left in the table would be
    // found by a later session that uses the same index.
    for (S32 i = 0; i < S32(NetConnection::MaxGhostCount); ++i) {
        ASSERT_EQ(client()->clientGhostAt(i), nullptr) << i;
    }
    EXPECT_EQ(client()->size(), 0u);
    Con::setVariableValue("$Client::DatablockCRC", "");
}

// A connection makes its records as its scope grows, a block at a time, the indices
// counting up from 0; a later session takes the same indices again.
TEST_F(GhostReplicationTest, RecordsAreMadeAsTheScopeGrows) {
    const U32 block = NetConnection::GhostRecordBlockSize;
    // The loop includes its upper bound, making one object more than a block holds, so a second
    // block is needed.
    for (U32 i = 0; i <= block; ++i) {
        makeObject(F32(i));
    }
    for (U32 session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        startGhosting();
        // The loop stops once more than a block of ghosts has arrived. The bound of 20 packets
        // makes a stalled session fail the count below.
        for (U32 packet = 0; packet < 20 && client()->ghostsActive() <= S32(block); ++packet) {
            serverSend();
            server()->deliverAll();
        }
        EXPECT_EQ(client()->ghostsActive(), S32(block + 1));
        std::vector<U32> indices;
        for (const SimObjectPtr<NetObject>& object : objects) {
            const GhostInfo* record = server()->findGhostRecord(object.getObject());
            ASSERT_NE(record, nullptr);
            indices.push_back(record->index);
        }
        std::sort(indices.begin(), indices.end());
        for (U32 i = 0; i <= block; ++i) {
            EXPECT_EQ(indices[i], i);
        }
        // Records exist in whole blocks. If a block held 4, the five objects would need two
        // blocks: records 0 to 7 would exist and record 8 would not. The last index has no record
        // either, since nothing here is scope-always.
        EXPECT_NE(server()->ghostRecordAt(S32(2 * block - 1)), nullptr);
        EXPECT_EQ(server()->ghostRecordAt(S32(2 * block)), nullptr);
        EXPECT_EQ(server()->ghostRecordAt(S32(NetConnection::MaxGhostCount) - 1), nullptr);
        // The session is closed and the client emptied before the next pass, which must then find
        // index 0 free again.
        server()->endGhosting();
        pair.exchange();
        EXPECT_EQ(client()->ghostsActive(), 0);
    }
}

// The client's datablock checksum ends its ghost-always phase; the server compares it with
// its own, which only its script sets: a client's value never becomes the server's, and
// without one nothing is compared.
TEST_F(GhostReplicationTest, AClientsDatablockChecksumIsComparedNeverAdopted) {
    // The two texts are the checksums set on each side. mismatch says whether the server should
    // log a difference.
    struct Case {
        const char* server;
        const char* client;
        bool mismatch;
    };
    // A difference is logged only when the server has a checksum and the client sends a real one
    // that differs: 4321 against 99. A client value of -1 or nothing counts as no checksum, and an
    // empty server value switches the comparison off.
    const Case cases[] = {
        {"", "4321", false},  {"", "-1", false},     {"4321", "4321", false},
        {"4321", "99", true}, {"4321", "-1", false}, {"4321", "", false},
    };
    const std::string mismatchText = "does not match server datablockCRC";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("server ") + c.server + ", client " + c.client);
        Con::setVariableValue("$Server::DatablockCRC", c.server);
        Con::setVariableValue("$Client::DatablockCRC", c.client);
        // The log lives for one pass of the loop, so the counts below cover this case alone.
        CapturedLog log;
        server()->activateGhosting(false);
        for (U32 i = 0; i < 5 && !server()->isGhostingStarted(); ++i) {
            pair.exchange();
        }
        // This holds for the mismatching case too: a differing checksum is logged but does not
        // stop the session from starting.
        EXPECT_TRUE(server()->isGhostingStarted());
        EXPECT_EQ(Con::getVariableValue("$Server::DatablockCRC"), std::string(c.server));
        EXPECT_EQ(log.containing(mismatchText).size(), c.mismatch ? 1u : 0u);
        EXPECT_TRUE(log.containing("is now server CRC").empty());
        server()->endGhosting();
        pair.exchange();
    }
    Con::setVariableValue("$Server::DatablockCRC", "");
    Con::setVariableValue("$Client::DatablockCRC", "");
}

TEST_F(GhostReplicationTest, TheGhostAlwaysSetRefusesItsSixteenThousandThreeHundredAndEightyFifth) {
    SimSet* set = Sim::ghostAlwaysSet();
    // The loop ends only because each object made here joins the set.
    while (set->size() < NetObject::MaxGhostAlwaysObjects) {
        makeObject(1.0f, NetObject::ScopeAlways, false);
    }
    CapturedLog log;
    // Being refused by the set does not undo registration. makeObject still expects addToSim to
    // succeed, and the object is deleted in TearDown like the others.
    GhostTestObject* refused = makeObject(1.0f, NetObject::ScopeAlways, false);
    EXPECT_FALSE(set->isMember(refused));
    EXPECT_EQ(log.containing("Attempting to ghost more than 16384 network objects.").size(), 1u);
    EXPECT_EQ(set->size(), NetObject::MaxGhostAlwaysObjects);
}

// Updates far above the estimate go whole, each into a packet of its own; one that no
// packet can hold ends the connection with its class named.
TEST_F(GhostReplicationTest, OverLargeUpdatesNeverBreakAPacket) {
    startGhosting();
    CapturedLog log;
    std::vector<GhostTestObject*> large;
    // These are lengths in bits. The highest priority goes first, so the sizes are met in the
    // order 250, 11000, 500, 9000, 3000, and large updates follow small ones that may already be
    // in the packet.
    const U32 fillers[] = {3000, 9000, 500, 11000, 250};
    for (U32 i = 0; i < 5; ++i) {
        large.push_back(makeObject(F32(i)));
        large.back()->fillerBits = fillers[i];
        large.back()->setValue(3, 1000 + i);
    }
    for (U32 i = 0; i < 8; ++i) {
        serverSend();
        server()->deliverAll();
        clientAcknowledges();
    }
    for (GhostTestObject* object : large) {
        GhostTestObject* ghost = ghostOf(object);
        ASSERT_NE(ghost, nullptr);
        EXPECT_EQ(ghost->values[3], object->values[3]);
    }
    EXPECT_TRUE(client()->errors.empty());
    EXPECT_TRUE(server()->errors.empty());
    // Exceeding the estimate is only logged. The values above have arrived and neither side has an
    // error.
    EXPECT_FALSE(log.containing("Ghost update too large; estimatedSize: 322").empty());

    GhostTestObject* huge = makeObject(50.0f);
    // 12100 bits are 1512.5 bytes before anything else is written, while the 11000 that went
    // through are 1375 bytes. The error is expected on the server as it sends, before any
    // delivery.
    huge->fillerBits = 12100;
    serverSend();
    ASSERT_EQ(server()->errors.size(), 1u);
    EXPECT_NE(server()->errors[0].find("GhostTestObject"), std::string::npos);
    server()->deliverAll();
    EXPECT_TRUE(client()->errors.empty());
}

// Ghost sections a server never writes: each ends the connection and makes no ghost.
TEST_F(GhostReplicationTest, MalformedGhostSectionsAreConnectionErrors) {
    const U32 classBits = AbstractClassRep::classIdBits(0, AbstractClassRep::ObjectClass);
    const U32 classCount = AbstractClassRep::classCount(0, AbstractClassRep::ObjectClass);
    const U32 testClass = U32(GhostTestObject::getStaticClassRep()->classId(0));
    struct Case {
        const char* name;
        U32 width;
        U32 index;
        U32 classNumber;
        U32 cutBytes;
    };
    // 16384 is 2 to the power 14, one more than 14 bits can hold, so the first case needs a 15-bit
    // index. The other two use index 3, which is valid, so only the class number or the length is
    // wrong.
    const Case cases[] = {
        {"an index above 16383", 15, 16384, testClass, 0},
        {"a class number beyond the table", 5, 3, classCount, 0},
        {"a creation cut short", 5, 3, testClass, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        client()->errors.clear();
        BitStream& stream = BitStream::packetScratchStream();
        server()->writePacketHeader(stream, ConnectionProtocol::DataPacket);
        stream.writeBool(false);
        stream.writeBool(false);
        stream.writeBool(true);
        // The index width is written as its excess over 3 in four bits: 15 becomes 12 and 5
        // becomes 2. The reader needs it to know how many bits the index takes.
        stream.writeUnsigned(c.width - 3, 4);
        stream.writeBool(true);
        stream.writeUnsigned(c.index, c.width);
        stream.writeBool(false);
        stream.writeClassNumber(c.classNumber, classBits);
        GhostTestObject source;
        // All four values are packed. After value 3 come only 16 filler-length bits and the
        // closing flag, so cutting six bytes ends the data inside value 3. The null connection is
        // fine because this packUpdate does not use it.
        source.packUpdate(nullptr, 0xF, &stream);
        stream.writeBool(false);
        std::string bytes(reinterpret_cast<const char*>(stream.getBuffer()), stream.tell());
        bytes.resize(bytes.size() - c.cutBytes);
        BitStream in(bytes.data(), U32(bytes.size()));
        client()->processRawPacket(in);
        // Exactly one error is expected per case, and the cut creation must leave no half-made
        // ghost behind although its index and class were readable.
        EXPECT_EQ(client()->errors.size(), 1u);
        EXPECT_EQ(client()->ghostsActive(), 0);
        EXPECT_EQ(client()->size(), 0u);
    }
}

// The ghosting messages meant for a client are malformed at a server, and the answer meant
// for a server is malformed at a client; nothing of them is done.
TEST_F(GhostReplicationTest, GhostingMessagesForTheOtherSideAreConnectionErrors) {
    Con::evaluateScript(PhaseScripts, false, nullptr);
    Con::setVariableValue("$objectsReceived", "");
    struct Case {
        U32 message;
        bool toServer;
    };
    const Case cases[] = {
        {NetConnection::GhostAlwaysDone, true},
        {NetConnection::EndGhosting, true},
        {NetConnection::GhostAlwaysStarting, true},
        {NetConnection::SendNextDownloadRequest, true},
        {NetConnection::FileDownloadSizeMessage, true},
        {NetConnection::ReadyForNormalGhosts, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ChannelConnection* receiver = c.toServer ? server() : client();
        ChannelConnection* sender = c.toServer ? client() : server();
        receiver->errors.clear();
        // The message carries the receiver's own ghosting sequence, so the side it arrives at is
        // what makes it wrong, not a stale session.
        sender->postConnectionMessage(c.message, receiver->ghostingSequence(), 1);
        pair.exchange();
        EXPECT_EQ(receiver->errors.size(), 1u);
    }
    EXPECT_FALSE(client()->isGhostingStarted());
    EXPECT_EQ(Con::getVariableValue("$objectsReceived"), std::string(""));
}

// ---- Replicated objects -------------------------------------------------------------------

TEST(NetObjectTest, DirtyObjectsAreListedOnceAndLeaveTheListWhenDeleted) {
    // The dirty list is shared by all objects, so whatever earlier tests left is flushed before
    // anything is counted.
    NetObject::flushDirtyObjects();
    GhostTestObject* first = new GhostTestObject;
    GhostTestObject* second = new GhostTestObject;
    first->markDirty(0x1);
    first->markDirty(0x1);
    second->markDirty(0x4);
    // A further bit on an object already listed only widens its mask: 0x1 and 0x2 give 0x3, and
    // the list still holds two entries.
    first->markDirty(0x2);
    U32 listed = 0;
    for (NetObject* o = NetObject::firstDirtyObject(); o; o = o->nextDirtyObject()) {
        ++listed;
    }
    EXPECT_EQ(listed, 2u);
    EXPECT_EQ(first->dirtyMask(), 0x3u);
    delete second;
    EXPECT_EQ(NetObject::firstDirtyObject(), first);
    EXPECT_EQ(first->nextDirtyObject(), nullptr);
    // Clearing the last set bits takes the object off the list, just as deleting the second one
    // did.
    first->clearDirtyBits(0x3);
    EXPECT_EQ(NetObject::firstDirtyObject(), nullptr);
    delete first;
}

TEST(NetObjectTest, TheCacheableFieldAndTheScriptQueries) {
    GhostTestObject* object = new GhostTestObject;
    object->setModStaticFields(true);
    ASSERT_TRUE(object->addToSim());
    struct Case {
        const char* value;
        const char* reads;
    };
    // The text is read as a number, not as a boolean word: 0x1 gives 0 and false gives 1. The
    // order matters, since false follows 0 and so its 1 cannot be left over from the case before.
    const Case cases[] = {{"0", "0"}, {"false", "1"}, {"0x1", "0"}, {"1", "1"}, {"", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Con::evaluateFormatted("%d.isNetCacheable = \"%s\";", S32(object->getId()), c.value);
        EXPECT_STREQ(Con::evaluateFormatted("return %d.isNetCacheable;", S32(object->getId())),
                     c.reads);
        EXPECT_STREQ(Con::evaluateFormatted("return %d.isCacheable();", S32(object->getId())),
                     c.reads);
    }
    // Scope-always without being ghostable does not ghost it always.
    NetObject* plain = new NetObject;
    plain->setNetFlags(NetObject::ScopeAlways);
    ASSERT_TRUE(plain->addToSim());
    EXPECT_STREQ(Con::evaluateFormatted("return %d.isGhostAlways();", S32(plain->getId())), "0");
    EXPECT_FALSE(Sim::ghostAlwaysSet()->isMember(plain));
    EXPECT_STREQ(Con::evaluateFormatted("return %d.isServerObject();", S32(plain->getId())), "1");
    EXPECT_STREQ(Con::evaluateFormatted("return %d.getGhostID();", S32(plain->getId())), "-1");
    const std::string text = plain->debugString();
    EXPECT_EQ(text.substr(text.size() - 2), "-s");
    object->deleteSelf();
    plain->deleteSelf();
}

TEST(NetObjectTest, EffectIdsAreHeldWhileReferencedAndWrapToOne) {
    struct Counting : GhostTestObject {
        void onEffectIdChanged() override { ++changes; }
        U32 changes = 0;
    } object;
    // The first acquire takes an id and the second only adds a reference. The first release keeps
    // the id, the next returns it to 0, and the extra one does nothing. That makes two changes in
    // all.
    const U16 id = object.acquireEffectId();
    EXPECT_NE(id, 0);
    EXPECT_EQ(object.acquireEffectId(), id);
    object.releaseEffectId();
    EXPECT_EQ(object.effectId(), id);
    object.releaseEffectId();
    object.releaseEffectId();
    EXPECT_EQ(object.effectId(), 0);
    EXPECT_EQ(object.changes, 2u);
    U16 last = 0;
    // Releasing each time makes the next acquire draw a fresh id. Ids run from 1 to 0x3FFF, so
    // 0x4000 tries reach the last one from any starting point. The next is 1, because 0 means that
    // no id is held.
    for (U32 i = 0; i < 0x4000 && last != 0x3FFF; ++i) {
        last = object.acquireEffectId();
        object.releaseEffectId();
    }
    EXPECT_EQ(last, 0x3FFF);
    EXPECT_EQ(object.acquireEffectId(), 1);
}

} // namespace
