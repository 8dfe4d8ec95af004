// SimFieldDictionary: the dynamic (script-added) fields of one object, as text values under
// interned names. 19 buckets chosen by the name's address; new entries go to the end of
// their bucket's chain. An empty value is never stored: setting a field to the empty text
// removes it. Entries of every dictionary come from one pool with a free list; values are
// heap copies owned by their entries.
#pragma once

#include "platform/types.h"

class SimFieldDictionary {
public:
    static constexpr U32 BucketCount = 19;

    struct Entry {
        StringTableEntry name;
        char* value;
        Entry* next;
    };

    SimFieldDictionary() = default;
    ~SimFieldDictionary();
    SimFieldDictionary(const SimFieldDictionary&) = delete;
    SimFieldDictionary& operator=(const SimFieldDictionary&) = delete;

    void setValue(StringTableEntry name, const char* value);
    // Null when the field is not set.
    const char* getValue(StringTableEntry name) const;

    // Rises with every inserted and every removed entry.
    U32 changeCount() const { return mChangeCount; }

private:
    static U32 bucketOf(StringTableEntry name);
    Entry* findEntry(StringTableEntry name) const;
    void removeEntry(StringTableEntry name);
    void appendEntry(StringTableEntry name, const char* value);

    Entry* mBuckets[BucketCount] = {};
    U32 mChangeCount = 0;
};
