// The element index of a variable table.
#include "console/elementIndex.h"

// Files an entry under its base and number, creating the base's list on first use and quietly
// declining whatever would make the lists too many or too sparse.
void ElementIndex::remember(StringTableEntry base, S32 index, Dictionary::Entry* entry) {
    Elements* elements = const_cast<Elements*>(elementsOf(base));
    if (!elements) {
        if (mBases.size() >= MaxBases) {
            return;
        }
        mBases.push_back(std::make_unique<Elements>());
        elements = mBases.back().get();
        elements->base = base;
    }
    // With nothing remembered, indexes up to 256 are accepted; with 10 remembered, up to 276.
    if (index < 0 || U64(index) > 2 * U64(elements->count) + DenseSlack) {
        return;
    }
    std::vector<Dictionary::Entry*>& entries = elements->entries;
    if (entries.size() <= U32(index)) {
        entries.resize(U32(index) + 1, nullptr);
    }
    if (!entries[U32(index)]) {
        ++elements->count;
    }
    entries[U32(index)] = entry;
}
