// Array: a script object holding an ordered list of key/value text pairs and a current
// position into it. Scripts fill it from both ends or at an index, read and overwrite
// entries by index, count and search by key or value, step through it, copy, merge and
// subtract whole arrays, remove repeated keys or values, list it to the log and sort it.
//
// Every text is interned in the string table with the array's caseSensitive setting, so
// two stored texts are equal exactly when their addresses are; with caseSensitive false,
// case variants of a word share the variant the table met first. The position runs from
// 0 to the entry count, which stands for past the last entry; every change to the entries
// resets it to 0.
#pragma once

#include "console/simObject.h"

#include <deque>

class PredStringCompare;
class PredStringTestEqual;
class PredStringTracker;

class Array : public SimObject {
public:
    DECLARE_CONOBJECT(Array, SimObject);

    struct Entry {
        StringTableEntry key;   // interned, never null
        StringTableEntry value; // interned, never null
    };

    static void registerFields();
    // Releases every entry and its storage.
    void onRemove() override;

    // The object as an array; null for null and for objects of other classes.
    static Array* fromObject(SimObject* object);

    // ---- Entries (scriptArray.cpp) ----
    U32 count() const { return U32(mElements.size()); }
    void pushBack(const char* key, const char* value);
    void pushFront(const char* key, const char* value);
    // Before the entry at max(0, min(index, count - 1)): an index at or past the last entry
    // goes in before the last one.
    void insert(const char* key, const char* value, S32 index);
    void popBack();
    void popFront();
    // Indexes at or past the count change nothing.
    void erase(U32 index);
    void clear();
    // The empty text for indexes at or past the count.
    StringTableEntry getKey(U32 index) const;
    StringTableEntry getValue(U32 index) const;
    // Change one entry's text; the position stays.
    void setKey(const char* key, U32 index);
    void setValue(const char* value, U32 index);

    // ---- Searches (scriptArray.cpp) ----
    S32 countKey(const char* key) const;
    S32 countValue(const char* value) const;
    // The index of a match, searched from the position to the end and then from the start;
    // -1 when there is none. A position past the end becomes 0 first.
    S32 getIndexFromKey(const char* key);
    S32 getIndexFromValue(const char* value);

    // ---- Whole arrays (scriptArray.cpp) ----
    // Keep the first entry of every key (value).
    void uniqueKey();
    void uniqueValue();
    // Removes every entry whose key is a key of other.
    void crop(const Array& other);
    // Copies other's entries to the end, as they stand there (nothing is interned again).
    void append(const Array& other);
    // Replaces the entries by copies of other's.
    void duplicate(const Array& other);
    void echo() const;

    // ---- Position (scriptArray.cpp) ----
    // Each answers the new position, or -1 where the move leaves no entry under it.
    S32 moveFirst();
    S32 moveLast();
    S32 moveNext();
    S32 movePrev();
    U32 getCurrent() const { return mPosition; }

    // ---- Sorting (arraySort.cpp) ----
    // Orders by value or key, as numbers or as text ignoring case, in either direction;
    // a stable sort keeps equal entries in their order. The position goes back to 0.
    void sortElements(bool byValue, bool descending, bool numeric, bool stable);

private:
    StringTableEntry intern(const char* text) const;
    Entry makeEntry(const char* key, const char* value) const;
    S32 countMatches(const PredStringTestEqual& test) const;
    S32 findFromPosition(const PredStringTestEqual& test);
    void removeTracked(PredStringTracker& tracker);
    void sortWith(const PredStringCompare& compare, bool stable);
    void reset() { mPosition = 0; }

    bool mCaseSensitive = false;
    std::deque<Entry> mElements;
    U32 mPosition = 0;
};
