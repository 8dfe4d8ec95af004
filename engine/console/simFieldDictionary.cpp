// The dynamic-field dictionary and its entry pool.
#include "console/simFieldDictionary.h"

#include "console/dictionary.h"
#include "console/objectText.h"
#include "console/scriptNumbers.h"
#include "console/simObject.h"
#include "core/chunkAllocator.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <algorithm>

namespace {

// Keeps an object's script-added fields in hash chains whose entries come from one process-wide
// pool and return to its free list. Writes by name go through setValue to setEntryValue, which
// overwrites, reallocates, appends or removes. Appending and removing also raise the change count
// and the shared layout generation, by which a kept entry pointer can be checked. Conversion is
// lazy: textNumbers parses a text once per value, and writeDigits formats a stored integer when
// its text is wanted.
constexpr S32 EntryPoolBlockSize = 16376;
constexpr U32 ShortValueLength = 16;

// The pool outlives every object, static ones included.
struct EntryPool {
    ChunkAllocator storage{EntryPoolBlockSize};
    SimFieldDictionary::Entry* freeList = nullptr;
};

EntryPool& entryPool() {
    static EntryPool* pool = new EntryPool;
    return *pool;
}

// No constructor runs on this memory, and a recycled entry still has old contents, so appendEntry
// and then setEntryValue must set each field that is read later.
SimFieldDictionary::Entry* allocateEntry() {
    EntryPool& pool = entryPool();
    SimFieldDictionary::Entry* entry = pool.freeList;
    if (entry) {
        pool.freeList = entry->next;
        return entry;
    }
    return static_cast<SimFieldDictionary::Entry*>(
        pool.storage.allocate(sizeof(SimFieldDictionary::Entry)));
}

// An inline value lies inside the entry and must not reach memoryFree. Since value then points
// into its own entry, an entry cannot be copied or moved byte for byte.
void freeHeapValue(SimFieldDictionary::Entry* entry) {
    if (entry->value != entry->inlineValue) {
        memoryFree(entry->value);
    }
}

// The entry's memory is kept for reuse and next becomes the free-list link, so callers unlink the
// entry from its chain first.
void freeEntry(SimFieldDictionary::Entry* entry) {
    freeHeapValue(entry);
    entry->value = nullptr;
    entry->name = nullptr;
    entry->next = entryPool().freeList;
    entryPool().freeList = entry;
}

char* copyValue(const char* value, U32 length) {
    char* copy = static_cast<char*>(memoryAlloc(length + 1, __FILE__, __LINE__));
    memoryCopy(copy, value, length);
    copy[length] = '\0';
    return copy;
}

bool compareLines(const Vector<char>& a, const Vector<char>& b) {
    return stringCompareNoCase(a.data(), b.data()) < 0;
}

} // namespace

U64 SimFieldDictionary::smLayoutGeneration = 1;

SimFieldDictionary::~SimFieldDictionary() {
    // Pointers kept under the current generation go stale here, before the entries return to the
    // pool, where another dictionary may pick them up.
    noteLayoutChange();
    for (Entry*& head : mBuckets) {
        while (Entry* entry = head) {
            head = entry->next;
            freeEntry(entry);
        }
    }
}

void SimFieldDictionary::setValue(StringTableEntry name, const char* value, const S32* integer) {
    if (!value || !value[0]) {
        removeEntry(name);
        return;
    }
    setEntryValue(name, findEntry(name), value, stringLength(value), integer);
}

SimFieldDictionary::Entry* SimFieldDictionary::setEntryValue(StringTableEntry name, Entry* entry,
                                                             const char* value, U32 length,
                                                             const S32* integer) {
    if (length == 0) {
        if (entry) {
            removeEntry(name);
        }
        return nullptr;
    }
    if (!entry) {
        entry = appendEntry(name, value, length);
    } else if (length < entry->capacity) {
        // The value may be the entry's own text (or part of it, which lies at or above its
        // start), so short values are copied forward a byte at a time, longer ones moved.
        if (length <= ShortValueLength) {
            for (U32 i = 0; i < length; ++i) {
                entry->value[i] = value[i];
            }
        } else {
            memoryMove(entry->value, value, length);
        }
        entry->value[length] = '\0';
    } else {
        // Copied before the old buffer is freed, because value may point into it. A buffer made
        // for 100 characters has capacity 101: another 100 fit in place, while 101 come here and
        // get 102 bytes.
        char* copy = copyValue(value, length); // longer than the inline buffer
        freeHeapValue(entry);
        entry->value = copy;
        entry->capacity = length + 1;
    }
    entry->length = length;
    // Numbers parsed from the old text no longer hold. An overwritten entry keeps its address, so
    // neither counter rises for it.
    entry->numbersRead = false;
    entry->hasInteger = integer != nullptr;
    entry->digitsUnwritten = false;
    entry->integer = integer ? *integer : 0;
    return entry;
}

const SimFieldDictionary::Entry& SimFieldDictionary::textNumbers(Entry* entry) {
    if (!entry->numbersRead) {
        entry->textFloat = textToFloat(entry->value);
        entry->textInteger = stringToInt(entry->value);
        entry->numbersRead = true;
    }
    return *entry;
}

void SimFieldDictionary::writeDigits(Entry* entry) {
    // No size check is needed: each buffer has at least InlineValueBytes, which equals
    // NumberTextBytes. hasInteger stays set, so numeric reads still skip the text.
    entry->length = formatIntText(entry->value, entry->integer);
    entry->digitsUnwritten = false;
}

void SimFieldDictionary::assignFrom(const SimFieldDictionary& other) {
    // Counted even for a copy onto itself. Appended fields count again: copying three new fields
    // raises the count by 4, overwriting three by 1.
    ++mChangeCount;
    if (&other == this) {
        return;
    }
    // Only the text is passed on, so an integer held by other arrives without hasInteger and is
    // parsed at its first numeric read.
    other.forEachEntry([this](const Entry* entry) { setValue(entry->name, entry->value); });
}

// Equal lines keep their bucket order.
void SimFieldDictionary::writeFields(SimObject* object, Stream& stream, U32 tabStop) const {
    const AbstractClassRep* rep = object->getClassRep();
    Vector<Vector<char>> lines;
    forEachEntry([&](const Entry* entry) {
        if (rep->findFieldRecord(entry->name)) {
            return;
        }
        Vector<char> line;
        ObjectText::append(line, entry->name);
        ObjectText::append(line, " = \"");
        ObjectText::appendEscaped(line, entry->value);
        ObjectText::append(line, "\";");
        ObjectText::end(line);
        lines.pushBack(std::move(line));
    });
    std::stable_sort(lines.begin(), lines.end(), compareLines);
    for (const Vector<char>& line : lines) {
        ObjectText::writeLine(stream, tabStop + 1, line.data());
    }
}

const char* SimFieldDictionary::getValue(StringTableEntry name) const {
    Entry* entry = written(findEntry(name));
    return entry ? entry->value : nullptr;
}

void SimFieldDictionary::removeEntry(StringTableEntry name) {
    for (Entry** link = &mBuckets[bucketOf(name)]; *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (entry->name == name) {
            *link = entry->next;
            freeEntry(entry);
            ++mChangeCount;
            noteLayoutChange();
            return;
        }
    }
}

SimFieldDictionary::Entry* SimFieldDictionary::appendEntry(StringTableEntry name, const char* value,
                                                           U32 length) {
    Entry* entry = allocateEntry();
    entry->name = name;
    if (length < InlineValueBytes) {
        memoryCopy(entry->inlineValue, value, length);
        entry->inlineValue[length] = '\0';
        entry->value = entry->inlineValue;
        entry->capacity = InlineValueBytes;
    } else {
        entry->value = copyValue(value, length);
        entry->capacity = length + 1;
    }
    entry->length = length;
    entry->numbersRead = false;
    entry->next = nullptr;
    // Generations start at 1, so 0 cannot match; a recycled entry would otherwise carry its old
    // mark.
    entry->reachedIn = 0;
    // Walks to the chain's end without looking for a duplicate; setEntryValue comes here only when
    // it was given no entry.
    Entry** link = &mBuckets[bucketOf(name)];
    while (*link) {
        link = &(*link)->next;
    }
    *link = entry;
    ++mChangeCount;
    noteLayoutChange();
    return entry;
}
