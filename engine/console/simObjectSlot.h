// SimObjectSlot: the interpreter's weak pointer (see below).
#pragma once

#include "platform/types.h"

class SimObject;

// A weak pointer for the interpreter's registers and the object a method call restores: it
// reads null once the object leaves the simulation or is deleted, as SimObjectPtr does, but
// its assignment is a store. Slots live in one stack, made and ended in turn (a slot is a
// local of a run or a call), which the object's removal clears of itself: calls outnumber
// removals by far. A slot takes its place in the stack only when first given an object:
// most runs never name a current object. It is then the innermost thing running, so every
// slot taken later belongs to a run or call that ends before it does.
class SimObjectSlot {
public:
    explicit SimObjectSlot(SimObject* object = nullptr) {
        if (object) {
            take(object);
        }
    }
    ~SimObjectSlot() {
        if (mIndex != NotTaken) {
            --smCount;
        }
    }
    SimObjectSlot(const SimObjectSlot&) = delete;
    SimObjectSlot& operator=(const SimObjectSlot&) = delete;

    SimObjectSlot& operator=(SimObject* object) {
        if (mIndex != NotTaken) {
            smItems[mIndex] = object;
        } else if (object) {
            take(object);
        }
        return *this;
    }
    operator SimObject*() const { return mIndex != NotTaken ? smItems[mIndex] : nullptr; }

    // Every slot holding object reads null from now on.
    static void clearObject(const SimObject* object) {
        for (U32 i = 0; i < smCount; ++i) {
            if (smItems[i] == object) {
                smItems[i] = nullptr;
            }
        }
    }

private:
    static constexpr U32 NotTaken = ~U32(0);

    void take(SimObject* object) {
        mIndex = smCount;
        if (mIndex == smCapacity) {
            grow();
        }
        ++smCount;
        smItems[mIndex] = object;
    }
    static void grow();

    static SimObject** smItems;
    static U32 smCount;
    static U32 smCapacity;
    U32 mIndex = NotTaken;
};
