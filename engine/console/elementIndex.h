// ElementIndex: the array elements of one variable table ("$list" and 5 for "$list5"),
// found by their base name and number without building and interning the element's name.
// It only remembers entries the table found by name, and the table empties it whenever it
// destroys or rebinds an entry: every entry it gives is the table's entry of that name.
#pragma once

#include "console/dictionary.h"

#include <memory>
#include <vector>

class ElementIndex {
public:
    // The entry remembered for element index of base; null when none is.
    Dictionary::Entry* find(StringTableEntry base, S32 index) const {
        const Elements* elements = elementsOf(base);
        if (!elements || index < 0 || U32(index) >= elements->entries.size()) {
            return nullptr;
        }
        return elements->entries[U32(index)];
    }

    // Remembers entry as element index of base while the numbers stay dense: a negative
    // index, one far beyond those remembered, or a base past the first MaxBases is left to
    // the table's lookup by name.
    void remember(StringTableEntry base, S32 index, Dictionary::Entry* entry);

    void clear() { mBases.clear(); }

private:
    static constexpr U32 MaxBases = 32;
    // A base's list grows to take an index up to this far beyond twice the entries it
    // holds, so its size stays within a small multiple of them.
    static constexpr U32 DenseSlack = 256;

    struct Elements {
        StringTableEntry base = nullptr;
        U32 count = 0; // entries remembered
        std::vector<Dictionary::Entry*> entries;
    };

    const Elements* elementsOf(StringTableEntry base) const {
        for (const std::unique_ptr<Elements>& elements : mBases) {
            if (elements->base == base) {
                return elements.get();
            }
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<Elements>> mBases;
};
