// TSIndexSet operations and its stream form.
#include "ts/tsIndexSet.h"

#include "core/stream.h"

// Works on the set a whole word at a time. The operations on a leading range share the masks of
// lowBitsOfWord, while the searches skip zero words and let a bit-scan builtin find the place
// inside the first nonzero one.
void TSIndexSet::clearAll() {
    for (U32& word : mWords) {
        word = 0;
    }
}

namespace {

// The mask of bits 0..n-1 of word i.
U32 lowBitsOfWord(U32 i, U32 n) {
    const U32 first = i * 32;
    if (n <= first) {
        return 0;
    }
    // For n = 40, word 0 gives all ones and word 1 gives 0xFF. The full word is a case of its own
    // because shifting a 32-bit value by 32 is undefined.
    return n - first >= 32 ? ~0u : (1u << (n - first)) - 1;
}

} // namespace

void TSIndexSet::clearFirst(U32 n) {
    for (U32 i = 0; i < WordCount; ++i) {
        mWords[i] &= ~lowBitsOfWord(i, n);
    }
}

void TSIndexSet::setFirst(U32 n) {
    for (U32 i = 0; i < WordCount; ++i) {
        mWords[i] |= lowBitsOfWord(i, n);
    }
}

bool TSIndexSet::anyBitSetBelow(U32 n) const {
    for (U32 i = 0; i < WordCount; ++i) {
        if (mWords[i] & lowBitsOfWord(i, n)) {
            return true;
        }
    }
    return false;
}

void TSIndexSet::insertAll(const TSIndexSet& other) {
    for (U32 i = 0; i < WordCount; ++i) {
        mWords[i] |= other.mWords[i];
    }
}

void TSIndexSet::removeAll(const TSIndexSet& other) {
    for (U32 i = 0; i < WordCount; ++i) {
        mWords[i] &= ~other.mWords[i];
    }
}

U32 TSIndexSet::firstSet() const {
    for (U32 i = 0; i < WordCount; ++i) {
        if (mWords[i] != 0) {
            // The nonzero test above is needed: the builtin's result is undefined for 0.
            return i * 32 + U32(__builtin_ctz(mWords[i]));
        }
    }
    return MaxIndices;
}

U32 TSIndexSet::endSet() const {
    for (U32 i = WordCount; i-- > 0;) {
        if (mWords[i] != 0) {
            // If the highest member is 37, word 1 has 26 leading zeros, so the result is 32 + 32 -
            // 26 = 38.
            return i * 32 + 32 - U32(__builtin_clz(mWords[i]));
        }
    }
    return 0;
}

void TSIndexSet::nextSet(U32& pos) const {
    U32 word = (pos + 1) >> 5;
    U32 bit = (pos + 1) & 31;
    while (word < WordCount) {
        // Drops the bits at or below the old pos; from pos 31 the search starts at word 1, bit 0.
        const U32 rest = mWords[word] & (~0u << bit);
        if (rest != 0) {
            pos = word * 32 + U32(__builtin_ctz(rest));
            return;
        }
        ++word;
        bit = 0;
    }
    pos = word * 32;
}

U32 TSIndexSet::memberCount() const {
    U32 count = 0;
    for (U32 word : mWords) {
        count += U32(__builtin_popcount(word));
    }
    return count;
}

bool TSIndexSet::readFromStream(Stream& stream) {
    // Cleared first, so a stream with fewer than sixteen words leaves the remaining ones empty.
    clearAll();
    U32 ignored = 0;
    U32 count = 0;
    if (!stream.read(&ignored) || !stream.read(&count)) {
        return false;
    }
    for (U32 i = 0; i < count; ++i) {
        U32 value = 0;
        if (!stream.read(&value)) {
            return false;
        }
        if (i < WordCount) {
            mWords[i] = value;
        }
    }
    return true;
}
