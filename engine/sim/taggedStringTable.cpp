// The tagged-string table, and the intern function it gives the interpreter.
#include "sim/taggedStringTable.h"

#include "console/taggedStringHook.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

TaggedStringTable* TaggedStringTable::smTable = nullptr;

namespace {

bool internForScript(const char* text, U32* id) {
    TaggedStringTable* table = TaggedStringTable::get();
    if (!table) {
        return false;
    }
    *id = table->intern(text);
    return true;
}

// Installed while the program starts, before any script can run.
struct ScriptHookInstaller {
    ScriptHookInstaller() { Con::setTaggedStringInternFunction(&internForScript); }
} gScriptHookInstaller;

} // namespace

void TaggedStringTable::create() {
    if (!smTable) {
        smTable = new TaggedStringTable;
    }
}

void TaggedStringTable::destroy() {
    delete smTable;
    smTable = nullptr;
}

TaggedStringTable::TaggedStringTable() {
    for (U32& bucket : mBuckets) {
        bucket = NoEntry;
    }
    growEntries();
}

// Entry 0 stays out of the free list: id 0 means no string.
void TaggedStringTable::growEntries() {
    U32 oldCount = mEntries.size();
    U32 newCount = oldCount ? oldCount * 2 : InitialEntryCount;
    mEntries.setSize(newCount);
    U32 first = oldCount ? oldCount : 1;
    for (U32 id = newCount; id-- > first;) {
        mEntries[id] = {nullptr, 0, mFreeList};
        mFreeList = id;
    }
}

U32 TaggedStringTable::takeFreeEntry() {
    U32 id = mFreeList;
    mFreeList = mEntries[id].link;
    if (mFreeList == NoEntry) {
        growEntries();
    }
    return id;
}

const char* TaggedStringTable::storeText(const char* text) {
    U32 length = stringLength(text);
    char* copy = static_cast<char*>(mTextStore.allocate(length + 1));
    memoryCopy(copy, text, length + 1);
    return copy;
}

U32 TaggedStringTable::findLive(const char* text, U32 bucket) const {
    for (U32 id = mBuckets[bucket]; id != NoEntry; id = mEntries[id].link) {
        if (stringCompare(mEntries[id].text, text) == 0) {
            return id;
        }
    }
    return NoEntry;
}

U32 TaggedStringTable::intern(const char* text) {
    text = text ? text : "";
    U32 bucket = stringTableHash(text) % BucketCount;
    U32 id = findLive(text, bucket);
    if (id != NoEntry) {
        ++mEntries[id].engineRefs;
        return id;
    }
    id = takeFreeEntry();
    mEntries[id] = {storeText(text), 1, mBuckets[bucket]};
    mBuckets[bucket] = id;
    return id;
}

const char* TaggedStringTable::textOf(U32 id) const {
    if (id >= mEntries.size()) {
        return nullptr;
    }
    const Entry& entry = mEntries[id];
    return entry.engineRefs ? entry.text : nullptr;
}
