// Packing and unpacking a datablock's members from its field list.
#include "console/dataBlockFields.h"

#include "console/dataBlockWire.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/platformAssert.h"

namespace {

typedef DataBlockField::Wire Wire;

// Element index of the member at offset; datablock pointers are stored as SimObject*.
template <class T> const T& member(const void* block, U32 offset, U32 index = 0) {
    return reinterpret_cast<const T*>(static_cast<const U8*>(block) + offset)[index];
}

template <class T> T& member(void* block, U32 offset, U32 index = 0) {
    return reinterpret_cast<T*>(static_cast<U8*>(block) + offset)[index];
}

template <class T> const T& member(const void* block, const DataBlockField& field) {
    return member<T>(block, field.offset);
}

template <class T> T& member(void* block, const DataBlockField& field) {
    return member<T>(block, field.offset);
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

bool gateOpen(const DataBlockFieldList& list, const void* block, const DataBlockField& field) {
    if (field.gate == 0) {
        return true;
    }
    const DataBlockField* gate = fieldAtStep(list, field.gate);
    AssertFatal(gate && gate->wire == Wire::Bool, "a datablock field's gate is no Bool");
    return member<bool>(block, *gate);
}

bool differs(const Point3F& a, const Point3F& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

void packField(const DataBlockField& field, const void* block, const void* standard,
               BitStream* stream) {
    switch (field.wire) {
    case Wire::None:
        break;
    case Wire::Bool:
        stream->writeBool(member<bool>(block, field));
        break;
    case Wire::S32:
        stream->write(member<S32>(block, field));
        break;
    case Wire::U32:
        stream->write(member<U32>(block, field));
        break;
    case Wire::F32:
        stream->write(member<F32>(block, field));
        break;
    case Wire::Point:
        stream->writePoint3F(member<Point3F>(block, field));
        break;
    case Wire::Bits:
        stream->writeUnsigned(U32(member<S32>(block, field)), field.bits);
        break;
    case Wire::UnitFloat:
        stream->writeUnitFloat(member<F32>(block, field), field.bits);
        break;
    case Wire::Reference:
        for (U32 i = 0; i < field.count; ++i) {
            DataBlockWire::writeReference(stream, member<const SimObject*>(block, field.offset, i),
                                          member<SimObjectId>(block, field.receivedIdOffset, i));
        }
        break;
    case Wire::ChangedF32:
        AssertFatal(standard, "a changed float without the class's default");
        if (stream->writeBool(member<F32>(block, field) != member<F32>(standard, field))) {
            stream->write(member<F32>(block, field));
        }
        break;
    case Wire::ChangedPoint:
        if (stream->writeBool(
                differs(member<Point3F>(block, field), member<Point3F>(standard, field)))) {
            stream->writePackedPoint(member<Point3F>(block, field), field.precision);
        }
        break;
    case Wire::Text:
    case Wire::TextAnyCase:
        stream->writeSizedString(member<StringTableEntry>(block, field));
        break;
    case Wire::Scaled:
        stream->writeUnsigned(DataBlockWire::truncated(member<F32>(block, field) * field.scale),
                              field.bits);
        break;
    case Wire::ChangedHundredths:
        AssertFatal(standard, "a changed point without the class's default");
        if (stream->writeBool(
                differs(member<Point3F>(block, field), member<Point3F>(standard, field)))) {
            DataBlockWire::writeHundredths(stream, member<Point3F>(block, field), field.bits);
        }
        break;
    case Wire::Per32Ms:
        stream->writeUnsigned(U32(member<S32>(block, field) / 32), field.bits);
        break;
    case Wire::Color:
        stream->writeColorF(member<ColorF>(block, field));
        break;
    }
}

StringTableEntry readText(BitStream* stream, bool caseSensitive) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, caseSensitive);
}

SimObjectId readReference(const DataBlockField& field, SimObjectId held, BitStream* stream) {
    if (!field.keepsIdWhenAbsent) {
        return DataBlockWire::readReference(stream);
    }
    return stream->readBool() ? DataBlockWire::readId(stream) : held;
}

void unpackField(const DataBlockField& field, void* block, const void* standard,
                 BitStream* stream) {
    switch (field.wire) {
    case Wire::None:
        break;
    case Wire::Bool:
        member<bool>(block, field) = stream->readBool();
        break;
    case Wire::S32:
        stream->read(&member<S32>(block, field));
        break;
    case Wire::U32:
        stream->read(&member<U32>(block, field));
        break;
    case Wire::F32:
        stream->read(&member<F32>(block, field));
        break;
    case Wire::Point:
        stream->readPoint3F(&member<Point3F>(block, field));
        break;
    case Wire::Bits:
        member<S32>(block, field) = S32(stream->readUnsigned(field.bits));
        break;
    case Wire::UnitFloat:
        member<F32>(block, field) = stream->readUnitFloat(field.bits);
        break;
    case Wire::Reference:
        for (U32 i = 0; i < field.count; ++i) {
            SimObjectId& id = member<SimObjectId>(block, field.receivedIdOffset, i);
            id = readReference(field, id, stream);
        }
        break;
    case Wire::ChangedF32:
        member<F32>(block, field) = member<F32>(standard, field);
        if (stream->readBool()) {
            stream->read(&member<F32>(block, field));
        }
        break;
    case Wire::ChangedPoint:
        member<Point3F>(block, field) = member<Point3F>(standard, field);
        if (stream->readBool()) {
            stream->readPackedPoint(member<Point3F>(block, field), field.precision);
        }
        break;
    case Wire::Text:
        member<StringTableEntry>(block, field) = readText(stream, true);
        break;
    case Wire::TextAnyCase:
        member<StringTableEntry>(block, field) = readText(stream, false);
        break;
    case Wire::Scaled:
        member<F32>(block, field) = F32(stream->readUnsigned(field.bits)) * field.readScale;
        break;
    case Wire::ChangedHundredths:
        member<Point3F>(block, field) = member<Point3F>(standard, field);
        if (stream->readBool()) {
            DataBlockWire::readHundredths(stream, member<Point3F>(block, field), field.bits);
        }
        break;
    case Wire::Per32Ms:
        member<S32>(block, field) = S32(stream->readUnsigned(field.bits)) * 32;
        break;
    case Wire::Color:
        stream->readColorF(&member<ColorF>(block, field));
        break;
    }
}

} // namespace

void packDataBlockFields(const DataBlockFieldList& list, const void* block, BitStream* stream) {
    const void* standard = list.defaults ? list.defaults() : nullptr;
    for (U32 step = 1, last = lastStep(list); step <= last; ++step) {
        const DataBlockField* field = fieldAtStep(list, step);
        AssertFatal(field, "a datablock's wire steps have a gap");
        if (gateOpen(list, block, *field)) {
            packField(*field, block, standard, stream);
        }
    }
}

void unpackDataBlockFields(const DataBlockFieldList& list, void* block, BitStream* stream) {
    const void* standard = list.defaults ? list.defaults() : nullptr;
    for (U32 step = 1, last = lastStep(list); step <= last; ++step) {
        const DataBlockField* field = fieldAtStep(list, step);
        AssertFatal(field, "a datablock's wire steps have a gap");
        if (gateOpen(list, block, *field)) {
            unpackField(*field, block, standard, stream);
        }
    }
}
