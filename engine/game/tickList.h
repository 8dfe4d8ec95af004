// TickList: the GameBase objects of one side in the order they are ticked, a ring closed by
// a head object, so an empty list is the head linked to itself and linking before the head
// appends at the tail. There are two: the server's (its world's objects) and the client's
// (ghosts and client-only objects). Objects join in onAdd and leave in onRemove; a changed
// tick-after link marks the list for re-ordering before its next advance.
#pragma once

#include "game/gameBase.h"

class TickList {
public:
    static TickList& server();
    static TickList& client();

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

private:
    TickList() = default;

    GameBase mHead;
    bool mNeedsReorder = false;
};
