// SimFieldDictionary: the dynamic (script-added) fields of one object, as text values under
// interned names. 19 buckets chosen by the name's address; new entries go to the end of
// their bucket's chain. An empty value is never stored: setting a field to the empty text
// removes it. Entries of every dictionary come from one pool with a free list; values are
// copies owned by their entries, in the entry itself when short (a number's text always
// is), on the heap otherwise. A value stored as the decimal text of an integer
// keeps that integer beside it, so numeric reads need not parse the text; an integer script
// stores (setEntryInteger) has its digits written only when its text is first asked for.
// Every way to an entry but findEntry gives it with its text written.
#pragma once

#include "console/dictionary.h"
#include "platform/types.h"

class SimObject;
class Stream;

class SimFieldDictionary {
public:
    static constexpr U32 BucketCount = 19;

    // Values this long, NUL included, are kept in the entry.
    static constexpr U32 InlineValueBytes = NumberTextBytes;

    struct Entry {
        StringTableEntry name;
        char* value; // inlineValue, or a heap buffer
        Entry* next;
        U32 capacity;    // bytes of value's buffer, at least InlineValueBytes
        bool hasInteger; // value is formatIntText of integer
        // ...still to be written into value's buffer, which holds NumberTextBytes (see
        // setEntryInteger).
        bool digitsUnwritten;
        // A text that is no integer's has its numbers as script reads them (textToFloat,
        // stringToInt) read once, at the first read as a number, and kept until the value
        // changes (numbersOf).
        bool numbersRead;
        S32 integer;
        U32 length; // of the text, once written
        F32 textFloat;
        S32 textInteger;
        // The layout generation in which the entry was found to be what script reaches by
        // its name on the object (SimObject); 0 for none yet.
        U64 reachedIn;
        char inlineValue[InlineValueBytes];
    };

    SimFieldDictionary() = default;
    ~SimFieldDictionary();
    SimFieldDictionary(const SimFieldDictionary&) = delete;
    SimFieldDictionary& operator=(const SimFieldDictionary&) = delete;

    // integer, when given, is the number value is the decimal text of (formatIntText).
    void setValue(StringTableEntry name, const char* value, const S32* integer = nullptr);
    // The same for the entry of the name (null when the field is not set) and a value whose
    // length is known; the entry is the one that holds the value afterwards (null when the
    // value is empty).
    Entry* setEntryValue(StringTableEntry name, Entry* entry, const char* value, U32 length,
                         const S32* integer);
    // The entry's value becomes the decimal text of integer (formatIntText), its digits
    // written into its buffer, which always holds them (InlineValueBytes), when the text is
    // first asked for. Inline: script's number stores into fields found lately end here.
    static void setEntryInteger(Entry* entry, S32 integer) {
        entry->hasInteger = true;
        entry->digitsUnwritten = true;
        entry->numbersRead = false;
        entry->integer = integer;
    }
    // The entry's value read as a float and as an integer, as script reads a field's text
    // as a number. Inline: script's number reads of fields found lately end here.
    static F32 floatOf(Entry* entry) {
        if (!entry->hasInteger) [[unlikely]] {
            return textNumbers(entry).textFloat;
        }
        return static_cast<F32>(entry->integer);
    }
    static S32 integerOf(Entry* entry) {
        if (!entry->hasInteger) [[unlikely]] {
            return textNumbers(entry).textInteger;
        }
        return entry->integer;
    }
    // Null when the field is not set.
    const char* getValue(StringTableEntry name) const;
    const Entry* getEntry(StringTableEntry name) const { return written(findEntry(name)); }
    Entry* getEntry(StringTableEntry name) { return written(findEntry(name)); }
    // The entry of the name as it stands, its text possibly unwritten (null when the field
    // is not set). Inline: a field read by script finds its entry here first.
    Entry* findEntry(StringTableEntry name) const {
        for (Entry* entry = mBuckets[bucketOf(name)]; entry; entry = entry->next) {
            if (entry->name == name) {
                return entry;
            }
        }
        return nullptr;
    }
    // The entry (may be null) with its text written.
    static Entry* written(Entry* entry) {
        if (entry && entry->digitsUnwritten) {
            writeDigits(entry);
        }
        return entry;
    }
    // Sets every field of other here, bucket by bucket in chain order; fields this one has
    // and other lacks stay.
    void assignFrom(const SimFieldDictionary& other);

    // Calls visit for every entry, bucket by bucket in chain order.
    template <class Visit> void forEachEntry(Visit visit) const {
        for (Entry* head : mBuckets) {
            for (Entry* entry = head; entry; entry = entry->next) {
                visit(written(entry));
            }
        }
    }

    // The object text of the fields that no declared field of the object's class shadows:
    // one line "name = "value";" each, sorted ignoring case, indented tabStop + 1 levels.
    void writeFields(SimObject* object, Stream& stream, U32 tabStop) const;

    // Rises with every inserted and every removed entry, and with every copy into it.
    U32 changeCount() const { return mChangeCount; }

    // Rises whenever any dictionary gains or loses an entry or is destroyed, and whenever
    // an object changes which of its fields script reaches (noteLayoutChange): an entry
    // found by name stays that name's entry while it holds, and an entry whose reachedIn
    // is the current generation is what script reaches by its name. Starts at 1.
    static U64 layoutGeneration() { return smLayoutGeneration; }
    static void noteLayoutChange() { ++smLayoutGeneration; }

private:
    static U32 bucketOf(StringTableEntry name) {
        constexpr U64 Reciprocal = ~U64(0) / BucketCount + 1; // moduloReciprocal
        return fastModulo(hashInternedPointer(name), Reciprocal, BucketCount);
    }
    static void writeDigits(Entry* entry);
    static const Entry& textNumbers(Entry* entry);
    void removeEntry(StringTableEntry name);
    Entry* appendEntry(StringTableEntry name, const char* value, U32 length);

    Entry* mBuckets[BucketCount] = {};
    U32 mChangeCount = 0;

    static U64 smLayoutGeneration;
};
