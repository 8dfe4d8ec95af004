// TSIndexSet: a fixed set of the indices 0..511 (nodes, objects, decals, image-file-list
// materials) in sixteen 32-bit words; index i is bit i mod 32 of word i / 32.
#pragma once

#include "platform/types.h"

class Stream;

class TSIndexSet {
public:
    static constexpr U32 WordCount = 16;
    static constexpr U32 MaxIndices = WordCount * 32;

    TSIndexSet() { clearAll(); }

    void clearAll();
    // Bits 0..n-1 cleared or set; the others untouched.
    void clearFirst(U32 n);
    void setFirst(U32 n);
    bool anyBitSetBelow(U32 n) const;
    void insertAll(const TSIndexSet& other);
    void removeAll(const TSIndexSet& other);
    void copyFrom(const TSIndexSet& other) { *this = other; }

    // Indices at or past MaxIndices are never members.
    bool test(U32 index) const {
        return index < MaxIndices && ((mWords[index >> 5] >> (index & 31)) & 1);
    }
    void set(U32 index) {
        if (index < MaxIndices) {
            mWords[index >> 5] |= 1u << (index & 31);
        }
    }
    void clear(U32 index) {
        if (index < MaxIndices) {
            mWords[index >> 5] &= ~(1u << (index & 31));
        }
    }

    // The lowest set bit; MaxIndices when the set is empty.
    U32 firstSet() const;
    // One past the highest set bit; 0 when the set is empty.
    U32 endSet() const;
    // pos moves to the next set bit after it; to a multiple of 32 at or above MaxIndices
    // when none is left.
    void nextSet(U32& pos) const;
    U32 memberCount() const;

    U32 word(U32 index) const { return mWords[index]; }

    // An ignored word, a word count n, then n words; words past the sixteenth are read and
    // dropped. False when the stream ends early.
    bool readFromStream(Stream& stream);

private:
    U32 mWords[WordCount];
};
