// StringTable: hands out one stable, process-wide copy of every text it is given, so that
// names can be stored as pointers and compared by pointer. Texts are never removed; they
// live until the table is destroyed at the end of shutdown. Any thread may intern.
//
// Finding a text takes no lock: entries are only ever added, each one linked complete at
// the end of its chain, and a reader that overlaps a rehash (which relinks every entry)
// notices by the table's change count and looks again under the lock. Bucket arrays
// replaced by a rehash are kept until the table goes, so a late reader never touches freed
// memory. Adding a text takes the lock. Buckets are chosen by the table's own case-folded
// hash, kept in each entry; stringTableHash is the shared hash other tables use.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

#include <atomic>

class ChunkAllocator;
class Mutex;

U32 stringTableHash(const char* text);
U32 stringTableHashN(const char* text, U32 n);

class StringTable {
public:
    static constexpr U32 InitialBucketCount = 29;
    static constexpr S32 StorageBlockSize = 16376;

    StringTable();
    ~StringTable();
    StringTable(const StringTable&) = delete;
    StringTable& operator=(const StringTable&) = delete;

    // The process-wide table: created by the first caller, destroyed last at shutdown.
    static void createGlobal();
    static void destroyGlobal();
    static StringTable* global() { return smGlobal; }

    // A null text stands for the empty text.
    StringTableEntry intern(const char* text, bool caseSensitive);
    StringTableEntry internN(const char* text, U32 n, bool caseSensitive);
    StringTableEntry findExisting(const char* text, bool caseSensitive);
    StringTableEntry findExistingN(const char* text, U32 n, bool caseSensitive);
    // intern for a text whose length is known (text[length] is its NUL).
    StringTableEntry internLength(const char* text, U32 length, bool caseSensitive);
    // The same with the text's hash already known: hash must be hashText(text, length).
    StringTableEntry internHashed(const char* text, U32 length, U32 hash, bool caseSensitive);
    // The table's hash of the first length bytes of text; hashMore continues a text's hash
    // over bytes that follow it, so hashMore(hashText(a), b) is the hash of a followed by b.
    static U32 hashText(const char* text, U32 length) { return hashMore(0, text, length); }
    static U32 hashMore(U32 hash, const char* more, U32 length);
    // Relinks every entry into newCount buckets; entries sharing a bucket keep their order.
    void rehash(U32 newCount);

    U32 bucketCount() const { return mBucketCount.load(std::memory_order_relaxed); }
    U32 itemCount() const { return mItemCount.load(std::memory_order_relaxed); }

private:
    struct Entry;
    struct BucketArray;
    // Walks the chain of hash for the first entry of that length matching; false when a
    // rehash overlapped the walk and the answer cannot be trusted.
    template <class Matches>
    bool findLockFree(U32 hash, U32 length, Matches matches, Entry** found) const;
    // The same, for a caller holding the lock.
    template <class Matches> Entry* findLocked(U32 hash, U32 length, Matches matches) const;
    template <class Matches> Entry* find(U32 hash, U32 length, Matches matches) const;

    static StringTable* smGlobal;

    // The bucket heads with their count, replaced whole by a rehash.
    std::atomic<BucketArray*> mBuckets;
    std::atomic<U32> mBucketCount;
    // Odd while a rehash relinks entries; raised before and after each.
    std::atomic<U32> mChangeCount{0};
    std::atomic<U32> mItemCount;
    ChunkAllocator* mStorage;
    Vector<BucketArray*> mRetiredBuckets;
};

// Interns into the global table, creating it when needed.
StringTableEntry internString(const char* text, bool caseSensitive = false);

// Texts interned when the global table is created; other parts compare against them by
// pointer. gInternedEmpty is the shared empty interned text.
extern StringTableEntry gInternedEmpty;
extern StringTableEntry gInternedBadge;
extern StringTableEntry gInternedCam;
extern StringTableEntry gInternedEye;
extern StringTableEntry gInternedMesh;
extern StringTableEntry gInternedSwatch;
extern StringTableEntry gInternedToken;
extern StringTableEntry gInternedZero;
extern StringTableEntry gInternedOne;
