// TickList: the GameBase objects of one side in the order they are ticked, a ring closed by
// a head object, so an empty list is the head linked to itself and linking before the head
// appends at the tail. There are two: the server's (its world's objects) and the client's
// (ghosts and client-only objects). Objects join in onAdd and leave in onRemove; a changed
// tick-after link marks the list for re-ordering before its next advance.
//
// Time: each list counts its own simulation time (currentTime, the sum of the deltas) and
// the time of its last tick (a multiple of 32 ms). Server ticks happen at the multiples of
// 32 reached; client ticks at the multiple at or after the new time, the objects shown
// blended lastDelta / 32 of a tick before it.
#pragma once

#include "core/vector.h"
#include "game/gameBase.h"

class NetConnection;

// What the tick lists ask of the game connections, which stand above them: the connection
// whose moves drive an object, its moves, each client's move credit, and on the client the
// connection to the server with its backlog, move collection and demo. The session installs
// the game connections' answers at game start (TickList::setConnections); without them no
// object is driven by moves and the client has no connection.
class TickConnections {
public:
    virtual ~TickConnections() = default;
    // The connection whose moves drive the object: its controlling client while the object
    // is that connection's control object; else null.
    virtual NetConnection* drivingConnection(GameBase* object) = 0;
    virtual void getMoveList(NetConnection* connection, MoveCommand** moves, U32* count) = 0;
    virtual void clearMoves(NetConnection* connection, U32 count) = 0;
    // Server: ticks of move credit for every client connection.
    virtual void addMoveCredit(U32 ticks) = 0;
    // Client: the game connection to the server, or null.
    virtual NetConnection* serverConnection() = 0;
    virtual bool isBacklogged(NetConnection* connection) = 0;
    // The control object while moves wait to be predicted, else null.
    virtual GameBase* predictedObject(NetConnection* connection) = 0;
    virtual void collectMove(NetConnection* connection) = 0;
    // The block type of a recorded move in a demo.
    virtual U32 demoMoveBlockType() = 0;
};

class TickList {
public:
    static constexpr U32 TickMs = 32;

    static TickList& server();
    static TickList& client();
    // The game connections' answers, for both lists; null removes them.
    static void setConnections(TickConnections* connections);

    // The program has exactly the two above; tests make their own.
    TickList() = default;
    TickList(const TickList&) = delete;
    TickList& operator=(const TickList&) = delete;

    GameBase* head() { return &mHead; }
    // Appends the object at the tail.
    void append(GameBase* object) { object->tickListInsertBefore(&mHead); }
    bool isEmpty() const { return mHead.tickNext() == &mHead; }
    // The first object, or null when empty; then the object after another, or null.
    GameBase* first() { return isEmpty() ? nullptr : mHead.tickNext(); }
    GameBase* next(GameBase* object) {
        return object->tickNext() == &mHead ? nullptr : object->tickNext();
    }

    void setNeedsReorder() { mNeedsReorder = true; }
    bool needsReorder() const { return mNeedsReorder; }

    // Every object after the object it waits on; others keep their order; a cycle is cut
    // where the walk meets an object already placed.
    void reorder();
    // One tick of every object: a controlled shape once per move of its connection, the
    // others once when they process ticks.
    void tickAll();
    // Server step: ticks up to the multiple of 32 reached, and move credit for each client
    // connection. True when a tick happened. Without process the clocks run, nothing ticks.
    bool advanceServerTime(U32 deltaMs, bool process);
    // Client step: ticks up to the multiple of 32 at or after the new time with the moves
    // collected for each, prediction of pending moves, the blend and the frame advance.
    bool advanceClientTime(U32 deltaMs, bool process);
    // Of the objects given, the one ticked last; null when none is in the list.
    GameBase* findLastOf(const Vector<GameBase*>& objects);

    U32 currentTimeMs() const { return mCurrentTimeMs; }
    U32 lastTickTimeMs() const { return mLastTickTimeMs; }
    U32 lastDeltaMs() const { return mLastDeltaMs; }
    U32 orderStamp() const { return mOrderStamp; }

private:
    // Moves the whole ring to the temporary head, leaving the list empty.
    void moveRingTo(GameBase* temporary);
    void tickObject(GameBase* object);
    void blendAll(F32 fraction);
    void predict(GameBase* object, NetConnection* connection);
    bool replayDemoTick(NetConnection* connection);

    GameBase mHead;
    bool mNeedsReorder = false;
    U32 mOrderStamp = 0;
    U32 mLastTickTimeMs = 0;
    U32 mCurrentTimeMs = 0;
    U32 mLastDeltaMs = 0;
};
