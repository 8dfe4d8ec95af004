// GhostNoteQueue: the ghost notes of a connection's packets waiting for their verdicts, in
// the order written. Packets are judged in the order sent, so notes join at the back and
// leave at the front. A note stays in place while others come and go (its record links to
// it), and emptied blocks are kept for reuse: the steady flow of packets allocates nothing.
#pragma once

#include "core/vector.h"
#include "sim/ghostInfo.h"

class GhostNoteQueue {
public:
    GhostNoteQueue() = default;
    GhostNoteQueue(const GhostNoteQueue&) = delete;
    GhostNoteQueue& operator=(const GhostNoteQueue&) = delete;
    ~GhostNoteQueue();

    U32 size() const { return mCount; }
    // The note count places from the front.
    GhostRef& at(U32 place) {
        const U32 slot = mFront + place;
        return mBlocks[slot / BlockNotes][slot % BlockNotes];
    }
    GhostRef& pushBack(const GhostRef& note);
    void popFront(U32 count);
    void clear() { popFront(mCount); }

private:
    static constexpr U32 BlockNotes = 128;
    // Blocks beyond these many emptied ones go back to the allocator.
    static constexpr U32 SpareBlockLimit = 2;

    Vector<GhostRef*> mBlocks; // in order; the front note lies in the first
    Vector<GhostRef*> mSpare;
    U32 mFront = 0; // place of the front note in the first block
    U32 mCount = 0;
};
