// The array elements of a variable table.
#include "console/elementTable.h"

#include "console/scriptNumbers.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <string>

// Keeps array elements by base and number, in a list where the numbers are dense and in a hash
// otherwise. A base must be taken in before elements can be inserted, and its slot is its position
// plus one, leaving 0 to mean none. Each entry carries its own slot and number, which is how erase
// finds it again, and names are built only when the elements are listed.
bool ElementTable::canBeBase(StringTableEntry base) {
    U32 length = base ? stringLength(base) : 0;
    return length > 0 && !isDigitChar(U8(base[length - 1]));
}

// Looking for the base first makes a repeated call return the same slot, even when the table is
// full.
U32 ElementTable::addBase(StringTableEntry base) {
    if (U32 slot = slotOf(base)) {
        return slot;
    }
    if (!canBeBase(base) || mBases.size() >= MaxBases) {
        return 0;
    }
    U32 length = stringLength(base);
    mBases.pushBack(Base());
    mBases.last().name = base;
    mBases.last().length = length;
    return mBases.size();
}

bool ElementTable::splitName(const char* name, U32* slot, S32* index) const {
    U32 length = stringLength(name);
    U32 digits = 0;
    while (digits < length && isDigitChar(U8(name[length - 1 - digits]))) {
        ++digits;
    }
    if (digits == 0 || digits == length) {
        return false;
    }
    // "$list12" has 7 characters and 2 trailing digits, leaving a base of 5. As no base ends in a
    // digit, no other split needs trying.
    U32 baseLength = length - digits;
    for (U32 i = 0; i < mBases.size(); ++i) {
        const Base& base = mBases[i];
        if (base.length == baseLength && stringCompareNoCaseN(base.name, name, baseLength) == 0) {
            *slot = i + 1;
            // The slot is already set when the digits are refused as a number, so callers must go
            // by the result.
            return integerOfText(name + baseLength, index);
        }
    }
    return false;
}

void ElementTable::insert(U32 slot, S32 index, Dictionary::Entry* entry) {
    Base& base = mBases[slot - 1];
    entry->elementSlot = static_cast<U8>(slot);
    entry->elementIndex = index;
    ++base.count;
    ++mEntryCount;
    U32 at = U32(index);
    // The new element is counted already: a first element numbered 258 still fits the list (2 * 1
    // + 256), while 259 is hashed.
    if (at >= base.dense.size() && U64(at) <= 2 * U64(base.count) + DenseSlack) {
        growDense(base, at + 1);
    }
    if (at < base.dense.size()) {
        base.dense[at] = entry;
    } else {
        base.sparse[index] = entry;
    }
}

// At least doubled, within the density bound; hashed numbers it now covers move into it.
void ElementTable::growDense(Base& base, U32 size) {
    U64 bound = 2 * U64(base.count) + DenseSlack + 1;
    U64 doubled = 2 * U64(base.dense.size());
    U64 grown = doubled < bound ? doubled : bound;
    // From 200 places with 201 elements, doubling gives 400, under the bound of 659.
    base.dense.setSize(U32(grown > size ? grown : size)); // the new ones null
    // find looks only in the list for numbers below its size, so none of those may stay hashed.
    for (auto it = base.sparse.begin(); it != base.sparse.end();) {
        if (U32(it->first) < base.dense.size()) {
            base.dense[U32(it->first)] = it->second;
            it = base.sparse.erase(it);
        } else {
            ++it;
        }
    }
}

void ElementTable::erase(Dictionary::Entry* entry) {
    Base& base = mBases[entry->elementSlot - 1U];
    U32 at = U32(entry->elementIndex);
    if (at < base.dense.size()) {
        base.dense[at] = nullptr;
    } else {
        base.sparse.erase(entry->elementIndex);
    }
    // Slot 0 marks the entry as no element; it is cleared last because the lookup above needs it.
    // The entry itself is not destroyed.
    entry->elementSlot = 0;
    --base.count;
    --mEntryCount;
}

void ElementTable::listNamed(Vector<Dictionary::Entry*>& entries) {
    for (const Base& base : mBases) {
        auto take = [&](S32 index, Dictionary::Entry* entry) {
            if (!entry->name) {
                entry->name = elementName(base, index);
            }
            entries.pushBack(entry);
        };
        for (U32 i = 0; i < base.dense.size(); ++i) {
            if (base.dense[i]) {
                take(S32(i), base.dense[i]);
            }
        }
        // Hashed elements follow the list's in no particular order.
        for (const auto& sparse : base.sparse) {
            take(sparse.first, sparse.second);
        }
    }
}

StringTableEntry ElementTable::elementName(const Base& base, S32 index) const {
    char digits[NumberTextBytes];
    std::string text(base.name, base.length);
    text.append(digits, formatIntText(digits, index));
    return internString(text.c_str(), false);
}
