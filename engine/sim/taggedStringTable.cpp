// The tagged-string table, the intern function it gives the interpreter, and the two
// expansions of tagged texts with arguments.
#include "sim/taggedStringTable.h"

#include "console/taggedStringHook.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

// Stores each distinct text once under a numeric id, and expands such texts with arguments. The
// entries sit in one array and refer to each other by index: link chains an entry into its hash
// bucket while live and into the free list otherwise, and a second chain holds the live entries in
// the order they were added. intern finds or adds a text and takes an engine reference; release
// gives back an engine or script reference and frees the entry once both counts are zero. A single
// shared table serves everyone, and it has to be created before texts can be interned.
TaggedStringTable* TaggedStringTable::smTable = nullptr;

namespace {

// Without a table it returns false and leaves id untouched. On success the engine reference taken
// by intern is not released here.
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
    // A second call keeps the existing table, and with it the ids already handed out.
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
    // Fills the free list, which takeFreeEntry expects never to be empty.
    growEntries();
}

TaggedStringTable::~TaggedStringTable() {
    for (Entry& entry : mEntries) {
        memoryFree(entry.text);
    }
}

// Entry 0 stays out of the free list: id 0 means no string.
void TaggedStringTable::growEntries() {
    U32 oldCount = mEntries.size();
    U32 newCount = oldCount ? oldCount * 2 : InitialEntryCount;
    mEntries.setSize(newCount);
    U32 first = oldCount ? oldCount : 1;
    if (!oldCount) {
        mEntries[0] = {nullptr, 0, 0, NoEntry, NoEntry, NoEntry};
    }
    // Pushing from the top down leaves the lowest id at the head. Growing from 4 to 8 entries
    // pushes 7, 6, 5 and 4, so 4 is handed out next.
    for (U32 id = newCount; id-- > first;) {
        mEntries[id] = {nullptr, 0, 0, mFreeList, NoEntry, NoEntry};
        mFreeList = id;
    }
}

U32 TaggedStringTable::takeFreeEntry() {
    U32 id = mFreeList;
    mFreeList = mEntries[id].link;
    // Growing as soon as the last free entry is taken means the next call finds one. The resize
    // may move the array, so an Entry reference held across this call would dangle; ids stay good.
    if (mFreeList == NoEntry) {
        growEntries();
    }
    return id;
}

U32 TaggedStringTable::bucketOf(const char* text) const {
    return stringTableHash(text) % BucketCount;
}

U32 TaggedStringTable::findLive(const char* text, U32 bucket) const {
    for (U32 id = mBuckets[bucket]; id != NoEntry; id = mEntries[id].link) {
        if (stringCompare(mEntries[id].text, text) == 0) {
            return id;
        }
    }
    return NoEntry;
}

void TaggedStringTable::appendLive(U32 id) {
    Entry& entry = mEntries[id];
    entry.prevLive = mLiveTail;
    entry.nextLive = NoEntry;
    if (mLiveTail != NoEntry) {
        mEntries[mLiveTail].nextLive = id;
    } else {
        mLiveHead = id;
    }
    mLiveTail = id;
    ++mLiveCount;
}

U32 TaggedStringTable::intern(const char* text) {
    // Null is stored as the empty text, which gets an id like any other.
    text = text ? text : "";
    U32 bucket = bucketOf(text);
    U32 id = findLive(text, bucket);
    if (id != NoEntry) {
        // Every call to intern adds a reference, even for a known text, so each needs its own
        // release.
        ++mEntries[id].engineRefs;
        return id;
    }
    id = takeFreeEntry();
    char* copy = stringDuplicate(text, __FILE__, __LINE__);
    // Starts with one engine reference and links to the old head of the bucket. This resets the
    // live-list links too, so it must come before appendLive.
    mEntries[id] = {copy, 1, 0, mBuckets[bucket], NoEntry, NoEntry};
    mBuckets[bucket] = id;
    appendLive(id);
    return id;
}

void TaggedStringTable::addRef(U32 id) {
    if (isLive(id)) {
        ++mEntries[id].engineRefs;
    }
}

void TaggedStringTable::addScriptRef(U32 id) {
    if (isLive(id)) {
        ++mEntries[id].scriptRefs;
    }
}

// Script and engine references are counted apart, so script cannot give back a reference held by
// the engine. The entry lives until both counts are zero.
void TaggedStringTable::release(U32 id, bool fromScript) {
    if (!isLive(id)) {
        return;
    }
    Entry& entry = mEntries[id];
    U32& count = fromScript ? entry.scriptRefs : entry.engineRefs;
    // The counts are unsigned, and decrementing zero would wrap to a huge value that keeps the
    // string for good. Only script is told of the surplus release.
    if (count == 0) {
        if (fromScript) {
            Con::logError("removeTaggedString failed!  Ref count is already 0 for string: %s",
                          entry.text);
        }
        return;
    }
    --count;
    if (entry.engineRefs == 0 && entry.scriptRefs == 0) {
        freeEntry(id);
    }
}

void TaggedStringTable::unlinkFromBucket(U32 id) {
    // Walks a pointer to the link itself, so removing the head of the bucket needs no separate
    // case.
    U32* link = &mBuckets[bucketOf(mEntries[id].text)];
    while (*link != NoEntry && *link != id) {
        link = &mEntries[*link].link;
    }
    if (*link == id) {
        *link = mEntries[id].link;
    }
}

void TaggedStringTable::freeEntry(U32 id) {
    Entry& entry = mEntries[id];
    // Must run first: it hashes the text that is freed below and reads the link that the free list
    // then takes over.
    unlinkFromBucket(id);
    if (entry.prevLive != NoEntry) {
        mEntries[entry.prevLive].nextLive = entry.nextLive;
    } else {
        mLiveHead = entry.nextLive;
    }
    if (entry.nextLive != NoEntry) {
        mEntries[entry.nextLive].prevLive = entry.prevLive;
    } else {
        mLiveTail = entry.prevLive;
    }
    --mLiveCount;
    memoryFree(entry.text);
    entry = {nullptr, 0, 0, mFreeList, NoEntry, NoEntry};
    // The id goes to the head of the free list and is the next to be reused, so one kept past its
    // last reference may come to name a different text.
    mFreeList = id;
}

// Null for an id that is out of range, free or 0. The pointer is the table's own copy and lasts
// only as long as the entry does.
const char* TaggedStringTable::textOf(U32 id) const {
    if (id >= mEntries.size()) {
        return nullptr;
    }
    const Entry& entry = mEntries[id];
    return entry.engineRefs || entry.scriptRefs ? entry.text : nullptr;
}

U32 TaggedStringTable::engineRefCount(U32 id) const {
    return isLive(id) ? mEntries[id].engineRefs : 0;
}

U32 TaggedStringTable::scriptRefCount(U32 id) const {
    return isLive(id) ? mEntries[id].scriptRefs : 0;
}

void TaggedStringTable::formatTag(U32 id, char (&out)[TagTextSize]) {
    formatBuffer(out, TagTextSize, "%c%u", TagMarker, id);
}

// Returns 0, which names no string, for anything but a complete tag. The marker followed by 12
// gives 12; followed by 12x, by nothing or by more than MaxTagDigits digits it gives 0.
U32 TaggedStringTable::parseTag(const char* text, bool markerOptional) {
    if (!text) {
        return 0;
    }
    if (text[0] == TagMarker) {
        ++text;
    } else if (!markerOptional) {
        return 0;
    }
    U32 id = 0;
    U32 digits = 0;
    for (; text[digits] >= '0' && text[digits] <= '9'; ++digits) {
        if (digits == MaxTagDigits) {
            return 0;
        }
        id = id * 10 + U32(text[digits] - '0');
    }
    return digits && !text[digits] ? id : 0;
}

// ---- Expansions ---------------------------------------------------------------------------

namespace {

// Appends what fits of text at out[*length], keeping room for the terminator; false when it
// did not all fit.
bool appendText(char* out, U32 size, U32* length, const char* text) {
    for (; *text; ++text) {
        // With a size of 4, three characters fit and the fourth place is kept for the terminator.
        // The callers write that terminator themselves.
        if (*length + 1 >= size) {
            return false;
        }
        out[(*length)++] = *text;
    }
    return true;
}

bool appendChar(char* out, U32 size, U32* length, char c) {
    const char text[2] = {c, '\0'};
    return appendText(out, size, length, text);
}

bool isArgumentDigit(char c) {
    // Zero is excluded, so %0 is not an argument and follows the rule for other characters.
    return c >= '1' && c <= '9';
}

// What a received argument puts in an expansion: a tagged one only its expanded text.
const char* expansionOf(const char* argument) {
    if (argument[0] != TaggedStringTable::TagMarker) {
        return argument;
    }
    // A tagged argument has the form that expandTaggedString writes: marker, id, blank, text. One
    // without a blank contributes nothing.
    const char* blank = stringFindChar(argument, ' ');
    return blank ? blank + 1 : "";
}

} // namespace

// Writes the tag, a blank and the expanded text, cut to what fits and terminated. With "Bob" as
// the first argument, the text "Hi %1%%" expands to "Hi Bob%" after the prefix.
void expandTaggedString(U32 id, char* out, U32 size, S32 argCount, const char* const* args) {
    if (size == 0) {
        return;
    }
    U32 length = 0;
    out[0] = '\0';
    char prefix[TaggedStringTable::TagTextSize + 1];
    formatBuffer(prefix, sizeof(prefix), "%c%u ", TaggedStringTable::TagMarker, id);
    bool fits = appendText(out, size, &length, prefix);
    TaggedStringTable* table = TaggedStringTable::get();
    const char* text = id && table ? table->textOf(id) : nullptr;
    if (!text) {
        fits = fits && appendText(out, size, &length, "<NULL>");
    }
    // A null text skips the loop, leaving <NULL> after the prefix.
    for (const char* c = text; fits && c && *c; ++c) {
        if (*c != '%') {
            fits = appendChar(out, size, &length, *c);
            continue;
        }
        ++c;
        // A percent sign at the very end is dropped; stepping on would run past the terminator.
        if (!*c) {
            break;
        }
        if (isArgumentDigit(*c)) {
            const S32 index = *c - '1';
            // A missing argument expands to nothing and the rest of the text still follows.
            if (index < argCount && args[index]) {
                fits = appendText(out, size, &length, expansionOf(args[index]));
            }
        } else {
            // The percent sign itself has been skipped, so %% gives one percent sign and %x gives
            // x.
            fits = appendChar(out, size, &length, *c);
        }
    }
    out[length] = '\0';
}

// Unlike expandTaggedString, this writes no prefix, inserts arguments unchanged and stops at the
// first one that is missing. "Hi %1 and %2" with only "Bob" gives "Hi Bob and ".
void buildTaggedString(const char* text, char* out, U32 size, S32 argCount,
                       const char* const* args) {
    if (size == 0) {
        return;
    }
    U32 length = 0;
    bool fits = true;
    for (const char* c = text ? text : ""; fits && *c; ++c) {
        if (c[0] == '%' && isArgumentDigit(c[1])) {
            const S32 index = c[1] - '1';
            // An argument goes in whole or not at all. With size 8 and 3 characters written, one
            // of 4 characters just fits with the terminator, while one of 5 ends the text.
            if (index >= argCount || !args[index] ||
                stringLength(args[index]) + length + 1 > size) {
                break;
            }
            fits = appendText(out, size, &length, args[index]);
            ++c;
        } else if (c[0] == '%' && c[1]) {
            // Other pairs are kept as they are, both characters at once. That way the second
            // percent sign of %%1 is not taken as the start of an argument, and the output is
            // still %%1.
            fits = appendChar(out, size, &length, c[0]) && appendChar(out, size, &length, c[1]);
            ++c;
        } else {
            fits = appendChar(out, size, &length, *c);
        }
    }
    out[length] = '\0';
}
