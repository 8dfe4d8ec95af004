// StringTable: hands out one stable, process-wide copy of every text it is given, so that
// names can be stored as pointers and compared by pointer. Texts are never removed; they
// live until the table is destroyed at the end of shutdown. Any thread may intern.
#pragma once

#include "platform/types.h"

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
    // Relinks every entry into newCount buckets; entries sharing a bucket keep their order.
    void rehash(U32 newCount);

    U32 bucketCount() const { return mBucketCount; }
    U32 itemCount() const { return mItemCount; }

private:
    struct Entry;
    Entry* findInChain(const char* text, bool caseSensitive) const;

    static StringTable* smGlobal;

    Entry** mBuckets;
    U32 mBucketCount;
    U32 mItemCount;
    ChunkAllocator* mStorage;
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
