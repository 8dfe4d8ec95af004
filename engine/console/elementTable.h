// ElementTable: the array elements of one variable table, the entries named by a base
// name followed by the decimal text of a number ("$list" and 5 for "$list5"), kept by base
// and number. Once the table takes a base in, every entry of such a name lives here rather
// than among its named entries, and is found here by its name as well; an element made by
// base and number gets its name only when something asks for it (a walk of the table), so
// filling an array never builds and interns the names of its elements.
//
// A base's text never ends in a digit, so a name splits into base and number in one way
// only: before the digits that end it, which must be a number's own text (no leading zero,
// at most S32_MAX).
#pragma once

#include "console/dictionary.h"

#include "core/vector.h"

#include <unordered_map>

class ElementTable {
public:
    static constexpr U32 MaxBases = 16;

    // The slot of base (1 and up) once taken in; 0 otherwise.
    U32 slotOf(StringTableEntry base) const {
        for (U32 i = 0; i < mBases.size(); ++i) {
            if (mBases[i].name == base) {
                return i + 1;
            }
        }
        return 0;
    }
    // Whether base's text may be an array's base: not empty, not ending in a digit.
    static bool canBeBase(StringTableEntry base);
    // Takes base in and gives its slot; 0 when it cannot be one (canBeBase), or the table
    // holds MaxBases already. The table's named entries of its elements must be moved in
    // with insert.
    U32 addBase(StringTableEntry base);
    // The slot of the base and the number when name is an element's name of a base taken in.
    bool splitName(const char* name, U32* slot, S32* index) const;
    U32 entryCount() const { return mEntryCount; }

    Dictionary::Entry* find(U32 slot, S32 index) const {
        const Base& base = mBases[slot - 1];
        if (U32(index) < base.dense.size()) {
            return base.dense[U32(index)];
        }
        if (base.sparse.empty()) {
            return nullptr;
        }
        auto found = base.sparse.find(index);
        return found == base.sparse.end() ? nullptr : found->second;
    }
    // The entry becomes element index of the base in slot, which has none.
    void insert(U32 slot, S32 index, Dictionary::Entry* entry);
    void erase(Dictionary::Entry* entry);
    // Every element, each named first.
    void listNamed(Vector<Dictionary::Entry*>& entries);
    // Gives every element to drop and forgets the bases.
    template <class Drop> void clear(Drop drop) {
        for (Base& base : mBases) {
            for (Dictionary::Entry* entry : base.dense) {
                if (entry) {
                    drop(entry);
                }
            }
            for (auto& sparse : base.sparse) {
                drop(sparse.second);
            }
        }
        mBases.clear();
        mEntryCount = 0;
    }

private:
    // A base's numbers from 0 up are kept in a list while it stays dense: it grows to take a
    // number up to this far beyond twice the elements it holds. Others are hashed.
    static constexpr U32 DenseSlack = 256;

    struct Base {
        StringTableEntry name = nullptr;
        U32 length = 0; // of the name's text
        U32 count = 0;  // elements
        Vector<Dictionary::Entry*> dense;
        std::unordered_map<S32, Dictionary::Entry*> sparse;
    };

    void growDense(Base& base, U32 size);
    StringTableEntry elementName(const Base& base, S32 index) const;

    Vector<Base> mBases;
    U32 mEntryCount = 0;
};

// The element of a base the table has taken in, numbered index, found inline without its
// name as Dictionary::element finds it; null when there is none there (a base not taken
// in, a missing element, slots not named yet): Dictionary::element is then asked.
inline Dictionary::Entry* findTakenElement(const Dictionary& table, StringTableEntry base,
                                           S32 index) {
    const ElementTable* elements = table.elementTable();
    if (!elements || table.slotsUnnamed() || index < 0) {
        return nullptr;
    }
    U32 slot = elements->slotOf(base);
    return slot ? elements->find(slot, index) : nullptr;
}
