// The reference forms of a datablock's field list: a block per element, sent by its id or
// by the id received for it, and the counted references of arrays and lists.
#include "console/dataBlockFieldPass.h"

#include "console/consoleTypes.h"
#include "console/dataBlockPtrType.h"
#include "console/dataBlockReferenceList.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "platform/platformAssert.h"

#include <algorithm>
#include <vector>

namespace DataBlockFieldPass {

namespace {

// An empty slot gives id 0, the value the other functions here treat as no block.
SimObjectId heldBlockId(const DataBlockField& field, const void* block, U32 index) {
    const SimObject* held = fieldMember<const SimObject*>(block, field, index);
    return held ? held->getId() : 0;
}

// Received ids are kept in a member of their own at receivedIdOffset, apart from the pointers at
// the field's offset, so both can be held for one element.
SimObjectId receivedId(const DataBlockField& field, const void* block, U32 index) {
    return fieldMember<SimObjectId>(block, field.receivedIdOffset, index);
}

// The id a reference sends, by its form.
SimObjectId referenceSentId(const DataBlockField& field, const void* block, U32 index) {
    // Say the element holds block 12 and received id 30. BlockReference and ResolvedReference send
    // 12, ReceivedReference sends 30, HeldReference sends 30 or 12 by its flag, and the default
    // form sends 12.
    switch (field.wire) {
    case Wire::BlockReference:
    case Wire::ResolvedReference:
        return heldBlockId(field, block, index);
    // The received id wins here, and the held block counts only when that id is 0. The default
    // form has the opposite order.
    case Wire::ReceivedReference:
        if (const SimObjectId received = receivedId(field, block, index)) {
            return received;
        }
        return heldBlockId(field, block, index);
    // The bool at heldOffset alone decides: when it is set the received id is sent, even if it is
    // 0.
    case Wire::HeldReference:
        return fieldMember<bool>(block, field.heldOffset) ? receivedId(field, block, index)
                                                          : heldBlockId(field, block, index);
    default:
        return fieldMember<const SimObject*>(block, field, index) ? heldBlockId(field, block, index)
                                                                  : receivedId(field, block, index);
    }
}

// Reads a reference into id: 0 when none was sent, or the id held for a field that keeps it.
// Whether one was sent.
bool readFieldReference(const DataBlockField& field, SimObjectId& id, BitStream* stream) {
    if (!stream->readBool()) {
        // The id is input as well as output: a field that keeps its id needs the old value in it
        // on entry.
        id = field.keepsIdWhenAbsent ? id : 0;
        return false;
    }
    id = DataBlockWire::readId(stream);
    return true;
}

// The datablock of id when it is of the class the field's type points at; null otherwise.
SimObject* datablockOfField(const DataBlockField& field, SimObjectId id) {
    SimObject* object = id != 0 ? Sim::lookupObjectById(id) : nullptr;
    // The field's type names a console type registered for one datablock class, and that class is
    // what the object is checked against. Without the check, an id of another class would put a
    // wrongly typed pointer into the member.
    auto* type = dynamic_cast<DataBlockPtrType*>(ConsoleBaseType::byTypeId(*field.type));
    AssertFatal(type, "a resolved reference's field is no datablock pointer");
    if (!object || !object->getClassRep()->isClassOrSubclassOf(type->dataBlockClass())) {
        return nullptr;
    }
    return object;
}

// The set pointers are counted first because the count precedes the references. Gaps are not sent:
// A, null, B goes out as 2, A, B and arrives in slots 0 and 1.
void packSetReferences(const DataBlockField& field, const void* block, BitStream* stream) {
    U32 set = 0;
    for (U32 i = 0; i < field.count; ++i) {
        set += fieldMember<const SimObject*>(block, field, i) ? 1 : 0;
    }
    stream->writeUnsigned(set, field.bits);
    for (U32 i = 0; i < field.count; ++i) {
        if (const SimObject* object = fieldMember<const SimObject*>(block, field, i)) {
            DataBlockWire::writeReference(stream, object->getId());
        }
    }
}

// Ids past the array's slots are read and dropped.
void unpackSetReferences(const DataBlockField& field, void* block, BitStream* stream) {
    const U32 sent = stream->readUnsigned(field.bits);
    // Pointers and ids are both cleared, so slots beyond the ids sent hold nothing. The ids then
    // go to the received-id slots only, and the pointers stay null.
    for (U32 i = 0; i < field.count; ++i) {
        fieldMember<SimObject*>(block, field, i) = nullptr;
        fieldMember<SimObjectId>(block, field.receivedIdOffset, i) = 0;
    }
    for (U32 i = 0; i < sent; ++i) {
        const SimObjectId id = DataBlockWire::readReference(stream);
        if (i < field.count) {
            fieldMember<SimObjectId>(block, field.receivedIdOffset, i) = id;
        }
    }
}

void packReferenceList(const DataBlockField& field, const void* block, BitStream* stream) {
    const auto& list = fieldMember<DataBlockReferenceList>(block, field);
    // The count is capped at what field.bits bits can hold: with 4 bits a list of 20 sends its
    // first 15. The same capped count drives the loop, so reader and writer agree. The shift needs
    // field.bits below 32.
    const U32 count = std::min(list.sentCount(), (1u << field.bits) - 1u);
    stream->writeUnsigned(count, field.bits);
    for (U32 i = 0; i < count; ++i) {
        DataBlockWire::writeReference(stream, list.sentId(i));
    }
}

void unpackReferenceList(const DataBlockField& field, void* block, BitStream* stream) {
    const U32 count = stream->readUnsigned(field.bits);
    std::vector<SimObjectId> ids;
    for (U32 i = 0; i < count && !stream->hasError(); ++i) {
        ids.push_back(DataBlockWire::readReference(stream));
    }
    // The ids are gathered first and handed over in one call, which is made even when a stream
    // error has ended the loop early.
    fieldMember<DataBlockReferenceList>(block, field).receive(ids);
}

} // namespace

bool isElementReference(const DataBlockField& field) {
    return field.wire == Wire::Reference || field.wire == Wire::BlockReference ||
           field.wire == Wire::ReceivedReference || field.wire == Wire::HeldReference ||
           field.wire == Wire::ResolvedReference;
}

// The two counted forms send their whole array or list in one call and ignore index; the others
// send the one element at index.
void packReference(const DataBlockField& field, const void* block, BitStream* stream, U32 index,
                   ListPass& pass) {
    switch (field.wire) {
    case Wire::SetReferences:
        packSetReferences(field, block, stream);
        return;
    case Wire::ReferenceList:
        packReferenceList(field, block, stream);
        return;
    default: {
        AssertFatal(isElementReference(field), "a datablock field is no reference");
        const SimObjectId id = referenceSentId(field, block, index);
        // The flag is stored under the field's step, which must stay below the 256 entries of
        // flagSet. It records whether an id is sent, so that later fields can depend on it, and
        // unpackReference sets the same entry from what it reads.
        pass.state.flagSet[field.step] = DataBlockWire::isSentId(id);
        DataBlockWire::writeReference(stream, id);
    }
    }
}

void unpackReference(const DataBlockField& field, void* block, BitStream* stream, U32 index,
                     ListPass& pass) {
    switch (field.wire) {
    case Wire::SetReferences:
        unpackSetReferences(field, block, stream);
        return;
    case Wire::ReferenceList:
        unpackReferenceList(field, block, stream);
        return;
    case Wire::ResolvedReference: {
        // The id starts at 0 and is local, so an absent reference always stores null, whatever
        // keepsIdWhenAbsent says.
        SimObjectId id = 0;
        pass.state.flagSet[field.step] = readFieldReference(field, id, stream);
        // The block is looked up at once, so it must already exist here; otherwise the member
        // becomes null although the flag still says a reference was sent.
        fieldMember<SimObject*>(block, field, index) = datablockOfField(field, id);
        return;
    }
    default:
        AssertFatal(isElementReference(field), "a datablock field is no reference");
        // The default form of referenceSentId prefers the pointer to the received id, so a pointer
        // left in place would still be the one sent on after a new id arrives.
        if (field.clearsBlockWhenRead) {
            fieldMember<SimObject*>(block, field, index) = nullptr;
        }
        // The received-id slot itself is passed, so a field with keepsIdWhenAbsent retains its
        // earlier id when none was sent; otherwise the slot becomes 0.
        pass.state.flagSet[field.step] = readFieldReference(
            field, fieldMember<SimObjectId>(block, field.receivedIdOffset, index), stream);
    }
}

} // namespace DataBlockFieldPass
