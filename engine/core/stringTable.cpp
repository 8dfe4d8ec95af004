// String interning: chained hash buckets over chunk-allocated entries, one recursive lock.
#include "core/stringTable.h"

#include "core/chunkAllocator.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"
#include "platform/platformString.h"

StringTableEntry gInternedEmpty = nullptr;
StringTableEntry gInternedBadge = nullptr;
StringTableEntry gInternedCam = nullptr;
StringTableEntry gInternedEye = nullptr;
StringTableEntry gInternedMesh = nullptr;
StringTableEntry gInternedSwatch = nullptr;
StringTableEntry gInternedToken = nullptr;
StringTableEntry gInternedZero = nullptr;
StringTableEntry gInternedOne = nullptr;

StringTable* StringTable::smGlobal = nullptr;

struct StringTable::Entry {
    const char* text;
    Entry* next;
};

namespace {

// Character weights: (f(b) * f(b)) mod 256, where upper-case letters are folded to lower
// case first, so that texts differing only in ASCII case share a bucket.
struct HashWeights {
    U8 weight[256];
    constexpr HashWeights() : weight() {
        for (U32 b = 0; b < 256; ++b) {
            U32 f = (b >= 'A' && b <= 'Z') ? b + 32 : b;
            weight[b] = static_cast<U8>((f * f) & 0xFF);
        }
    }
};
constexpr HashWeights kHashWeights;

// The table's lock, created with the first table and never deleted.
Mutex& tableMutex() {
    static Mutex* mutex = new Mutex();
    return *mutex;
}

class TableLock {
public:
    TableLock() { tableMutex().lock(true); }
    ~TableLock() { tableMutex().unlock(); }
};

bool textsEqual(const char* a, const char* b, bool caseSensitive) {
    return caseSensitive ? stringCompare(a, b) == 0 : stringCompareNoCase(a, b) == 0;
}

// Whether entry equals exactly the first n characters of text (or all of a shorter text).
bool textsEqualN(const char* entry, const char* text, U32 n, bool caseSensitive) {
    U32 length = 0;
    while (length < n && text[length]) {
        ++length;
    }
    if (stringLength(entry) != length) {
        return false;
    }
    return caseSensitive ? stringCompareN(entry, text, length) == 0
                         : stringCompareNoCaseN(entry, text, length) == 0;
}

} // namespace

U32 stringTableHash(const char* text) {
    return stringTableHashN(text, U32_MAX);
}

U32 stringTableHashN(const char* text, U32 n) {
    U32 hash = 0;
    if (!text) {
        return hash;
    }
    for (U32 i = 0; i < n && text[i]; ++i) {
        hash = (hash << 1) ^ kHashWeights.weight[static_cast<U8>(text[i])];
    }
    return hash;
}

StringTable::StringTable()
    : mBucketCount(InitialBucketCount), mItemCount(0),
      mStorage(new ChunkAllocator(StorageBlockSize)) {
    tableMutex();
    mBuckets = static_cast<Entry**>(ENV_ALLOC(sizeof(Entry*) * mBucketCount));
    memorySet(mBuckets, 0, sizeof(Entry*) * mBucketCount);
}

StringTable::~StringTable() {
    memoryFree(mBuckets);
    delete mStorage;
}

void StringTable::createGlobal() {
    if (smGlobal) {
        return;
    }
    smGlobal = new StringTable();
    gInternedBadge = smGlobal->intern("badge", false);
    gInternedCam = smGlobal->intern("cam", false);
    gInternedEmpty = smGlobal->intern("", false);
    gInternedEye = smGlobal->intern("eye", false);
    gInternedMesh = smGlobal->intern("mesh", false);
    gInternedSwatch = smGlobal->intern("swatch", false);
    gInternedToken = smGlobal->intern("token", false);
    gInternedZero = smGlobal->intern("0", false);
    gInternedOne = smGlobal->intern("1", false);
}

void StringTable::destroyGlobal() {
    delete smGlobal;
    smGlobal = nullptr;
}

StringTable::Entry* StringTable::findInChain(const char* text, bool caseSensitive) const {
    Entry* entry = mBuckets[stringTableHash(text) % mBucketCount];
    for (; entry; entry = entry->next) {
        if (textsEqual(entry->text, text, caseSensitive)) {
            return entry;
        }
    }
    return nullptr;
}

StringTableEntry StringTable::intern(const char* text, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    TableLock lock;
    if (Entry* found = findInChain(text, caseSensitive)) {
        return found->text;
    }
    U32 length = stringLength(text);
    Entry* entry = static_cast<Entry*>(mStorage->allocate(sizeof(Entry)));
    char* copy = static_cast<char*>(mStorage->allocate(length + 1));
    memoryCopy(copy, text, length + 1);
    entry->text = copy;
    entry->next = nullptr;
    Entry** link = &mBuckets[stringTableHash(text) % mBucketCount];
    while (*link) {
        link = &(*link)->next;
    }
    *link = entry;
    ++mItemCount;
    if (mItemCount > 2 * mBucketCount) {
        rehash(4 * mBucketCount - 1);
    }
    return copy;
}

StringTableEntry StringTable::internN(const char* text, U32 n, bool caseSensitive) {
    if (!text) {
        return intern("", caseSensitive);
    }
    U32 length = 0;
    while (length < n && text[length]) {
        ++length;
    }
    // Short pieces use a stack buffer; longer ones a heap copy, so no length overflows.
    char local[256];
    char* piece = length < sizeof(local) ? local : static_cast<char*>(ENV_ALLOC(length + 1));
    memoryCopy(piece, text, length);
    piece[length] = '\0';
    StringTableEntry result = intern(piece, caseSensitive);
    if (piece != local) {
        memoryFree(piece);
    }
    return result;
}

StringTableEntry StringTable::findExisting(const char* text, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    TableLock lock;
    Entry* found = findInChain(text, caseSensitive);
    return found ? found->text : nullptr;
}

StringTableEntry StringTable::findExistingN(const char* text, U32 n, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    TableLock lock;
    Entry* entry = mBuckets[stringTableHashN(text, n) % mBucketCount];
    for (; entry; entry = entry->next) {
        if (textsEqualN(entry->text, text, n, caseSensitive)) {
            return entry->text;
        }
    }
    return nullptr;
}

void StringTable::rehash(U32 newCount) {
    TableLock lock;
    if (newCount == 0) {
        return;
    }
    Entry* list = nullptr;
    for (U32 i = 0; i < mBucketCount; ++i) {
        Entry* entry = mBuckets[i];
        while (entry) {
            Entry* next = entry->next;
            entry->next = list;
            list = entry;
            entry = next;
        }
    }
    mBuckets = static_cast<Entry**>(ENV_REALLOC(mBuckets, sizeof(Entry*) * newCount));
    memorySet(mBuckets, 0, sizeof(Entry*) * newCount);
    mBucketCount = newCount;
    while (list) {
        Entry* next = list->next;
        Entry** head = &mBuckets[stringTableHash(list->text) % mBucketCount];
        list->next = *head;
        *head = list;
        list = next;
    }
}

StringTableEntry internString(const char* text, bool caseSensitive) {
    StringTable::createGlobal();
    return StringTable::global()->intern(text, caseSensitive);
}
