// The two tick lists and their passes: re-ordering, one tick of every object, and the server
// and client time steps.
#include "game/tickList.h"

#include "console/simObjectPtr.h"
#include "game/moveManager.h"
#include "sim/netConnection.h"

namespace {

// Before game start no connection drives anything.
class NoConnections : public TickConnections {
public:
    NetConnection* drivingConnection(GameBase*) override { return nullptr; }
    void getMoveList(NetConnection*, MoveCommand** moves, U32* count) override {
        *moves = nullptr;
        *count = 0;
    }
    void clearMoves(NetConnection*, U32) override {}
    void addMoveCredit(U32) override {}
    NetConnection* serverConnection() override { return nullptr; }
    bool isBacklogged(NetConnection*) override { return false; }
    GameBase* predictedObject(NetConnection*) override { return nullptr; }
    void collectMove(NetConnection*) override {}
    U32 demoMoveBlockType() override { return 0; }
};

NoConnections gNoConnections;
// Shared by both lists and never null, so the passes call it without a test. The installed object
// is not owned here: it must stay alive until setConnections replaces it.
TickConnections* gConnections = &gNoConnections;

} // namespace

void TickList::setConnections(TickConnections* connections) {
    gConnections = connections ? connections : &gNoConnections;
}

TickList& TickList::server() {
    // Created on first use and never deleted, so it still exists for objects that unlink
    // themselves while the program exits.
    static TickList* list = new TickList;
    return *list;
}

TickList& TickList::client() {
    static TickList* list = new TickList;
    return *list;
}

void TickList::moveRingTo(GameBase* temporary) {
    // The temporary is linked in just after mHead, and unlinking mHead then leaves it in the
    // head's place with the objects in their old order. In an empty list mHead.tickNext() is mHead
    // itself, so the temporary ends up alone.
    temporary->tickListInsertBefore(mHead.tickNext());
    mHead.tickListUnlink();
}

// ---- Order --------------------------------------------------------------------------------

void TickList::reorder() {
    // Zero is skipped when the counter wraps: 0xFFFFFFFF is followed by 1, so no pass uses 0 as
    // its stamp.
    if (++mOrderStamp == 0) {
        mOrderStamp = 1;
    }
    GameBase pending;
    moveRingTo(&pending);
    while (pending.tickNext() != &pending) {
        GameBase* object = pending.tickNext();
        object->setTickOrderStamp(mOrderStamp);
        object->tickListUnlink();
        GameBase* current = object;
        // Builds a chain from the object back to what it waits on, then splices it in at the tail.
        // With A, B, C in the list and A waiting on C, the first round takes A, links C before it
        // and places C, A; the second adds B, giving C, A, B. If C also waited on A, the stamp on
        // A would end the walk.
        for (GameBase* after = current->tickAfterObject();
             after && after->tickOrderStamp() != mOrderStamp; after = current->tickAfterObject()) {
            after->setTickOrderStamp(mOrderStamp);
            after->tickListInsertBefore(current);
            current = after;
        }
        current->tickListSplice(&mHead);
    }
    mNeedsReorder = false;
}

GameBase* TickList::findLastOf(const Vector<GameBase*>& objects) {
    // Searching from the tail makes the first match the one ticked last.
    for (GameBase* object = mHead.tickPrev(); object != &mHead; object = object->tickPrev()) {
        for (GameBase* wanted : objects) {
            if (wanted == object) {
                return object;
            }
        }
    }
    return nullptr;
}

// ---- Ticks --------------------------------------------------------------------------------

// A controlled shape stops taking moves once it is no longer controlled by that connection;
// with no moves it is not ticked at all.
void TickList::tickObject(GameBase* object) {
    object->cleanDirtyUnpackMasks();
    if (NetConnection* connection = gConnections->drivingConnection(object)) {
        SimObjectPtr<GameBase> alive(object);
        SimObjectPtr<NetConnection> driver(connection);
        MoveCommand* moves = nullptr;
        U32 count = 0;
        gConnections->getMoveList(connection, &moves, &count);
        U32 used = 0;
        // The conditions are tested again before each move, since a tick may delete the object or
        // the connection, or hand over control. With mLastTickTimeMs at 64, three moves are passed
        // 64, 65 and 66. clearMoves is then given the number used, not the number fetched.
        while (used < count && alive && driver &&
               gConnections->drivingConnection(object) == connection) {
            object->tickWithMove(&moves[used], mLastTickTimeMs + used);
            ++used;
        }
        if (driver) {
            gConnections->clearMoves(connection, used);
        }
        return;
    }
    if (object->isProcessingTicks()) {
        object->tickWithMove(nullptr, mLastTickTimeMs);
    }
}

// Each object is moved back into the list before its tick, so objects removed or added
// during the pass leave the rest intact.
void TickList::tickAll() {
    GameBase pending;
    moveRingTo(&pending);
    while (pending.tickNext() != &pending) {
        GameBase* object = pending.tickNext();
        // An object appended during the pass joins the ring of mHead, not pending, so its first
        // tick comes with a later pass.
        append(object);
        tickObject(object);
    }
}

void TickList::blendAll(F32 fraction) {
    // The next link is read after blendTicks returns, so a blend must leave its object in the
    // list.
    for (GameBase* object = first(); object; object = next(object)) {
        if (object->isProcessingTicks()) {
            object->blendTicks(fraction);
        }
    }
}

void TickList::predict(GameBase* object, NetConnection* connection) {
    MoveCommand* moves = nullptr;
    U32 count = 0;
    gConnections->getMoveList(connection, &moves, &count);
    SimObjectPtr<GameBase> alive(object);
    U32 used = 0;
    while (used < count && alive) {
        object->tickWithMove(&moves[used], mLastTickTimeMs + used);
        ++used;
    }
    gConnections->clearMoves(connection, used);
}

// ---- Time steps ---------------------------------------------------------------------------

// A playing demo feeds its blocks up to the tick's move; false once it has ended, which
// deletes the connection.
bool TickList::replayDemoTick(NetConnection* connection) {
    while (connection->isPlayingBack()) {
        const U32 type = connection->nextBlockType();
        if (!connection->readNextBlock()) {
            return false;
        }
        if (type == gConnections->demoMoveBlockType()) {
            break;
        }
    }
    return true;
}

bool TickList::advanceServerTime(U32 deltaMs, bool process) {
    if (mNeedsReorder) {
        reorder();
    }
    // Rounds down: at time 40 with the last tick at 32, a delta of 30 reaches 70, so the target is
    // 64 and one tick runs. Since 2^32 is a multiple of 32, the count stays right when the clock
    // wraps.
    const U32 target = (mCurrentTimeMs + deltaMs) / TickMs * TickMs;
    const U32 ticks = (target - mLastTickTimeMs) / TickMs;
    while (mLastTickTimeMs != target) {
        if (process) {
            tickAll();
        }
        mLastTickTimeMs += TickMs;
    }
    gConnections->addMoveCredit(ticks);
    mCurrentTimeMs += deltaMs;
    return ticks > 0;
}

bool TickList::advanceClientTime(U32 deltaMs, bool process) {
    if (mNeedsReorder) {
        reorder();
    }
    // Rounds up: at time 40 with the last tick at 64, a delta of 30 reaches 70, so the target is
    // 96 and one tick runs. mLastDeltaMs becomes 26 and the final blend fraction 26/32, or 0.8125.
    const U32 target = (mCurrentTimeMs + deltaMs + TickMs - 1) / TickMs * TickMs;
    const U32 ticks = (target - mLastTickTimeMs) / TickMs;
    NetConnection* connection = gConnections->serverConnection();
    if (connection && gConnections->isBacklogged(connection)) {
        mCurrentTimeMs += deltaMs;
        // Ticks that fall in a backlogged step are dropped, not saved up: moving the last tick
        // time to the target keeps the next step from running them.
        mLastTickTimeMs = target;
        return false;
    }
    GameBase* predicted = connection ? gConnections->predictedObject(connection) : nullptr;
    if (mLastDeltaMs != 0 && (ticks > 0 || predicted)) {
        // Puts objects shown between ticks back at their tick state before they are ticked or
        // predicted. When mLastDeltaMs is 0 they were last blended there already.
        blendAll(0.0f);
    }
    if (ticks > 0) {
        while (mLastTickTimeMs != target) {
            if (connection && !replayDemoTick(connection)) {
                // The connection no longer exists at this point, so the step ends before anything
                // can use it again.
                return true;
            }
            if (connection) {
                gConnections->collectMove(connection);
            }
            if (process) {
                tickAll();
            }
            mLastTickTimeMs += TickMs;
        }
    } else if (predicted) {
        predict(predicted, connection);
    }
    mLastDeltaMs = (0u - (mCurrentTimeMs + deltaMs)) % TickMs;
    blendAll(F32(mLastDeltaMs) / F32(TickMs));
    const F32 seconds = F32(deltaMs) / 1000.0f;
    for (GameBase* object = first(); object; object = next(object)) {
        object->advanceFrame(seconds);
    }
    mCurrentTimeMs += deltaMs;
    return ticks > 0;
}
