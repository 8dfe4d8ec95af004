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
            mBlocks.push_back(new GhostRef[BlockNotes]);
        } else {
            mBlocks.push_back(mSpare.back());
            mSpare.pop_back();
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
        emptied = U32(mBlocks.size());
        mFront = 0;
    } else {
        mFront %= BlockNotes;
    }
    for (U32 i = 0; i < emptied; ++i) {
        if (mSpare.size() < SpareBlockLimit) {
            mSpare.push_back(mBlocks[i]);
        } else {
            delete[] mBlocks[i];
        }
    }
    mBlocks.erase(mBlocks.begin(), mBlocks.begin() + emptied);
}
