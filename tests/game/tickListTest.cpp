// The tick lists: the server and client time steps on a virtual clock (ticks, credit,
// blends, prediction), re-ordering by tick-after links, controlled shapes ticked with their
// connection's moves, objects deleted mid-pass, and the search for the last-ticked object.
#include "game/tickList.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Writes what happens to it into a shared journal: "a" a tick, "a3" a tick with move 3.
class JournalObject : public ShapeBase {
public:
    DECLARE_CONOBJECT(JournalObject, ShapeBase);

    void tickWithMove(const MoveCommand* move, U32 tickStampMs) override {
        std::string entry = name;
        if (move) {
            entry += std::to_string(move->id);
        }
        journal->push_back(entry);
        stamps.push_back(tickStampMs);
        // This comes last because the object may be gone once it has deleted itself. The journal
        // belongs to the fixture, so the entry written above outlives the object.
        if (deleteOnTick) {
            deleteSelf();
        }
    }
    void blendTicks(F32 fraction) override { blends.push_back(fraction); }
    void advanceFrame(F32 seconds) override { frames.push_back(seconds); }

    std::string name;
    std::vector<std::string>* journal = nullptr;
    std::vector<U32> stamps;
    std::vector<F32> blends;
    std::vector<F32> frames;
    bool deleteOnTick = false;
};
IMPLEMENT_CO_NETOBJECT(JournalObject);

Vector<GameBase*> listOf(std::initializer_list<GameBase*> objects) {
    Vector<GameBase*> list;
    for (GameBase* object : objects) {
        list.pushBack(object);
    }
    return list;
}

// Gives a test a list of its own, so its order and clock start afresh and don't depend on the
// lists the program shares. TearDown() deletes what is in mList; a test deletes whatever else it
// makes.
class TickListTest : public testing::Test {
protected:
    void SetUp() override {
        mDataBlock = new ShapeBaseData;
        ASSERT_TRUE(mDataBlock->addToSim());
    }
    void TearDown() override {
        // The loop ends because a deleted object drops out of the list, which moves first() on to
        // the next one. The datablock goes last, as the objects refer to it.
        while (GameBase* object = mList.first()) {
            object->deleteSelf();
        }
        mDataBlock->deleteSelf();
    }

    // A registered object moved from its side's list into the test's list.
    JournalObject* add(const char* name) {
        JournalObject* object = new JournalObject;
        object->name = name;
        object->journal = &mJournal;
        object->setDataBlock(mDataBlock);
        EXPECT_TRUE(object->addToSim());
        mList.append(object);
        return object;
    }
    std::string order() {
        std::string text;
        // Follows the links of the list and not the journal, so it shows the order without ticking
        // anything. The cast holds because the tests put nothing but JournalObjects in mList.
        for (GameBase* o = mList.first(); o; o = mList.next(o)) {
            text += static_cast<JournalObject*>(o)->name;
        }
        return text;
    }
    // Joins the entries with spaces and empties the journal, so a call gives what happened since
    // the previous one. An empty result means that nothing ticked.
    std::string journal() {
        std::string text;
        for (const std::string& entry : mJournal) {
            text += (text.empty() ? "" : " ") + entry;
        }
        mJournal.clear();
        return text;
    }

    GameBaseData* mDataBlock = nullptr;
    TickList mList;
    std::vector<std::string> mJournal;
};

} // namespace

TEST_F(TickListTest, TimeStepsTickAtTheMultiplesOf32TheyReach) {
    struct Case {
        const char* name;
        std::vector<U32> deltasMs;
        bool process;
        U32 serverTickMs, serverTicks;
        U32 clientTickMs, clientTicks, lastDeltaMs;
    };
    // The server stops at the last multiple of 32 it has reached, the client at the first one not
    // below its time. For 20 + 20 + 30 = 70 ms that is 64 after 2 ticks and 96 after 3, with 96 -
    // 70 = 26 ms as the client's delta. Without a mission the clocks advance but the objects don't
    // tick.
    const Case cases[] = {
        {"31 ms from 0", {31}, true, 0, 0, 32, 1, 1},
        {"exactly one tick", {32}, true, 32, 1, 32, 1, 0},
        {"100 ms, no mission", {100}, false, 96, 0, 128, 0, 28},
        {"frames within one tick", {10, 10, 10}, true, 0, 0, 32, 1, 2},
        {"frames across ticks", {20, 20, 30}, true, 64, 2, 96, 3, 26},
        {"no time", {0}, true, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New lists in each case start both clocks at 0. add() puts an object in mList first, and
        // append() then moves it here.
        TickList server;
        TickList client;
        JournalObject* a = add("a");
        server.append(a);
        JournalObject* b = add("b");
        client.append(b);
        for (U32 delta : c.deltasMs) {
            server.advanceServerTime(delta, c.process);
            client.advanceClientTime(delta, c.process);
        }
        EXPECT_EQ(server.lastTickTimeMs(), c.serverTickMs);
        EXPECT_EQ(a->stamps.size(), c.serverTicks);
        EXPECT_EQ(client.lastTickTimeMs(), c.clientTickMs);
        EXPECT_EQ(b->stamps.size(), c.clientTicks);
        EXPECT_EQ(client.lastDeltaMs(), c.lastDeltaMs);
        // Even a step of 0 ms must blend, and back() below needs an entry. The fraction is the
        // delta over the length of a tick, so 26 ms gives 0.8125.
        ASSERT_FALSE(b->blends.empty());
        EXPECT_FLOAT_EQ(b->blends.back(), F32(c.lastDeltaMs) / 32.0f);
        // One frame per call, whether or not a tick fell in it: three steps of 10 ms tick the
        // client once but give three frames.
        EXPECT_EQ(b->frames.size(), c.deltasMs.size());
        a->deleteSelf();
        b->deleteSelf();
    }
}

TEST_F(TickListTest, EveryClientConnectionGetsCreditForTheTicksWithoutAMission) {
    GameConnection* connection = new GameConnection;
    ASSERT_TRUE(connection->addToSim());
    Sim::clientGroup()->addObject(connection);
    ShapeBase* control = new ShapeBase;
    connection->setControlObject(control);
    for (U32 i = 0; i < GameConnection::MaxMoveCredit; ++i) {
        connection->pushMove(MoveCommand());
    }
    MoveCommand* moves = nullptr;
    U32 count = 0;
    connection->getMoveList(&moves, &count); // spends the whole credit
    ASSERT_EQ(connection->moveCredit(), 0u);

    TickList server;
    // 100 ms reach 96, which is three ticks of 32, so the credit rises from 0 to 3. The list is
    // empty, so the credit doesn't depend on objects being in it.
    EXPECT_TRUE(server.advanceServerTime(100, false));
    EXPECT_EQ(server.lastTickTimeMs(), 96u);
    EXPECT_EQ(connection->moveCredit(), 3u);
    connection->deleteSelf();
    // It was not registered, so it is deleted directly, after the connection that controlled it.
    delete control;
}

TEST_F(TickListTest, ReorderPutsEachObjectAfterTheOneItWaitsOn) {
    JournalObject* a = add("a");
    JournalObject* b = add("b");
    JournalObject* c = add("c");
    JournalObject* d = add("d");
    a->tickAfter(c);
    c->tickAfter(d);
    // a waits on c and c on d, so the chain comes out as d, c, a. b waits on nothing and follows
    // them.
    mList.reorder();
    EXPECT_EQ(order(), "dcab");
    EXPECT_FALSE(mList.needsReorder());

    // A -> B -> A: the pair never waits on each other directly, so only one link stays;
    // a longer cycle is cut where the walk meets a placed object.
    b->tickAfter(d);
    // This replaces b's link to d. With c still after d and a after c, the order becomes b, d, c,
    // a.
    d->tickAfter(b);
    mList.reorder();
    EXPECT_EQ(order(), "bdca");
    a->tickAfter(c);
    c->tickAfter(b);
    // Closes a cycle: from the front of the list b leads to a, a to c, and c back to b, where the
    // chain is cut. So c comes first, then a and b, and d still follows b.
    b->tickAfter(a);
    mList.reorder();
    EXPECT_EQ(mList.orderStamp(), 3u);
    EXPECT_EQ(order(), "cabd");
    mList.tickAll();
    EXPECT_EQ(journal(), "c a b d");
}

TEST_F(TickListTest, ATickAfterChangeReordersBeforeTheNextStep) {
    // Registration puts the objects in this shared list, and add() would move them out of it.
    // TearDown() doesn't reach them here, hence the deletes at the end.
    TickList& server = TickList::server();
    JournalObject* a = new JournalObject;
    JournalObject* b = new JournalObject;
    for (JournalObject* object : {a, b}) {
        object->journal = &mJournal;
        object->setDataBlock(mDataBlock);
        ASSERT_TRUE(object->addToSim());
    }
    a->name = "a";
    b->name = "b";
    a->tickAfter(b);
    EXPECT_TRUE(server.needsReorder());
    // The shared clock may stand anywhere. At 70 the remainder is 6 and the step 26, which reaches
    // 96; at 64 the step is a whole 32. Either way exactly one multiple is reached.
    server.advanceServerTime(32 - server.currentTimeMs() % 32, true); // one tick
    EXPECT_FALSE(server.needsReorder());
    EXPECT_EQ(journal(), "b a");
    a->deleteSelf();
    b->deleteSelf();
}

TEST_F(TickListTest, ObjectsDeletedDuringThePassLeaveTheRestTicked) {
    JournalObject* a = add("a");
    JournalObject* b = add("b");
    add("c");
    b->deleteOnTick = true;
    // b leaves the middle of the list while the pass stands on it, and c must still get its tick.
    // The second pass below does the same at the head.
    mList.tickAll();
    EXPECT_EQ(journal(), "a b c");
    EXPECT_EQ(order(), "ac");
    a->deleteOnTick = true;
    mList.tickAll();
    EXPECT_EQ(journal(), "a c");
    EXPECT_EQ(order(), "c");
}

TEST_F(TickListTest, AControlledShapeTicksOncePerMoveOfItsConnection) {
    GameConnection* connection = new GameConnection;
    add("a");
    JournalObject* controlled = add("p");
    add("c");
    connection->setControlObject(controlled);
    mList.tickAll();
    EXPECT_EQ(journal(), "a c"); // no moves: no tick
    for (U32 i = 0; i < 3; ++i) {
        connection->pushMove(MoveCommand());
    }
    mList.tickAll();
    // The moves are played in p's own place between a and c, in the order they were pushed, and
    // the pass uses them up.
    EXPECT_EQ(journal(), "a p0 p1 p2 c");
    EXPECT_EQ(connection->moveCount(), 0u);
    EXPECT_EQ(controlled->stamps, (std::vector<U32>{0, 1, 2}));

    // Released: an ordinary object again.
    connection->setControlObject(nullptr);
    mList.tickAll();
    EXPECT_EQ(journal(), "a p c");
    // The connection was not registered, so it is deleted directly, once its shape has been
    // released.
    delete connection;
}

TEST_F(TickListTest, TheClientPredictsPendingMovesEvenWithoutATick) {
    GameConnection* connection = new GameConnection;
    connection->setConnectionFlag(NetConnection::ConnectionToServer, true);
    ASSERT_TRUE(connection->addToSim());
    NetConnection::setConnectionToServer(connection);
    JournalObject* controlled = add("p");
    connection->setControlObject(controlled);

    mList.advanceClientTime(32, true); // collects move 0 and ticks with it
    EXPECT_EQ(journal(), "p0");
    connection->pushMove(MoveCommand());
    // No time passes, yet the move just pushed is played at once.
    mList.advanceClientTime(0, true);
    EXPECT_EQ(journal(), "p1");
    // Played moves are no longer pending but still count in moveCount() until they are
    // acknowledged, so the loop below can fill the backlog.
    EXPECT_FALSE(connection->areMovesPending());

    // 30 predicted and unacknowledged: the client waits.
    while (connection->moveCount() < GameConnection::BacklogMoves) {
        connection->pushMove(MoveCommand());
    }
    mList.advanceClientTime(0, true);
    // Throws away the entries of the moves just predicted, so that the next check sees what the
    // refused step adds.
    journal();
    ASSERT_TRUE(connection->isBacklogged());
    const size_t frames = controlled->frames.size();
    EXPECT_FALSE(mList.advanceClientTime(40, true));
    EXPECT_EQ(journal(), "");
    EXPECT_EQ(controlled->frames.size(), frames);
    // The clock goes on while the objects stand still: 32 + 0 + 0 + 40 = 72 ms, and the next
    // multiple of 32 is 96.
    EXPECT_EQ(mList.lastTickTimeMs(), 96u);
    connection->deleteSelf();
}

TEST_F(TickListTest, FindLastOfGivesTheObjectTickedLast) {
    JournalObject* a = add("a");
    JournalObject* b = add("b");
    JournalObject* c = add("c");
    JournalObject outside;
    // c stands in the middle of the argument, so the answer comes from the order of mList and not
    // from the order asked in. Objects outside mList are passed over.
    EXPECT_EQ(mList.findLastOf(listOf({a, c, b})), c);
    EXPECT_EQ(mList.findLastOf(listOf({a, &outside})), a);
    EXPECT_EQ(mList.findLastOf(listOf({&outside})), nullptr);
    EXPECT_EQ(mList.findLastOf(listOf({})), nullptr);
}
