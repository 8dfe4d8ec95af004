// String interning: chained hash buckets over chunk-allocated entries, one recursive lock.
#include "core/stringTable.h"

#include "core/chunkAllocator.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"
#include "platform/platformString.h"

#include <new>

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
    U32 bucketHash; // bucketHashN of the text, so a walk skips most texts unread
    std::atomic<Entry*> next;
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

// Lower-case form of each byte, for the bucket hash.
struct FoldedBytes {
    U8 folded[256];
    constexpr FoldedBytes() : folded() {
        for (U32 b = 0; b < 256; ++b) {
            folded[b] = static_cast<U8>((b >= 'A' && b <= 'Z') ? b + 32 : b);
        }
    }
};
constexpr FoldedBytes kFoldedBytes;

// The table's own bucket hash: a polynomial over the case-folded bytes of at most n
// characters. stringTableHash keeps its fixed definition for the other tables that use
// it, but its values crowd into few buckets for names that differ only in digits ("$a17",
// "$a71"). Here names differing in their last character land in neighbouring buckets, so
// a walk over array elements ("$a0", "$a1", ...) reads the buckets in order.
U32 bucketHashN(const char* text, U32 n) {
    U32 hash = 0;
    for (U32 i = 0; i < n && text[i]; ++i) {
        hash = hash * 31u + kFoldedBytes.folded[static_cast<U8>(text[i])];
    }
    return hash;
}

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

template <class T> std::atomic<T*>* newBucketArray(U32 count) {
    auto* buckets = static_cast<std::atomic<T*>*>(ENV_ALLOC(sizeof(std::atomic<T*>) * count));
    for (U32 i = 0; i < count; ++i) {
        new (&buckets[i]) std::atomic<T*>(nullptr);
    }
    return buckets;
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
    : mBuckets(nullptr), mBucketCount(InitialBucketCount), mItemCount(0),
      mStorage(new ChunkAllocator(StorageBlockSize)) {
    tableMutex();
    mBuckets.store(newBucketArray<Entry>(InitialBucketCount), std::memory_order_release);
}

StringTable::~StringTable() {
    memoryFree(mBuckets.load(std::memory_order_relaxed));
    for (std::atomic<Entry*>* retired : mRetiredBuckets) {
        memoryFree(retired);
    }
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

// A seqlock read: the change count is even and unchanged around the walk, so no rehash
// touched the links it followed. An entry is linked only once complete (release), so its
// text is whole when a link to it is seen (acquire). The walk is bounded, since links
// seen during a rehash may lead anywhere among the entries.
template <class Matches>
bool StringTable::findLockFree(U32 hash, Matches matches, Entry** found) const {
    U32 before = mChangeCount.load(std::memory_order_acquire);
    if (before & 1) {
        return false;
    }
    std::atomic<Entry*>* buckets = mBuckets.load(std::memory_order_acquire);
    U32 count = mBucketCount.load(std::memory_order_acquire);
    U32 steps = mItemCount.load(std::memory_order_relaxed) + 1;
    Entry* entry = buckets[hash % count].load(std::memory_order_acquire);
    for (; entry && steps > 0; --steps) {
        if (entry->bucketHash == hash && matches(entry->text)) {
            break;
        }
        entry = entry->next.load(std::memory_order_acquire);
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    if (steps == 0 || mChangeCount.load(std::memory_order_relaxed) != before) {
        return false;
    }
    *found = entry;
    return true;
}

template <class Matches>
StringTable::Entry* StringTable::findLocked(U32 hash, Matches matches) const {
    TableLock lock;
    std::atomic<Entry*>* buckets = mBuckets.load(std::memory_order_relaxed);
    Entry* entry = buckets[hash % mBucketCount.load(std::memory_order_relaxed)].load(
        std::memory_order_relaxed);
    for (; entry; entry = entry->next.load(std::memory_order_relaxed)) {
        if (entry->bucketHash == hash && matches(entry->text)) {
            return entry;
        }
    }
    return nullptr;
}

template <class Matches> StringTable::Entry* StringTable::find(U32 hash, Matches matches) const {
    Entry* found = nullptr;
    if (findLockFree(hash, matches, &found)) {
        return found;
    }
    return findLocked(hash, matches);
}

StringTableEntry StringTable::intern(const char* text, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    U32 hash = bucketHashN(text, U32_MAX);
    auto matches = [&](const char* entry) { return textsEqual(entry, text, caseSensitive); };
    if (Entry* found = find(hash, matches)) {
        return found->text;
    }
    TableLock lock;
    // Another thread may have added it since.
    if (Entry* found = findLocked(hash, matches)) {
        return found->text;
    }
    U32 length = stringLength(text);
    Entry* entry = static_cast<Entry*>(mStorage->allocate(sizeof(Entry)));
    char* copy = static_cast<char*>(mStorage->allocate(length + 1));
    memoryCopy(copy, text, length + 1);
    entry->text = copy;
    entry->bucketHash = hash;
    new (&entry->next) std::atomic<Entry*>(nullptr);
    std::atomic<Entry*>* link = &mBuckets.load(
        std::memory_order_relaxed)[hash % mBucketCount.load(std::memory_order_relaxed)];
    while (Entry* next = link->load(std::memory_order_relaxed)) {
        link = &next->next;
    }
    link->store(entry, std::memory_order_release);
    U32 items = mItemCount.load(std::memory_order_relaxed) + 1;
    mItemCount.store(items, std::memory_order_relaxed);
    if (items > 2 * mBucketCount.load(std::memory_order_relaxed)) {
        rehash(4 * mBucketCount.load(std::memory_order_relaxed) - 1);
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
    Entry* found = find(bucketHashN(text, U32_MAX),
                        [&](const char* entry) { return textsEqual(entry, text, caseSensitive); });
    return found ? found->text : nullptr;
}

StringTableEntry StringTable::findExistingN(const char* text, U32 n, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    Entry* found = find(bucketHashN(text, n), [&](const char* entry) {
        return textsEqualN(entry, text, n, caseSensitive);
    });
    return found ? found->text : nullptr;
}

// Readers that overlap see the change count odd or changed and look again under the lock.
void StringTable::rehash(U32 newCount) {
    TableLock lock;
    if (newCount == 0) {
        return;
    }
    mChangeCount.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    std::atomic<Entry*>* old = mBuckets.load(std::memory_order_relaxed);
    U32 oldCount = mBucketCount.load(std::memory_order_relaxed);
    Entry* list = nullptr;
    for (U32 i = 0; i < oldCount; ++i) {
        Entry* entry = old[i].load(std::memory_order_relaxed);
        while (entry) {
            Entry* next = entry->next.load(std::memory_order_relaxed);
            entry->next.store(list, std::memory_order_relaxed);
            list = entry;
            entry = next;
        }
    }
    std::atomic<Entry*>* buckets = newBucketArray<Entry>(newCount);
    while (list) {
        Entry* next = list->next.load(std::memory_order_relaxed);
        std::atomic<Entry*>& head = buckets[list->bucketHash % newCount];
        list->next.store(head.load(std::memory_order_relaxed), std::memory_order_relaxed);
        head.store(list, std::memory_order_relaxed);
        list = next;
    }
    mBuckets.store(buckets, std::memory_order_relaxed);
    mBucketCount.store(newCount, std::memory_order_relaxed);
    mRetiredBuckets.pushBack(old);
    mChangeCount.fetch_add(1, std::memory_order_release);
}

StringTableEntry internString(const char* text, bool caseSensitive) {
    StringTable::createGlobal();
    return StringTable::global()->intern(text, caseSensitive);
}
