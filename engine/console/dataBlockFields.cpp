// Packing and unpacking a datablock's members from its field list.
#include "console/dataBlockFields.h"

#include "console/consoleTypes.h"
#include "console/dataBlockPtrType.h"
#include "console/dataBlockReferenceList.h"
#include "console/dataBlockWire.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "core/vector.h"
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

template <class T> const T& fieldMember(const void* block, const DataBlockField& field) {
    return fieldMember<T>(block, field.offset);
}

template <class T> T& fieldMember(void* block, const DataBlockField& field) {
    return fieldMember<T>(block, field.offset);
}

// The field sent at step; null when none is.
const DataBlockField* fieldAtStep(const DataBlockFieldList& list, U32 step) {
    for (U32 i = 0; i < list.count; ++i) {
        if (list.fields[i].step == step) {
            return &list.fields[i];
        }
    }
    return nullptr;
}

U32 lastStep(const DataBlockFieldList& list) {
    U32 last = 0;
    for (U32 i = 0; i < list.count; ++i) {
        last = list.fields[i].step > last ? list.fields[i].step : last;
    }
    return last;
}

bool fieldGateOpen(const DataBlockFieldList& list, const void* block, const DataBlockField& field) {
    if (field.gate == 0) {
        return true;
    }
    const DataBlockField* gate = fieldAtStep(list, field.gate);
    AssertFatal(gate && gate->wire == Wire::Bool, "a datablock field's gate is no Bool");
    return fieldMember<bool>(block, *gate) != field.gateWhenClear;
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

void packValue(const DataBlockField& field, const void* block, BitStream* stream) {
    switch (field.wire) {
    case Wire::None:
        break;
    case Wire::Bool:
        stream->writeBool(fieldMember<bool>(block, field));
        break;
    case Wire::S32:
        stream->write(fieldMember<S32>(block, field));
        break;
    case Wire::U32:
        stream->write(fieldMember<U32>(block, field));
        break;
    case Wire::F32:
        stream->write(fieldMember<F32>(block, field));
        break;
    case Wire::Point:
        stream->writePoint3F(fieldMember<Point3F>(block, field));
        break;
    case Wire::Bits:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field)), field.bits);
        break;
    case Wire::UnitFloat:
        stream->writeUnitFloat(fieldMember<F32>(block, field), field.bits);
        break;
    case Wire::Reference:
    case Wire::ClearedReference:
        for (U32 i = 0; i < field.count; ++i) {
            DataBlockWire::writeReference(
                stream, fieldMember<const SimObject*>(block, field.offset, i),
                fieldMember<SimObjectId>(block, field.receivedIdOffset, i));
        }
        break;
    case Wire::PackedPoint:
        stream->writePackedPoint(fieldMember<Point3F>(block, field), field.precision);
        break;
    case Wire::Text:
    case Wire::TextAnyCase:
        stream->writeSizedString(fieldMember<StringTableEntry>(block, field));
        break;
    case Wire::Scaled:
        stream->writeUnsigned(
            DataBlockWire::truncated(fieldMember<F32>(block, field) * field.scale), field.bits);
        break;
    case Wire::Hundredths:
        DataBlockWire::writeHundredths(stream, fieldMember<Point3F>(block, field), field.bits);
        break;
    case Wire::Per32Ms:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field) / 32), field.bits);
        break;
    case Wire::Color:
        stream->writeColorF(fieldMember<ColorF>(block, field));
        break;
    case Wire::BoolByte:
        stream->writeBoolByte(fieldMember<bool>(block, field));
        break;
    case Wire::Byte:
        stream->write(fieldMember<U8>(block, field));
        break;
    case Wire::Direction:
        stream->writeDirection(fieldMember<Point3F>(block, field), field.bits);
        break;
    case Wire::IntInRange: {
        const S32 low = S32(field.rangeMin);
        const S32 high = S32(field.rangeMax);
        const S32 value = fieldMember<S32>(block, field);
        stream->writeIntInRange(value < low ? low : value > high ? high : value, low, high);
        break;
    }
    case Wire::FloatInRange:
        stream->writeFloatInRange(fieldMember<F32>(block, field), field.bits, field.rangeMin,
                                  field.rangeMax);
        break;
    case Wire::UnitOfRange:
        stream->writeUnitFloat(fieldMember<F32>(block, field) / field.scale, field.bits);
        break;
    case Wire::UnitRgb:
        DataBlockWire::writeUnitRgb(stream, fieldMember<ColorF>(block, field), field.bits);
        break;
    case Wire::ClampedBits:
        stream->writeUnsigned(clampedToBits(fieldMember<S32>(block, field), field.bits),
                              field.bits);
        break;
    case Wire::IdentityOrTransform:
        if (!stream->writeBool(isIdentity(fieldMember<Matrix44F>(block, field)))) {
            stream->writeTransformQuat(fieldMember<Matrix44F>(block, field));
        }
        break;
    case Wire::Shifted32Ms:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field) >> 5), field.bits);
        break;
    case Wire::UnitScaled:
        stream->writeUnitFloat(fieldMember<F32>(block, field) * field.scale, field.bits);
        break;
    case Wire::SignedUnitScaled:
        stream->writeSignedUnitFloat(fieldMember<F32>(block, field) * field.scale, field.bits);
        break;
    case Wire::BlockReference:
    case Wire::ResolvedReference:
        DataBlockWire::writeReference(stream, fieldMember<const SimObject*>(block, field), 0);
        break;
    case Wire::FlagWord: // by packField, which knows the list
    case Wire::PointVector:
    case Wire::MatchingFloats:
        break;
    case Wire::BoolWord:
        stream->write(U32(fieldMember<bool>(block, field) ? 1 : 0));
        break;
    case Wire::CheckedBits:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field)), field.bits);
        break;
    case Wire::SetReferences: {
        U32 set = 0;
        for (U32 i = 0; i < field.count; ++i) {
            set += fieldMember<const SimObject*>(block, field.offset, i) ? 1 : 0;
        }
        stream->writeUnsigned(set, field.bits);
        for (U32 i = 0; i < field.count; ++i) {
            if (const SimObject* object = fieldMember<const SimObject*>(block, field.offset, i)) {
                DataBlockWire::writeReference(stream, object->getId());
            }
        }
        break;
    }
    case Wire::FloatArray: {
        const auto& values = fieldMember<Vector<F32>>(block, field);
        stream->write(U32(values.size()));
        for (U32 i = 0; i < values.size(); ++i) {
            if (!stream->write(values[i])) {
                Con::logError("vec write error (%s) on elem %d", field.label, S32(i));
                break;
            }
        }
        break;
    }
    case Wire::PointArray: {
        const auto& points = fieldMember<Vector<Point3F>>(block, field);
        stream->write(U32(points.size()));
        for (U32 i = 0; i < points.size(); ++i) {
            stream->writePoint3F(points[i]);
        }
        break;
    }
    case Wire::IdWords: {
        const auto& ids = fieldMember<std::vector<SimObjectId>>(block, field);
        stream->write(U32(ids.size()));
        for (SimObjectId id : ids) {
            stream->write(U32(id));
        }
        break;
    }
    case Wire::ReferenceList: {
        const auto& list = fieldMember<DataBlockReferenceList>(block, field);
        const U32 count = std::min(list.sentCount(), (1u << field.bits) - 1u);
        stream->writeUnsigned(count, field.bits);
        for (U32 i = 0; i < count; ++i) {
            DataBlockWire::writeReference(stream, list.sentId(i));
        }
        break;
    }
    }
}

StringTableEntry readFieldText(BitStream* stream, bool caseSensitive) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, caseSensitive);
}

SimObjectId readFieldReference(const DataBlockField& field, SimObjectId held, BitStream* stream) {
    if (!field.keepsIdWhenAbsent) {
        return DataBlockWire::readReference(stream);
    }
    return stream->readBool() ? DataBlockWire::readId(stream) : held;
}

// The datablock of id when it is of the class the field's type points at; null otherwise.
SimObject* datablockOfField(const DataBlockField& field, SimObjectId id) {
    SimObject* object = id != 0 ? Sim::lookupObjectById(id) : nullptr;
    auto* type = dynamic_cast<DataBlockPtrType*>(ConsoleBaseType::byTypeId(*field.type));
    AssertFatal(type, "a resolved reference's field is no datablock pointer");
    if (!object || !object->getClassRep()->isClassOrSubclassOf(type->dataBlockClass())) {
        return nullptr;
    }
    return object;
}

void unpackValue(const DataBlockField& field, void* block, BitStream* stream) {
    switch (field.wire) {
    case Wire::None:
        break;
    case Wire::Bool:
        fieldMember<bool>(block, field) = stream->readBool();
        break;
    case Wire::S32:
        stream->read(&fieldMember<S32>(block, field));
        break;
    case Wire::U32:
        stream->read(&fieldMember<U32>(block, field));
        break;
    case Wire::F32:
        stream->read(&fieldMember<F32>(block, field));
        break;
    case Wire::Point:
        stream->readPoint3F(&fieldMember<Point3F>(block, field));
        break;
    case Wire::Bits:
        fieldMember<S32>(block, field) = S32(stream->readUnsigned(field.bits));
        break;
    case Wire::UnitFloat:
        fieldMember<F32>(block, field) = stream->readUnitFloat(field.bits);
        break;
    case Wire::Reference:
        for (U32 i = 0; i < field.count; ++i) {
            SimObjectId& id = fieldMember<SimObjectId>(block, field.receivedIdOffset, i);
            id = readFieldReference(field, id, stream);
        }
        break;
    case Wire::PackedPoint:
        stream->readPackedPoint(fieldMember<Point3F>(block, field), field.precision);
        break;
    case Wire::Text:
        fieldMember<StringTableEntry>(block, field) = readFieldText(stream, true);
        break;
    case Wire::TextAnyCase:
        fieldMember<StringTableEntry>(block, field) = readFieldText(stream, false);
        break;
    case Wire::Scaled:
        fieldMember<F32>(block, field) = F32(stream->readUnsigned(field.bits)) * field.readScale;
        break;
    case Wire::Hundredths:
        DataBlockWire::readHundredths(stream, fieldMember<Point3F>(block, field), field.bits);
        break;
    case Wire::Per32Ms:
        fieldMember<S32>(block, field) = S32(stream->readUnsigned(field.bits)) * 32;
        break;
    case Wire::Color:
        stream->readColorF(&fieldMember<ColorF>(block, field));
        break;
    case Wire::BoolByte: {
        bool value = false;
        stream->readBoolByte(&value);
        fieldMember<bool>(block, field) = value;
        break;
    }
    case Wire::Byte:
        stream->read(&fieldMember<U8>(block, field));
        break;
    case Wire::Direction:
        stream->readDirection(fieldMember<Point3F>(block, field), field.bits);
        break;
    case Wire::IntInRange:
        fieldMember<S32>(block, field) =
            stream->readIntInRange(S32(field.rangeMin), S32(field.rangeMax));
        break;
    case Wire::FloatInRange:
        fieldMember<F32>(block, field) =
            stream->readFloatInRange(field.bits, field.rangeMin, field.rangeMax);
        break;
    case Wire::UnitOfRange:
        fieldMember<F32>(block, field) = stream->readUnitFloat(field.bits) * field.scale;
        break;
    case Wire::UnitRgb:
        DataBlockWire::readUnitRgb(stream, fieldMember<ColorF>(block, field), field.bits);
        break;
    case Wire::ClampedBits:
        fieldMember<S32>(block, field) = S32(stream->readUnsigned(field.bits));
        break;
    case Wire::ClearedReference:
        for (U32 i = 0; i < field.count; ++i) {
            fieldMember<SimObject*>(block, field.offset, i) = nullptr;
            SimObjectId& id = fieldMember<SimObjectId>(block, field.receivedIdOffset, i);
            id = readFieldReference(field, id, stream);
        }
        break;
    case Wire::IdentityOrTransform:
        fieldMember<Matrix44F>(block, field) = Matrix44F();
        if (!stream->readBool()) {
            stream->readTransformQuat(fieldMember<Matrix44F>(block, field));
        }
        break;
    case Wire::Shifted32Ms:
        fieldMember<S32>(block, field) = S32(stream->readUnsigned(field.bits)) * 32;
        break;
    case Wire::UnitScaled:
        fieldMember<F32>(block, field) = stream->readUnitFloat(field.bits) * field.readScale;
        break;
    case Wire::SignedUnitScaled:
        fieldMember<F32>(block, field) = stream->readSignedUnitFloat(field.bits) * field.readScale;
        break;
    case Wire::BlockReference:
        fieldMember<SimObject*>(block, field) = nullptr;
        fieldMember<SimObjectId>(block, field.receivedIdOffset) =
            DataBlockWire::readReference(stream);
        break;
    case Wire::ResolvedReference:
        fieldMember<SimObject*>(block, field) =
            datablockOfField(field, DataBlockWire::readReference(stream));
        break;
    case Wire::FlagWord: // by unpackField, which knows the list
    case Wire::PointVector:
    case Wire::MatchingFloats:
        break;
    case Wire::BoolWord: {
        U32 word = fieldMember<bool>(block, field) ? 1 : 0;
        stream->read(&word);
        fieldMember<bool>(block, field) = word != 0;
        break;
    }
    case Wire::ReferenceList: {
        const U32 count = stream->readUnsigned(field.bits);
        std::vector<SimObjectId> ids;
        for (U32 i = 0; i < count && !stream->hasError(); ++i) {
            ids.push_back(DataBlockWire::readReference(stream));
        }
        fieldMember<DataBlockReferenceList>(block, field).receive(ids);
        break;
    }
    case Wire::SetReferences: {
        const U32 sent = stream->readUnsigned(field.bits);
        for (U32 i = 0; i < field.count; ++i) {
            fieldMember<SimObject*>(block, field.offset, i) = nullptr;
            fieldMember<SimObjectId>(block, field.receivedIdOffset, i) = 0;
        }
        for (U32 i = 0; i < sent; ++i) {
            const SimObjectId id = DataBlockWire::readReference(stream);
            if (i < field.count) {
                fieldMember<SimObjectId>(block, field.receivedIdOffset, i) = id;
            }
        }
        break;
    }
    case Wire::FloatArray: {
        auto& values = fieldMember<Vector<F32>>(block, field);
        values.clear();
        U32 count = 0;
        stream->read(&count);
        for (U32 i = 0; i < count; ++i) {
            F32 value = 0.0f;
            if (!stream->read(&value)) {
                Con::logError("math vec read error (%s) on elem %d", field.label, S32(i));
                break;
            }
            values.pushBack(value);
        }
        break;
    }
    case Wire::PointArray: {
        auto& points = fieldMember<Vector<Point3F>>(block, field);
        points.clear();
        U32 count = 0;
        stream->read(&count);
        for (U32 i = 0; i < count && !stream->hasError(); ++i) {
            Point3F point(0.0f, 0.0f, 0.0f);
            stream->readPoint3F(&point);
            points.pushBack(point);
        }
        break;
    }
    case Wire::IdWords: {
        auto& ids = fieldMember<std::vector<SimObjectId>>(block, field);
        ids.clear();
        U32 count = 0;
        stream->read(&count);
        for (U32 i = 0; i < count && !stream->hasError(); ++i) {
            U32 id = 0;
            if (stream->read(&id)) {
                ids.push_back(SimObjectId(id));
            }
        }
        break;
    }
    case Wire::CheckedBits: {
        const U32 value = stream->readUnsigned(field.bits);
        if (F32(value) <= field.rangeMax) {
            fieldMember<S32>(block, field) = S32(value);
            break;
        }
        if (field.refused) {
            field.refused(block, value);
        }
        fieldMember<S32>(block, field) = S32(field.rangeMin);
        break;
    }
    }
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

U32 lowestBit(U32 mask) {
    U32 shift = 0;
    while (shift < 31 && !(mask & (1u << shift))) {
        ++shift;
    }
    return shift;
}

bool isBoolField(const DataBlockField& field) {
    return field.type && *field.type == TypeBool;
}

U32 flagWordOf(const DataBlockFieldList& list, const void* block, const DataBlockField& word) {
    U32 flags = fieldMember<U32>(block, word) & word.flagMask;
    for (U32 i = 0; i < list.count; ++i) {
        const DataBlockField& part = list.fields[i];
        if (part.wordStep != word.step) {
            continue;
        }
        if (isBoolField(part)) {
            flags |= fieldMember<bool>(block, part) ? part.flagMask : 0u;
        } else {
            flags |=
                (U32(fieldMember<S32>(block, part)) << lowestBit(part.flagMask)) & part.flagMask;
        }
    }
    return flags;
}

// A word the stream does not hold leaves the member and its fields as they are.
void readFlagWord(const DataBlockFieldList& list, void* block, const DataBlockField& word,
                  BitStream* stream) {
    U32 flags = 0;
    if (!stream->read(&flags)) {
        return;
    }
    fieldMember<U32>(block, word) = flags;
    for (U32 i = 0; i < list.count; ++i) {
        const DataBlockField& part = list.fields[i];
        if (part.wordStep != word.step) {
            continue;
        }
        if (isBoolField(part)) {
            fieldMember<bool>(block, part) = (flags & part.flagMask) != 0;
        } else {
            fieldMember<S32>(block, part) =
                S32((flags & part.flagMask) >> lowestBit(part.flagMask));
        }
    }
}

// The points of the PointVector a MatchingFloats pairs with.
template <class Block>
auto& pointsMatched(const DataBlockFieldList& list, Block* block, const DataBlockField& floats) {
    const DataBlockField* points = fieldAtStep(list, floats.lengthStep);
    AssertFatal(points && points->wire == Wire::PointVector, "matching floats without points");
    return fieldMember<std::vector<Point3F>>(block, *points);
}

void writePoints(const std::vector<Point3F>& points, BitStream* stream) {
    stream->write(U32(points.size()));
    for (const Point3F& point : points) {
        stream->writePoint3F(point);
    }
}

void writeMatchingFloats(const DataBlockFieldList& list, const void* block,
                         const DataBlockField& field, BitStream* stream) {
    const auto& values = fieldMember<std::vector<F32>>(block, field);
    const bool matches = values.size() == pointsMatched(list, block, field).size();
    stream->write(U32(matches ? values.size() : 0));
    if (matches) {
        for (F32 value : values) {
            stream->write(value);
        }
    }
}

// A count the rest of the stream cannot hold, bytesEach bytes to an entry, is refused.
bool countFits(const DataBlockField& field, const void* block, BitStream* stream, U32 count,
               U32 bytesEach) {
    const S32 left = stream->bytesLeft();
    if (left >= 0 && count <= U32(left) / bytesEach) {
        return true;
    }
    if (field.refused) {
        field.refused(block, count);
    }
    return false;
}

// The floats paired with the points go with the points they had.
bool readPoints(const DataBlockFieldList& list, const DataBlockField& field, void* block,
                BitStream* stream) {
    auto& points = fieldMember<std::vector<Point3F>>(block, field);
    points.clear();
    for (U32 i = 0; i < list.count; ++i) {
        const DataBlockField& floats = list.fields[i];
        if (floats.wire == Wire::MatchingFloats && floats.lengthStep == field.step) {
            fieldMember<std::vector<F32>>(block, floats).clear();
        }
    }
    U32 count = 0;
    stream->read(&count);
    if (!countFits(field, block, stream, count, sizeof(F32) * 3)) {
        return false;
    }
    points.resize(count);
    for (Point3F& point : points) {
        stream->readPoint3F(&point);
    }
    return true;
}

bool readMatchingFloats(const DataBlockFieldList& list, void* block, const DataBlockField& field,
                        BitStream* stream) {
    auto& values = fieldMember<std::vector<F32>>(block, field);
    values.clear();
    U32 count = 0;
    stream->read(&count);
    if (!countFits(field, block, stream, count, sizeof(F32))) {
        return false;
    }
    std::vector<F32> received(count, 0.0f);
    for (F32& value : received) {
        stream->read(&value);
    }
    if (count == pointsMatched(list, block, field).size()) {
        values.swap(received);
    }
    return true;
}

void packField(const DataBlockFieldList& list, const DataBlockField& field, const void* block,
               const void* standard, BitStream* stream) {
    switch (field.wire) {
    case Wire::FlagWord:
        stream->write(flagWordOf(list, block, field));
        return;
    case Wire::PointVector:
        writePoints(fieldMember<std::vector<Point3F>>(block, field), stream);
        return;
    case Wire::MatchingFloats:
        writeMatchingFloats(list, block, field, stream);
        return;
    default:
        break;
    }
    if (field.onlyWhenChanged) {
        AssertFatal(standard, "a field sent when changed without the class's default");
        if (!stream->writeBool(differsFromDefault(field, block, standard))) {
            return;
        }
    }
    packValue(field, block, stream);
}

// False when the field refuses what it read and the rest is not to be read.
bool unpackField(const DataBlockFieldList& list, const DataBlockField& field, void* block,
                 const void* standard, BitStream* stream) {
    switch (field.wire) {
    case Wire::FlagWord:
        readFlagWord(list, block, field, stream);
        return true;
    case Wire::PointVector:
        return readPoints(list, field, block, stream);
    case Wire::MatchingFloats:
        return readMatchingFloats(list, block, field, stream);
    default:
        break;
    }
    if (field.onlyWhenChanged) {
        AssertFatal(standard, "a field sent when changed without the class's default");
        takeDefault(field, block, standard);
        if (!stream->readBool()) {
            return true;
        }
    }
    unpackValue(field, block, stream);
    return true;
}

} // namespace

void packDataBlockFields(const DataBlockFieldList& list, const void* block, BitStream* stream) {
    const void* standard = list.defaults ? list.defaults() : nullptr;
    for (U32 step = 1, last = lastStep(list); step <= last; ++step) {
        const DataBlockField* field = fieldAtStep(list, step);
        AssertFatal(field, "a datablock's wire steps have a gap");
        if (fieldGateOpen(list, block, *field)) {
            packField(list, *field, block, standard, stream);
        }
    }
}

bool unpackDataBlockFields(const DataBlockFieldList& list, void* block, BitStream* stream) {
    const void* standard = list.defaults ? list.defaults() : nullptr;
    for (U32 step = 1, last = lastStep(list); step <= last; ++step) {
        const DataBlockField* field = fieldAtStep(list, step);
        AssertFatal(field, "a datablock's wire steps have a gap");
        if (fieldGateOpen(list, block, *field) &&
            !unpackField(list, *field, block, standard, stream)) {
            return false;
        }
    }
    return true;
}

U32 dataBlockFlagWord(const DataBlockFieldList& list, const void* block, U8 wordStep) {
    const DataBlockField* word = fieldAtStep(list, wordStep);
    AssertFatal(word && word->wire == Wire::FlagWord, "no flag word at that step");
    return flagWordOf(list, block, *word);
}
