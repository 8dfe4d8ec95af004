// What the files packing a datablock's field list share: the members a field names, the
// list's fields by step, the state of one pass over a list, and the forms each file sends.
#pragma once

#include "console/dataBlockFields.h"
#include "core/stringTable.h"

class BitStream;

namespace DataBlockFieldPass {

typedef DataBlockField::Wire Wire;

// Element index of the member at offset; datablock pointers are stored as SimObject*.
template <class T> const T& fieldMember(const void* block, U32 offset, U32 index = 0) {
    return reinterpret_cast<const T*>(static_cast<const U8*>(block) + offset)[index];
}

template <class T> T& fieldMember(void* block, U32 offset, U32 index = 0) {
    return reinterpret_cast<T*>(static_cast<U8*>(block) + offset)[index];
}

template <class T>
const T& fieldMember(const void* block, const DataBlockField& field, U32 index = 0) {
    return fieldMember<T>(block, field.offset, index);
}

template <class T> T& fieldMember(void* block, const DataBlockField& field, U32 index = 0) {
    return fieldMember<T>(block, field.offset, index);
}

// What a pass over a list has seen so far: the flags whose members do not hold them, and the
// keys in use.
struct WireState {
    bool flagSet[256] = {};
    U32 keys = 0;
};

// The list, the class's default and the pass's state a value may need besides its member.
struct ListPass {
    const DataBlockFieldList& list;
    const void* standard;
    WireState& state;
};

// The field sent at step; null when none is.
const DataBlockField* fieldAtStep(const DataBlockFieldList& list, U32 step);

StringTableEntry readFieldText(BitStream* stream, bool caseSensitive);

// A reference to one block in each element sent, whose flag can gate the fields after it.
bool isElementReference(const DataBlockField& field);

// The reference forms (dataBlockFieldReferences.cpp).
void packReference(const DataBlockField& field, const void* block, BitStream* stream, U32 index,
                   ListPass& pass);
void unpackReference(const DataBlockField& field, void* block, BitStream* stream, U32 index,
                     ListPass& pass);

// The counted lists and arrays (dataBlockFieldLists.cpp). Unpacking is false when the list
// refused a count it read.
void packList(const DataBlockField& field, const void* block, BitStream* stream,
              const ListPass& pass);
bool unpackList(const DataBlockField& field, void* block, BitStream* stream, const ListPass& pass);

} // namespace DataBlockFieldPass
