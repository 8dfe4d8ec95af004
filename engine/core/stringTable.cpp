// String interning: chained hash buckets over chunk-allocated entries, one recursive lock.
#include "core/stringTable.h"

#include "core/bytesEqual.h"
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
    U32 bucketHash; // hashText of the text, so a walk skips most texts unread
    U32 length;
    std::atomic<Entry*> next;
};

// The heads follow the header in one allocation, so a reader always sees a count that
// belongs to the heads it walks. The bucket is found as hash % count through the
// count's reciprocal (a division costs as much as the rest of a lookup).
struct StringTable::BucketArray {
    U32 count;
    U64 reciprocal;

    std::atomic<Entry*>* heads() { return reinterpret_cast<std::atomic<Entry*>*>(this + 1); }
    std::atomic<Entry*>& head(U32 hash) {
        U64 fraction = reciprocal * hash;
        return heads()[static_cast<U32>((static_cast<unsigned __int128>(fraction) * count) >> 64)];
    }

    static BucketArray* create(U32 count) {
        auto* array = static_cast<BucketArray*>(
            ENV_ALLOC(sizeof(BucketArray) + sizeof(std::atomic<Entry*>) * count));
        array->count = count;
        array->reciprocal = ~U64(0) / count + 1;
        for (U32 i = 0; i < count; ++i) {
            new (&array->heads()[i]) std::atomic<Entry*>(nullptr);
        }
        return array;
    }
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

// Whether the first length bytes of a and b are the same text; both are that long.
inline __attribute__((always_inline)) bool sameText(const char* a, const char* b, U32 length,
                                                    bool caseSensitive) {
    if (bytesEqual(a, b, length)) {
        return true;
    }
    return !caseSensitive && stringCompareNoCaseN(a, b, length) == 0;
}

// The length of text, counting at most n characters.
U32 pieceLength(const char* text, U32 n) {
    U32 length = 0;
    while (length < n && text[length]) {
        ++length;
    }
    return length;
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

// The table's own bucket hash: a polynomial over the case-folded bytes. stringTableHash
// keeps its fixed definition for the other tables that use it, but its values crowd into
// few buckets for names that differ only in digits ("$a17", "$a71"). Here names differing
// in their last character land in neighbouring buckets, so a walk over array elements
// ("$a0", "$a1", ...) reads the buckets in order.
U32 StringTable::hashMore(U32 hash, const char* more, U32 length) {
    for (U32 i = 0; i < length; ++i) {
        hash = hash * 31u + kFoldedBytes.folded[static_cast<U8>(more[i])];
    }
    return hash;
}

StringTable::StringTable()
    : mBuckets(nullptr), mBucketCount(InitialBucketCount), mItemCount(0),
      mStorage(new ChunkAllocator(StorageBlockSize)) {
    tableMutex();
    mBuckets.store(BucketArray::create(InitialBucketCount), std::memory_order_release);
}

StringTable::~StringTable() {
    memoryFree(mBuckets.load(std::memory_order_relaxed));
    for (BucketArray* retired : mRetiredBuckets) {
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
bool StringTable::findLockFree(U32 hash, U32 length, Matches matches, Entry** found) const {
    U32 before = mChangeCount.load(std::memory_order_acquire);
    if (before & 1) {
        return false;
    }
    BucketArray* buckets = mBuckets.load(std::memory_order_acquire);
    U32 steps = mItemCount.load(std::memory_order_relaxed) + 1;
    Entry* entry = buckets->head(hash).load(std::memory_order_acquire);
    for (; entry && steps > 0; --steps) {
        if (entry->bucketHash == hash && entry->length == length && matches(entry->text)) {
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
StringTable::Entry* StringTable::findLocked(U32 hash, U32 length, Matches matches) const {
    Entry* entry =
        mBuckets.load(std::memory_order_relaxed)->head(hash).load(std::memory_order_relaxed);
    for (; entry; entry = entry->next.load(std::memory_order_relaxed)) {
        if (entry->bucketHash == hash && entry->length == length && matches(entry->text)) {
            return entry;
        }
    }
    return nullptr;
}

template <class Matches>
StringTable::Entry* StringTable::find(U32 hash, U32 length, Matches matches) const {
    Entry* found = nullptr;
    if (findLockFree(hash, length, matches, &found)) {
        return found;
    }
    TableLock lock;
    return findLocked(hash, length, matches);
}

StringTableEntry StringTable::intern(const char* text, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    U32 length = stringLength(text);
    return internHashed(text, length, hashText(text, length), caseSensitive);
}

StringTableEntry StringTable::internLength(const char* text, U32 length, bool caseSensitive) {
    return internHashed(text, length, hashText(text, length), caseSensitive);
}

StringTableEntry StringTable::internHashed(const char* text, U32 length, U32 hash,
                                           bool caseSensitive) {
    auto matches = [&](const char* entry) { return sameText(entry, text, length, caseSensitive); };
    Entry* found = nullptr;
    if (findLockFree(hash, length, matches, &found) && found) {
        return found->text;
    }
    TableLock lock;
    // Not there, or a rehash overlapped the look; another thread may have added it since.
    if (Entry* found = findLocked(hash, length, matches)) {
        return found->text;
    }
    // The text right behind its entry: a walk reads both from one place.
    Entry* entry = static_cast<Entry*>(mStorage->allocate(sizeof(Entry) + length + 1));
    char* copy = reinterpret_cast<char*>(entry + 1);
    memoryCopy(copy, text, length);
    copy[length] = '\0';
    entry->text = copy;
    entry->bucketHash = hash;
    entry->length = length;
    new (&entry->next) std::atomic<Entry*>(nullptr);
    std::atomic<Entry*>* link = &mBuckets.load(std::memory_order_relaxed)->head(hash);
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
    U32 length = pieceLength(text, n);
    return internHashed(text, length, hashText(text, length), caseSensitive);
}

StringTableEntry StringTable::findExisting(const char* text, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    U32 length = stringLength(text);
    Entry* found = find(hashText(text, length), length, [&](const char* entry) {
        return sameText(entry, text, length, caseSensitive);
    });
    return found ? found->text : nullptr;
}

StringTableEntry StringTable::findExistingN(const char* text, U32 n, bool caseSensitive) {
    if (!text) {
        text = "";
    }
    U32 length = pieceLength(text, n);
    Entry* found = find(hashText(text, length), length, [&](const char* entry) {
        return sameText(entry, text, length, caseSensitive);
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
    BucketArray* old = mBuckets.load(std::memory_order_relaxed);
    Entry* list = nullptr;
    for (U32 i = 0; i < old->count; ++i) {
        Entry* entry = old->heads()[i].load(std::memory_order_relaxed);
        while (entry) {
            Entry* next = entry->next.load(std::memory_order_relaxed);
            entry->next.store(list, std::memory_order_relaxed);
            list = entry;
            entry = next;
        }
    }
    BucketArray* buckets = BucketArray::create(newCount);
    while (list) {
        Entry* next = list->next.load(std::memory_order_relaxed);
        std::atomic<Entry*>& head = buckets->head(list->bucketHash);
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
