// The constant and identifier tables of a compilation.
#include "console/compiler.h"

#include "console/callbackText.h"
#include "core/chunkAllocator.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// The byte count covers the terminator, so the copy is a complete string. Entries need a copy
// because the source may be short-lived, like the local number text in addInt.
char* copyToArena(ChunkAllocator& arena, const char* text, U32 bytes) {
    char* copy = static_cast<char*>(arena.allocate(bytes));
    memoryCopy(copy, text, bytes);
    return copy;
}

} // namespace

// ---- CompilerStringTable ----------------------------------------------------------------

void CompilerStringTable::reset() {
    // Only the list is forgotten; the entries stay in mArena. The next text added starts at offset
    // 0 again, so offsets from before the reset don't fit the next block.
    mFirst = nullptr;
    mLast = nullptr;
    mTotalSize = 0;
}

// Returns the text's byte offset in the block build() lays out. Tagged and untagged entries never
// share, and a match without case keeps the first spelling: "Foo" then "foo" gives one entry,
// written as "Foo".
U32 CompilerStringTable::add(const char* text, bool caseSensitive, bool tag) {
    for (Entry* walk = mFirst; walk; walk = walk->next) {
        if (walk->tag != tag) {
            continue;
        }
        S32 order =
            caseSensitive ? stringCompare(walk->text, text) : stringCompareNoCase(walk->text, text);
        if (order == 0) {
            return walk->start;
        }
    }
    U32 bytes = stringLength(text) + 1;
    Entry* entry = static_cast<Entry*>(mArena.allocate(sizeof(Entry)));
    entry->text = copyToArena(mArena, text, bytes);
    entry->start = mTotalSize;
    // Untagged "abc" takes 4 bytes, so after offset 0 the next entry starts at 4. A short tag
    // takes up TagReserveBytes in the built block, though the arena copy holds just its text.
    entry->length = tag && bytes < TagReserveBytes ? TagReserveBytes : bytes;
    entry->tag = tag;
    entry->next = nullptr;
    if (mLast) {
        mLast->next = entry;
    } else {
        mFirst = entry;
    }
    mLast = entry;
    mTotalSize += entry->length;
    return entry->start;
}

// Numbers are kept as text, so 5 shares its entry with an untagged constant "5".
U32 CompilerStringTable::addInt(S32 value) {
    const Con::NumberText text{S32(value)};
    return add(text.text, true, false);
}

U32 CompilerStringTable::addFloat(F64 value) {
    const Con::NumberText text{value};
    return add(text.text, true, false);
}

char* CompilerStringTable::build() const {
    if (mTotalSize == 0) {
        return nullptr;
    }
    char* strings = static_cast<char*>(memoryAlloc(mTotalSize, __FILE__, __LINE__));
    // Clears the spare bytes behind short tags, which the copies below don't reach.
    memorySet(strings, 0, mTotalSize);
    for (Entry* walk = mFirst; walk; walk = walk->next) {
        stringCopy(strings + walk->start, walk->text);
    }
    return strings;
}

// ---- CompilerFloatTable -----------------------------------------------------------------

void CompilerFloatTable::reset() {
    mFirst = nullptr;
    mLast = nullptr;
    mCount = 0;
}

U32 CompilerFloatTable::add(F64 value) {
    U32 index = 0;
    for (Entry* walk = mFirst; walk; walk = walk->next, ++index) {
        // Equality makes 0.0 and -0.0 share the first one's entry, while a NaN matches nothing and
        // is added again each time.
        if (walk->value == value) {
            return index;
        }
    }
    Entry* entry = static_cast<Entry*>(mArena.allocate(sizeof(Entry)));
    entry->value = value;
    entry->next = nullptr;
    // Appending keeps list position equal to index, which both the search above and build() count
    // on.
    if (mLast) {
        mLast->next = entry;
    } else {
        mFirst = entry;
    }
    mLast = entry;
    return mCount++;
}

F64* CompilerFloatTable::build() const {
    if (mCount == 0) {
        return nullptr;
    }
    F64* floats = static_cast<F64*>(memoryAlloc(sizeof(F64) * mCount, __FILE__, __LINE__));
    U32 index = 0;
    for (Entry* walk = mFirst; walk; walk = walk->next) {
        floats[index++] = walk->value;
    }
    return floats;
}

// ---- CompilerIdentTable -----------------------------------------------------------------

void CompilerIdentTable::reset() {
    mFirst = nullptr;
}

// Records that the code word at ip refers to this identifier. Uses are grouped by string offset,
// so spellings that differ just in case fall together.
void CompilerIdentTable::add(StringTableEntry ident, U32 ip) {
    U32 offset = mStrings.add(ident, false, false);
    Location* location = static_cast<Location*>(mArena.allocate(sizeof(Location)));
    location->ip = ip;
    for (Entry* walk = mFirst; walk; walk = walk->next) {
        if (walk->offset == offset) {
            // Linking behind the head avoids a walk to the tail; uses at 10, 20 and 30 are listed
            // as 10, 30, 20.
            location->next = walk->locations->next;
            walk->locations->next = location;
            ++walk->count;
            return;
        }
    }
    location->next = nullptr;
    Entry* entry = static_cast<Entry*>(mArena.allocate(sizeof(Entry)));
    entry->offset = offset;
    entry->count = 1;
    entry->locations = location;
    entry->next = mFirst;
    mFirst = entry;
}
