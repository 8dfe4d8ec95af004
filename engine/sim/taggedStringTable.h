// TaggedStringTable: the process-wide table of tagged strings, texts that script and the
// network refer to by a small number. In script a tagged text is the byte 1 followed by its
// id in decimal. Each entry counts the engine's and the script's references to it; ids are
// indexes into the entry array, and id 0 is never given ("no string").
//
// Entries live in an array that starts with 16 entries and doubles when its last free
// entry is taken; free entries are chained through their link word. Live entries are
// chained per hash bucket (2128 buckets) through the same word, and in allocation order
// through their live-list links. Each text is its own heap block, freed with its entry, so
// a peer that keeps sending new texts cannot grow the table without bound.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class TaggedStringTable {
public:
    static constexpr U32 BucketCount = 2128;
    static constexpr U32 InitialEntryCount = 16;
    // The end of a chain.
    static constexpr U32 NoEntry = U32_MAX;
    // The marker byte of a tagged text, and the most digits that follow it.
    static constexpr char TagMarker = '\x01';
    static constexpr U32 MaxTagDigits = 9;
    // "\x01" and the digits of any id, terminated.
    static constexpr U32 TagTextSize = MaxTagDigits + 2;

    // The one table: made at platform start, deleted at shutdown.
    static void create();
    static void destroy();
    // Null while there is no table.
    static TaggedStringTable* get() { return smTable; }

    // The id of the entry holding an equal text (letter case counts), its engine count
    // raised; else a new entry with engine count 1. Never fails; a null text is the empty
    // text.
    U32 intern(const char* text);
    // Raise one count of a live id; nothing for any other id.
    void addRef(U32 id);
    void addScriptRef(U32 id);
    // Lowers the engine or the script count. A script release with no script reference
    // left logs and changes nothing; an entry whose counts both reach 0 is freed.
    void release(U32 id, bool fromScript);
    // The text of a live id; null for 0, for a free entry and for ids beyond the array.
    const char* textOf(U32 id) const;
    bool isLive(U32 id) const { return textOf(id) != nullptr; }
    U32 engineRefCount(U32 id) const;
    U32 scriptRefCount(U32 id) const;

    // The live entries in allocation order: the first id, then each next; NoEntry ends.
    U32 firstLive() const { return mLiveHead; }
    U32 nextLive(U32 id) const { return mEntries[id].nextLive; }
    U32 liveCount() const { return mLiveCount; }
    U32 entryCount() const { return mEntries.size(); }

    // The tagged form of an id: "\x01" and its decimal digits.
    static void formatTag(U32 id, char (&out)[TagTextSize]);
    // The id of a tagged text (the marker and at most nine digits, nothing after); 0 for
    // anything else. With markerOptional the digits may stand alone.
    static U32 parseTag(const char* text, bool markerOptional);

private:
    struct Entry {
        char* text;
        U32 engineRefs;
        U32 scriptRefs;
        U32 link; // next in the bucket, or next free entry
        U32 prevLive;
        U32 nextLive;
    };

    TaggedStringTable();
    ~TaggedStringTable();
    TaggedStringTable(const TaggedStringTable&) = delete;
    TaggedStringTable& operator=(const TaggedStringTable&) = delete;

    U32 bucketOf(const char* text) const;
    U32 findLive(const char* text, U32 bucket) const;
    U32 takeFreeEntry();
    void growEntries();
    void appendLive(U32 id);
    void freeEntry(U32 id);
    void unlinkFromBucket(U32 id);

    Vector<Entry> mEntries;
    U32 mFreeList = NoEntry;
    U32 mBuckets[BucketCount];
    U32 mLiveHead = NoEntry;
    U32 mLiveTail = NoEntry;
    U32 mLiveCount = 0;

    static TaggedStringTable* smTable;
};

// One engine reference to a tagged id, or none (0): assignment releases the old id and
// references the new one; destruction releases.
class TaggedStringRef {
public:
    TaggedStringRef() = default;
    explicit TaggedStringRef(U32 id) { set(id); }
    TaggedStringRef(const TaggedStringRef& other) { set(other.mId); }
    TaggedStringRef& operator=(const TaggedStringRef& other) {
        set(other.mId);
        return *this;
    }
    ~TaggedStringRef() { set(0); }

    void set(U32 id) {
        TaggedStringTable* table = TaggedStringTable::get();
        if (table) {
            table->addRef(id);
            table->release(mId, false);
        }
        mId = table ? id : 0;
    }
    // Takes over a reference the caller holds (an intern's), releasing the old id.
    void adopt(U32 id) {
        TaggedStringTable* table = TaggedStringTable::get();
        if (table) {
            table->release(mId, false);
        }
        mId = id;
    }
    U32 id() const { return mId; }

private:
    U32 mId = 0;
};

// The expansion of a received tagged text: "\x01", the id and a blank, then the text with
// "%1" to "%9" replaced by args[0..8] (a tagged argument gives only what follows its first
// blank; a missing one gives nothing) and "%x" giving x; "<NULL>" instead of the text for
// id 0 or a free id. Always terminated within size bytes.
void expandTaggedString(U32 id, char* out, U32 size, S32 argCount, const char* const* args);

// "buildTaggedString": the text with "%1" to "%9" replaced by args[0..8]; any other "%x"
// is kept whole. The output ends at an argument number beyond argCount or an argument
// that does not fit. Always terminated within size bytes.
void buildTaggedString(const char* text, char* out, U32 size, S32 argCount,
                       const char* const* args);
