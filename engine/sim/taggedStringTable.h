// TaggedStringTable: the process-wide table of tagged strings, texts that script and the
// network refer to by a small number. In script a tagged text is the byte 1 followed by its
// id in decimal. Each entry counts the engine's references to it; ids are indexes into the
// entry array, and id 0 is never given ("no string").
//
// Entries live in an array that starts with 16 entries and doubles when its last free
// entry is taken; free entries are chained through their link word. Live entries are
// chained per hash bucket (2128 buckets) through the same word. Texts are copied into a
// store that frees nothing before the table ends.
#pragma once

#include "core/chunkAllocator.h"
#include "core/vector.h"
#include "platform/types.h"

class TaggedStringTable {
public:
    static constexpr U32 BucketCount = 2128;
    static constexpr U32 InitialEntryCount = 16;
    static constexpr S32 TextBlockSize = 65536;
    // The end of a chain.
    static constexpr U32 NoEntry = U32_MAX;

    // The one table: made at platform start, deleted at shutdown.
    static void create();
    static void destroy();
    // Null while there is no table.
    static TaggedStringTable* get() { return smTable; }

    // The id of the entry holding an equal text (letter case counts), its engine count
    // raised; else a new entry with engine count 1. Never fails; a null text is the empty
    // text.
    U32 intern(const char* text);
    // The text of a live id; null for 0, for a free entry and for ids beyond the array.
    const char* textOf(U32 id) const;

    U32 entryCount() const { return mEntries.size(); }

private:
    struct Entry {
        const char* text;
        U32 engineRefs;
        U32 link; // next in the bucket, or next free entry
    };

    TaggedStringTable();
    ~TaggedStringTable() = default;
    TaggedStringTable(const TaggedStringTable&) = delete;
    TaggedStringTable& operator=(const TaggedStringTable&) = delete;

    U32 findLive(const char* text, U32 bucket) const;
    U32 takeFreeEntry();
    void growEntries();
    const char* storeText(const char* text);

    Vector<Entry> mEntries;
    U32 mFreeList = NoEntry;
    U32 mBuckets[BucketCount];
    ChunkAllocator mTextStore{TextBlockSize};

    static TaggedStringTable* smTable;
};
