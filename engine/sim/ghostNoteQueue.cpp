// GhostNoteQueue: blocks of notes taken at the back, released at the front.
#include "sim/ghostNoteQueue.h"

GhostNoteQueue::~GhostNoteQueue() {
    for (GhostRef* block : mBlocks) {
        delete[] block;
    }
    for (GhostRef* block : mSpare) {
        delete[] block;
    }
}

GhostRef& GhostNoteQueue::pushBack(const GhostRef& note) {
    const U32 slot = mFront + mCount;
    if (slot / BlockNotes == mBlocks.size()) {
        if (mSpare.empty()) {
            mBlocks.pushBack(new GhostRef[BlockNotes]);
        } else {
            mBlocks.pushBack(mSpare.last());
            mSpare.popBack();
        }
    }
    ++mCount;
    GhostRef& placed = mBlocks[slot / BlockNotes][slot % BlockNotes];
    placed = note;
    return placed;
}

void GhostNoteQueue::popFront(U32 count) {
    count = count < mCount ? count : mCount;
    mFront += count;
    mCount -= count;
    U32 emptied = mFront / BlockNotes;
    // With nothing left, the last block is emptied too.
    if (mCount == 0) {
        emptied = mBlocks.size();
        mFront = 0;
    } else {
        mFront %= BlockNotes;
    }
    for (U32 i = 0; i < emptied; ++i) {
        if (mSpare.size() < SpareBlockLimit) {
            mSpare.pushBack(mBlocks[i]);
        } else {
            delete[] mBlocks[i];
        }
    }
    // The blocks still in use move to the front; popping keeps the array's storage.
    const U32 kept = mBlocks.size() - emptied;
    for (U32 i = 0; i < kept; ++i) {
        mBlocks[i] = mBlocks[emptied + i];
    }
    for (U32 i = 0; i < emptied; ++i) {
        mBlocks.popBack();
    }
}
