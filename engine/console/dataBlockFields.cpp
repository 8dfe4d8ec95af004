// Packing and unpacking a datablock's members from its field list.
#include "console/dataBlockFields.h"

#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/platformAssert.h"

#include <algorithm>
#include <vector>

namespace {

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

// The field sent at step; null when none is.
const DataBlockField* fieldAtStep(const DataBlockFieldList& list, U32 step) {
    const DataBlockField* found = nullptr;
    for (U32 i = 0; i < list.count; ++i) {
        if (list.fields[i].step == step) {
            AssertFatal(!found, "two fields of a datablock's list are sent at one step");
            found = &list.fields[i];
        }
    }
    return found;
}

U32 lastStep(const DataBlockFieldList& list) {
    U32 last = 0;
    for (U32 i = 0; i < list.count; ++i) {
        last = list.fields[i].step > last ? list.fields[i].step : last;
    }
    return last;
}

bool isReference(const DataBlockField& field) {
    return field.wire == Wire::Reference || field.wire == Wire::ClearedReference ||
           field.wire == Wire::BlockReference || field.wire == Wire::ReceivedReference ||
           field.wire == Wire::HeldReference;
}

// A Bool gate opens when set, a Bits gate when not 0, a NonzeroFlag, AnyChanged or reference
// gate by the flag that travelled.
bool fieldGateOpen(const DataBlockFieldList& list, const void* block, const WireState& state,
                   const DataBlockField& field) {
    if (field.gate == 0) {
        return true;
    }
    const DataBlockField* gate = fieldAtStep(list, field.gate);
    AssertFatal(gate && gate->step < field.step, "a datablock field's gate is not before it");
    bool set = false;
    switch (gate->wire) {
    case Wire::Bool:
        set = fieldMember<bool>(block, *gate);
        break;
    case Wire::Bits:
        set = fieldMember<S32>(block, *gate) != 0;
        break;
    case Wire::NonzeroFlag:
    case Wire::AnyChanged:
        set = state.flagSet[gate->step];
        break;
    default:
        AssertFatal(isReference(*gate), "a datablock field's gate is no flag");
        set = state.flagSet[gate->step];
    }
    return set != field.gateWhenClear;
}

bool isIdentity(const Matrix44F& transform) {
    const Matrix44F identity;
    return std::equal(transform.m, transform.m + 16, identity.m);
}

bool pointsDiffer(const Point3F& a, const Point3F& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

U32 clampedToBits(S32 value, U32 bitCount) {
    const U32 largest = (1u << bitCount) - 1u;
    return value < 0 ? 0u : U32(value) > largest ? largest : U32(value);
}

// The keys in use of an array of times: up to the first of 1 or more.
U32 keysInUse(const DataBlockField& field, const void* block) {
    for (U32 i = 0; i < field.count; ++i) {
        if (fieldMember<F32>(block, field, i) >= 1.0f) {
            return i + 1;
        }
    }
    return field.count;
}

// The leading names of an array, up to the first empty one.
U32 leadingNames(const DataBlockField& field, const void* block) {
    U32 named = 0;
    while (named < field.count && fieldMember<StringTableEntry>(block, field, named) &&
           fieldMember<StringTableEntry>(block, field, named)[0]) {
        ++named;
    }
    return named;
}

// A field sent only when changed holds a point or a float, by its form.
bool holdsPoint(const DataBlockField& field) {
    return field.wire == Wire::Point || field.wire == Wire::PackedPoint ||
           field.wire == Wire::Hundredths;
}

bool differsFromDefault(const DataBlockField& field, const void* block, const void* standard) {
    if (holdsPoint(field)) {
        return pointsDiffer(fieldMember<Point3F>(block, field),
                            fieldMember<Point3F>(standard, field));
    }
    return fieldMember<F32>(block, field) != fieldMember<F32>(standard, field);
}

void takeDefault(const DataBlockField& field, void* block, const void* standard) {
    if (holdsPoint(field)) {
        fieldMember<Point3F>(block, field) = fieldMember<Point3F>(standard, field);
    } else {
        fieldMember<F32>(block, field) = fieldMember<F32>(standard, field);
    }
}

// Whether a field behind the AnyChanged gate differs from the class's default.
bool anyBehindChanged(const DataBlockFieldList& list, const DataBlockField& gate, const void* block,
                      const void* standard) {
    AssertFatal(standard, "a field sent when changed without the class's default");
    for (U32 i = 0; i < list.count; ++i) {
        if (list.fields[i].gate == gate.step &&
            differsFromDefault(list.fields[i], block, standard)) {
            return true;
        }
    }
    return false;
}

void takeDefaultsBehind(const DataBlockFieldList& list, const DataBlockField& gate, void* block,
                        const void* standard) {
    AssertFatal(standard, "a field sent when changed without the class's default");
    for (U32 i = 0; i < list.count; ++i) {
        if (list.fields[i].gate == gate.step) {
            takeDefault(list.fields[i], block, standard);
        }
    }
}

SimObjectId heldBlockId(const DataBlockField& field, const void* block, U32 index) {
    const SimObject* held = fieldMember<const SimObject*>(block, field, index);
    return held ? held->getId() : 0;
}

SimObjectId receivedId(const DataBlockField& field, const void* block, U32 index) {
    return fieldMember<SimObjectId>(block, field.receivedIdOffset, index);
}

// The id a reference sends, by its form.
SimObjectId referenceSent(const DataBlockField& field, const void* block, U32 index) {
    const SimObjectId received = receivedId(field, block, index);
    switch (field.wire) {
    case Wire::BlockReference:
        return heldBlockId(field, block, index);
    case Wire::ReceivedReference:
        return received ? received : heldBlockId(field, block, index);
    case Wire::HeldReference:
        return fieldMember<bool>(block, field.heldOffset) ? received
                                                          : heldBlockId(field, block, index);
    default:
        return fieldMember<const SimObject*>(block, field, index) ? heldBlockId(field, block, index)
                                                                  : received;
    }
}

const void* recordAt(const DataBlockField& field, const void* block, U32 index) {
    return static_cast<const U8*>(block) + field.offset + index * field.record->recordSize;
}

void* recordAt(const DataBlockField& field, void* block, U32 index) {
    return static_cast<U8*>(block) + field.offset + index * field.record->recordSize;
}

// Whether the record's text at the first step of its list is not empty.
bool recordNamed(const DataBlockFieldList& list, const void* record) {
    const DataBlockField* name = fieldAtStep(list, 1);
    AssertFatal(name && (name->wire == Wire::Text || name->wire == Wire::TextAnyCase),
                "a record's list does not start with its name");
    const StringTableEntry text = fieldMember<StringTableEntry>(record, *name);
    return text && text[0];
}

// The list, the class's default and the pass's state a value may need besides its member.
struct ListPass {
    const DataBlockFieldList& list;
    const void* standard;
    WireState& state;
};

void packValue(const DataBlockField& field, const void* block, BitStream* stream, U32 index,
               ListPass& pass) {
    switch (field.wire) {
    case Wire::None:
        break;
    case Wire::Bool:
        stream->writeBool(fieldMember<bool>(block, field, index));
        break;
    case Wire::S32:
        stream->write(fieldMember<S32>(block, field, index));
        break;
    case Wire::U32:
        stream->write(fieldMember<U32>(block, field, index));
        break;
    case Wire::F32:
        stream->write(fieldMember<F32>(block, field, index));
        break;
    case Wire::Point:
        stream->writePoint3F(fieldMember<Point3F>(block, field, index));
        break;
    case Wire::Bits:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field, index)), field.bits);
        break;
    case Wire::UnitFloat:
        stream->writeUnitFloat(fieldMember<F32>(block, field, index), field.bits);
        break;
    case Wire::Reference:
    case Wire::ClearedReference:
    case Wire::BlockReference:
    case Wire::ReceivedReference:
    case Wire::HeldReference: {
        const SimObjectId id = referenceSent(field, block, index);
        pass.state.flagSet[field.step] = DataBlockWire::isSentId(id);
        DataBlockWire::writeReference(stream, id);
        break;
    }
    case Wire::PackedPoint:
        stream->writePackedPoint(fieldMember<Point3F>(block, field, index), field.precision);
        break;
    case Wire::Text:
    case Wire::TextAnyCase:
        stream->writeSizedString(fieldMember<StringTableEntry>(block, field, index));
        break;
    case Wire::Scaled:
        stream->writeUnsigned(
            DataBlockWire::truncated(fieldMember<F32>(block, field, index) * field.scale),
            field.bits);
        break;
    case Wire::Hundredths:
        DataBlockWire::writeHundredths(stream, fieldMember<Point3F>(block, field, index),
                                       field.bits);
        break;
    case Wire::Per32Ms:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field, index) / 32), field.bits);
        break;
    case Wire::Color:
        stream->writeColorF(fieldMember<ColorF>(block, field, index));
        break;
    case Wire::BoolByte:
        stream->writeBoolByte(fieldMember<bool>(block, field, index));
        break;
    case Wire::Byte:
        stream->write(fieldMember<U8>(block, field, index));
        break;
    case Wire::Direction:
        stream->writeDirection(fieldMember<Point3F>(block, field, index), field.bits);
        break;
    case Wire::IntInRange: {
        const S32 low = S32(field.rangeMin);
        const S32 high = S32(field.rangeMax);
        const S32 value = fieldMember<S32>(block, field, index);
        stream->writeIntInRange(value < low ? low : value > high ? high : value, low, high);
        break;
    }
    case Wire::FloatInRange:
        stream->writeFloatInRange(fieldMember<F32>(block, field, index), field.bits, field.rangeMin,
                                  field.rangeMax);
        break;
    case Wire::UnitOfRange:
        stream->writeUnitFloat(fieldMember<F32>(block, field, index) / field.scale, field.bits);
        break;
    case Wire::UnitRgb:
        DataBlockWire::writeUnitRgb(stream, fieldMember<ColorF>(block, field, index), field.bits);
        break;
    case Wire::ClampedBits:
        stream->writeUnsigned(clampedToBits(fieldMember<S32>(block, field, index), field.bits),
                              field.bits);
        break;
    case Wire::IdentityOrTransform:
        if (!stream->writeBool(isIdentity(fieldMember<Matrix44F>(block, field, index)))) {
            stream->writeTransformQuat(fieldMember<Matrix44F>(block, field, index));
        }
        break;
    case Wire::Shifted32Ms:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field, index) >> 5), field.bits);
        break;
    case Wire::UnitScaled:
        stream->writeUnitFloat(fieldMember<F32>(block, field, index) * field.scale, field.bits);
        break;
    case Wire::SignedUnitScaled:
        stream->writeSignedUnitFloat(fieldMember<F32>(block, field, index) * field.scale,
                                     field.bits);
        break;
    case Wire::UnitRgba:
        DataBlockWire::writeUnitRgba(stream, fieldMember<ColorF>(block, field, index), field.bits);
        break;
    case Wire::NonzeroFlag:
        pass.state.flagSet[field.step] =
            stream->writeBool(fieldMember<S32>(block, field, index) != 0);
        break;
    case Wire::Transform:
        stream->writeTransformQuat(fieldMember<Matrix44F>(block, field, index));
        break;
    case Wire::ColorBytes:
        stream->writeColorI(fieldMember<ColorF>(block, field, index).toColorI());
        break;
    case Wire::TextOrNone: {
        const StringTableEntry text = fieldMember<StringTableEntry>(block, field, index);
        stream->writeSizedString(text ? text : "");
        break;
    }
    case Wire::IdList: {
        const std::vector<SimObjectId>& ids = fieldMember<std::vector<SimObjectId>>(block, field);
        stream->write(S32(ids.size()));
        for (SimObjectId id : ids) {
            stream->write(S32(id));
        }
        break;
    }
    case Wire::KeyCount:
    case Wire::LastKey:
        pass.state.keys = keysInUse(field, block);
        stream->writeUnsigned(field.wire == Wire::KeyCount ? pass.state.keys : pass.state.keys - 1,
                              field.bits);
        break;
    case Wire::TextList: {
        const U32 named = leadingNames(field, block);
        stream->writeUnsigned(named, field.bits);
        for (U32 i = 0; i < named; ++i) {
            stream->writeSizedString(fieldMember<StringTableEntry>(block, field, i));
        }
        break;
    }
    case Wire::AnyChanged:
        pass.state.flagSet[field.step] =
            stream->writeBool(anyBehindChanged(pass.list, field, block, pass.standard));
        break;
    case Wire::WholeAboveLow:
        stream->writeUnsigned(U32(S32(fieldMember<F32>(block, field, index)) - S32(field.rangeMin)),
                              field.bits);
        break;
    case Wire::BitsAboveLow:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field, index) - S32(field.rangeMin)),
                              field.bits);
        break;
    case Wire::BitsInTable:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field, index)), field.bits);
        break;
    case Wire::SequenceIndex:
        if (stream->writeBool(fieldMember<S32>(block, field, index) != -1)) {
            stream->writeSignMagnitude(fieldMember<S32>(block, field, index), field.bits);
        }
        break;
    case Wire::Records:
        for (U32 i = 0; i < field.count; ++i) {
            const void* record = recordAt(field, block, i);
            if (stream->writeBool(recordNamed(*field.record, record))) {
                packDataBlockFields(*field.record, record, stream);
            }
        }
        break;
    }
}

StringTableEntry readFieldText(BitStream* stream, bool caseSensitive) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, caseSensitive);
}

// Reads a reference into id: 0 when none was sent, or the id held for a field that keeps it.
// Whether one was sent.
bool readFieldReference(const DataBlockField& field, SimObjectId& id, BitStream* stream) {
    if (!stream->readBool()) {
        id = field.keepsIdWhenAbsent ? id : 0;
        return false;
    }
    id = DataBlockWire::readId(stream);
    return true;
}

// A count outside 0 to rangeMax is a broken stream: the list is left empty.
void readIdList(const DataBlockField& field, std::vector<SimObjectId>& ids, BitStream* stream) {
    S32 count = 0;
    stream->read(&count);
    ids.clear();
    if (count < 0 || F32(count) > field.rangeMax) {
        Con::logError("unpackDataBlockFields: bad id count %d", count);
        return;
    }
    for (S32 i = 0; i < count; ++i) {
        S32 id = 0;
        stream->read(&id);
        ids.push_back(SimObjectId(id));
    }
}

// More keys than the array holds is a broken stream: as many as it holds are read.
U32 readKeyCount(const DataBlockField& field, BitStream* stream) {
    const U32 keys = stream->readUnsigned(field.bits) + (field.wire == Wire::LastKey ? 1 : 0);
    if (keys > field.count) {
        Con::logError("unpackDataBlockFields: bad key count %u", keys);
        return field.count;
    }
    return keys;
}

// Names past the slots are read and dropped; the slots past the names hold none.
void readTextList(const DataBlockField& field, void* block, BitStream* stream) {
    const U32 named = stream->readUnsigned(field.bits);
    for (U32 i = 0; i < named; ++i) {
        const StringTableEntry text = readFieldText(stream, true);
        if (i < field.count) {
            fieldMember<StringTableEntry>(block, field, i) = text;
        }
    }
    for (U32 i = named; i < field.count; ++i) {
        fieldMember<StringTableEntry>(block, field, i) = nullptr;
    }
}

void unpackValue(const DataBlockField& field, void* block, BitStream* stream, U32 index,
                 ListPass& pass) {
    switch (field.wire) {
    case Wire::None:
        break;
    case Wire::Bool:
        fieldMember<bool>(block, field, index) = stream->readBool();
        break;
    case Wire::S32:
        stream->read(&fieldMember<S32>(block, field, index));
        break;
    case Wire::U32:
        stream->read(&fieldMember<U32>(block, field, index));
        break;
    case Wire::F32:
        stream->read(&fieldMember<F32>(block, field, index));
        break;
    case Wire::Point:
        stream->readPoint3F(&fieldMember<Point3F>(block, field, index));
        break;
    case Wire::Bits:
        fieldMember<S32>(block, field, index) = S32(stream->readUnsigned(field.bits));
        break;
    case Wire::UnitFloat:
        fieldMember<F32>(block, field, index) = stream->readUnitFloat(field.bits);
        break;
    case Wire::Reference:
    case Wire::BlockReference:
    case Wire::ReceivedReference:
    case Wire::HeldReference:
        pass.state.flagSet[field.step] = readFieldReference(
            field, fieldMember<SimObjectId>(block, field.receivedIdOffset, index), stream);
        break;
    case Wire::PackedPoint:
        stream->readPackedPoint(fieldMember<Point3F>(block, field, index), field.precision);
        break;
    case Wire::Text:
        fieldMember<StringTableEntry>(block, field, index) = readFieldText(stream, true);
        break;
    case Wire::TextAnyCase:
        fieldMember<StringTableEntry>(block, field, index) = readFieldText(stream, false);
        break;
    case Wire::Scaled:
        fieldMember<F32>(block, field, index) =
            F32(stream->readUnsigned(field.bits)) * field.readScale;
        break;
    case Wire::Hundredths:
        DataBlockWire::readHundredths(stream, fieldMember<Point3F>(block, field, index),
                                      field.bits);
        break;
    case Wire::Per32Ms:
        fieldMember<S32>(block, field, index) = S32(stream->readUnsigned(field.bits)) * 32;
        break;
    case Wire::Color:
        stream->readColorF(&fieldMember<ColorF>(block, field, index));
        break;
    case Wire::BoolByte: {
        bool value = false;
        stream->readBoolByte(&value);
        fieldMember<bool>(block, field, index) = value;
        break;
    }
    case Wire::Byte:
        stream->read(&fieldMember<U8>(block, field, index));
        break;
    case Wire::Direction:
        stream->readDirection(fieldMember<Point3F>(block, field, index), field.bits);
        break;
    case Wire::IntInRange:
        fieldMember<S32>(block, field, index) =
            stream->readIntInRange(S32(field.rangeMin), S32(field.rangeMax));
        break;
    case Wire::FloatInRange:
        fieldMember<F32>(block, field, index) =
            stream->readFloatInRange(field.bits, field.rangeMin, field.rangeMax);
        break;
    case Wire::UnitOfRange:
        fieldMember<F32>(block, field, index) = stream->readUnitFloat(field.bits) * field.scale;
        break;
    case Wire::UnitRgb:
        DataBlockWire::readUnitRgb(stream, fieldMember<ColorF>(block, field, index), field.bits);
        break;
    case Wire::ClampedBits:
        fieldMember<S32>(block, field, index) = S32(stream->readUnsigned(field.bits));
        break;
    case Wire::ClearedReference:
        fieldMember<SimObject*>(block, field, index) = nullptr;
        pass.state.flagSet[field.step] = readFieldReference(
            field, fieldMember<SimObjectId>(block, field.receivedIdOffset, index), stream);
        break;
    case Wire::IdentityOrTransform:
        fieldMember<Matrix44F>(block, field, index) = Matrix44F();
        if (!stream->readBool()) {
            stream->readTransformQuat(fieldMember<Matrix44F>(block, field, index));
        }
        break;
    case Wire::Shifted32Ms:
        fieldMember<S32>(block, field, index) = S32(stream->readUnsigned(field.bits)) * 32;
        break;
    case Wire::UnitScaled:
        fieldMember<F32>(block, field, index) = stream->readUnitFloat(field.bits) * field.readScale;
        break;
    case Wire::SignedUnitScaled:
        fieldMember<F32>(block, field, index) =
            stream->readSignedUnitFloat(field.bits) * field.readScale;
        break;
    case Wire::UnitRgba:
        DataBlockWire::readUnitRgba(stream, fieldMember<ColorF>(block, field, index), field.bits);
        break;
    case Wire::NonzeroFlag:
        pass.state.flagSet[field.step] = stream->readBool();
        if (!pass.state.flagSet[field.step]) {
            fieldMember<S32>(block, field, index) = 0;
        }
        break;
    case Wire::Transform:
        stream->readTransformQuat(fieldMember<Matrix44F>(block, field, index));
        break;
    case Wire::ColorBytes: {
        ColorI bytes;
        if (stream->readColorI(&bytes)) {
            fieldMember<ColorF>(block, field, index) = bytes.toColorF();
        }
        break;
    }
    case Wire::TextOrNone: {
        char text[Stream::SizedStringBufferSize];
        text[0] = '\0';
        stream->readSizedString(text);
        fieldMember<StringTableEntry>(block, field, index) =
            text[0] ? internString(text, true) : nullptr;
        break;
    }
    case Wire::IdList:
        readIdList(field, fieldMember<std::vector<SimObjectId>>(block, field), stream);
        break;
    case Wire::KeyCount:
    case Wire::LastKey:
        pass.state.keys = readKeyCount(field, stream);
        break;
    case Wire::TextList:
        readTextList(field, block, stream);
        break;
    case Wire::AnyChanged:
        pass.state.flagSet[field.step] = stream->readBool();
        if (!pass.state.flagSet[field.step]) {
            takeDefaultsBehind(pass.list, field, block, pass.standard);
        }
        break;
    case Wire::WholeAboveLow:
        fieldMember<F32>(block, field, index) =
            F32(S32(stream->readUnsigned(field.bits)) + S32(field.rangeMin));
        break;
    case Wire::BitsAboveLow:
        fieldMember<S32>(block, field, index) =
            S32(stream->readUnsigned(field.bits)) + S32(field.rangeMin);
        break;
    case Wire::BitsInTable: {
        const S32 value = S32(stream->readUnsigned(field.bits));
        fieldMember<S32>(block, field, index) = F32(value) < field.rangeMax ? value : 0;
        break;
    }
    case Wire::SequenceIndex:
        fieldMember<S32>(block, field, index) =
            stream->readBool() ? stream->readSignMagnitude(field.bits) : -1;
        break;
    case Wire::Records:
        for (U32 i = 0; i < field.count; ++i) {
            void* record = recordAt(field, block, i);
            field.record->reset(record);
            if (stream->readBool()) {
                unpackDataBlockFields(*field.record, record, stream);
            }
        }
        break;
    }
}

U32 elementsSent(const DataBlockField& field, const WireState& state) {
    if (field.perKey) {
        return state.keys;
    }
    return field.everyElement || isReference(field) ? field.count : 1;
}

void packField(const DataBlockField& field, const void* block, BitStream* stream, ListPass& pass) {
    if (field.onlyWhenChanged) {
        AssertFatal(pass.standard, "a field sent when changed without the class's default");
        if (!stream->writeBool(differsFromDefault(field, block, pass.standard))) {
            return;
        }
    }
    for (U32 i = 0, count = elementsSent(field, pass.state); i < count; ++i) {
        packValue(field, block, stream, i, pass);
    }
}

void unpackField(const DataBlockField& field, void* block, BitStream* stream, ListPass& pass) {
    if (field.onlyWhenChanged) {
        AssertFatal(pass.standard, "a field sent when changed without the class's default");
        takeDefault(field, block, pass.standard);
        if (!stream->readBool()) {
            return;
        }
    }
    for (U32 i = 0, count = elementsSent(field, pass.state); i < count; ++i) {
        unpackValue(field, block, stream, i, pass);
    }
}

bool sentKeyByKey(const DataBlockField* field) {
    return field && field->perKey && field->keyByKey;
}

// Walks the steps of the list in order: each open field goes to onField, and a run of
// consecutive fields sent key by key goes to onValue a key at a time, element by element.
template <class FieldVisit, class ValueVisit>
void walkSteps(const DataBlockFieldList& list, const void* block, const WireState& state,
               FieldVisit onField, ValueVisit onValue) {
    for (U32 step = 1, last = lastStep(list); step <= last; ++step) {
        const DataBlockField* field = fieldAtStep(list, step);
        AssertFatal(field, "a datablock's wire steps have a gap");
        if (!sentKeyByKey(field)) {
            if (fieldGateOpen(list, block, state, *field)) {
                onField(*field);
            }
            continue;
        }
        U32 runEnd = step;
        while (runEnd < last && sentKeyByKey(fieldAtStep(list, runEnd + 1))) {
            ++runEnd;
        }
        for (U32 key = 0; key < state.keys; ++key) {
            for (U32 inRun = step; inRun <= runEnd; ++inRun) {
                const DataBlockField& each = *fieldAtStep(list, inRun);
                if (fieldGateOpen(list, block, state, each)) {
                    onValue(each, key);
                }
            }
        }
        step = runEnd;
    }
}

} // namespace

void packDataBlockFields(const DataBlockFieldList& list, const void* block, BitStream* stream) {
    WireState state;
    ListPass pass = {list, list.defaults ? list.defaults() : nullptr, state};
    walkSteps(
        list, block, state,
        [&](const DataBlockField& field) { packField(field, block, stream, pass); },
        [&](const DataBlockField& field, U32 key) { packValue(field, block, stream, key, pass); });
}

void unpackDataBlockFields(const DataBlockFieldList& list, void* block, BitStream* stream) {
    WireState state;
    ListPass pass = {list, list.defaults ? list.defaults() : nullptr, state};
    walkSteps(
        list, block, state,
        [&](const DataBlockField& field) { unpackField(field, block, stream, pass); },
        [&](const DataBlockField& field, U32 key) {
            unpackValue(field, block, stream, key, pass);
        });
}
