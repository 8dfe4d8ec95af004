// Packing and unpacking a datablock's members from its field list: the walk over the steps,
// the gates and defaults, and the forms of single values. The reference forms and the lists
// live in dataBlockFieldReferences.cpp and dataBlockFieldLists.cpp.
#include "console/dataBlockFields.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFieldPass.h"
#include "console/dataBlockWire.h"
#include "console/simObject.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "math/mColor.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/platformAssert.h"

#include <algorithm>

namespace DataBlockFieldPass {

// Goes through the whole list instead of stopping at the first match, so that the assert can catch
// a second field with the same step. Gives null when no field has the step, which the callers
// assert on. Step 0 marks a field that is not sent and many fields may share it, so it is no step
// to look up: the walk starts at 1 and the gate test returns before searching for 0.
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

// The text is interned because the member keeps the pointer after this buffer is gone. Wire::Text
// asks for the case to count, Wire::TextAnyCase for it not to.
StringTableEntry readFieldText(BitStream* stream, bool caseSensitive) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    return internString(text, caseSensitive);
}

namespace {

// Steps need not follow the order of the list, so every field is looked at: steps 3, 0 and 1 give
// 3. A list that sends nothing gives 0, and the walk from step 1 then does not run.
U32 lastStep(const DataBlockFieldList& list) {
    U32 last = 0;
    for (U32 i = 0; i < list.count; ++i) {
        last = list.fields[i].step > last ? list.fields[i].step : last;
    }
    return last;
}

// A Bool gate opens when set, a Bits gate when not 0, a NonzeroFlag, AnyChanged or reference
// gate by the flag that travelled.
bool fieldGateOpen(const DataBlockFieldList& list, const void* block, const WireState& state,
                   const DataBlockField& field) {
    if (field.gate == 0) {
        return true;
    }
    const DataBlockField* gate = fieldAtStep(list, field.gate);
    // When unpacking, the gate's value exists only once its own step has been read, so a gate at
    // the same or a later step would be judged on what the block held before.
    AssertFatal(gate && gate->step < field.step, "a datablock field's gate is not before it");
    bool set = false;
    switch (gate->wire) {
    case Wire::Bool:
        // Bool and Bits gates are judged on the member itself. The walk has already visited the
        // gate, so when unpacking this is the value just read.
        set = fieldMember<bool>(block, *gate);
        break;
    case Wire::Bits:
        set = fieldMember<S32>(block, *gate) != 0;
        break;
    case Wire::NonzeroFlag:
    case Wire::AnyChanged:
        // The member cannot answer here: a NonzeroFlag read as set leaves its S32 alone until a
        // later field fills it, so the member may still be 0 while the flag is set.
        set = state.flagSet[gate->step];
        break;
    default:
        AssertFatal(isElementReference(*gate), "a datablock field's gate is no flag");
        set = state.flagSet[gate->step];
    }
    // Inverts the answer for a field sent behind a clear flag: a set flag with gateWhenClear
    // closes the gate, a clear one opens it.
    return set != field.gateWhenClear;
}

// Relies on a default Matrix44F being the identity, as reading an IdentityOrTransform does too.
// The 16 elements are compared exactly, so a matrix a rounding error away from the identity
// travels as a full transform.
bool isIdentity(const Matrix44F& transform) {
    const Matrix44F identity;
    return std::equal(transform.m, transform.m + 16, identity.m);
}

// Exact comparison, with no tolerance: the smallest change in one coordinate makes the points
// differ, and the value is then sent.
bool pointsDiffer(const Point3F& a, const Point3F& b) {
    return a.x != b.x || a.y != b.y || a.z != b.z;
}

// With 8 bits, 300 becomes 255 and -5 becomes 0. The sign is tested before the cast to U32, since
// -5 cast first would be a huge number and end up as 255. bitCount has to stay below 32 for the
// shift to be defined.
U32 clampedToBits(S32 value, U32 bitCount) {
    const U32 largest = (1u << bitCount) - 1u;
    return value < 0 ? 0u : U32(value) > largest ? largest : U32(value);
}

// The keys in use of an array of times: up to the first of 1 or more.
U32 keysInUse(const DataBlockField& field, const void* block) {
    // Times of 0, 0.5, 1 and 1 give 3: the key that reaches 1 is counted, those after it are not.
    // If no time reaches 1, the whole array is in use.
    for (U32 i = 0; i < field.count; ++i) {
        if (fieldMember<F32>(block, field, i) >= 1.0f) {
            return i + 1;
        }
    }
    return field.count;
}

// More keys than the array holds is a broken stream: as many as it holds are read.
U32 readKeyCount(const DataBlockField& field, BitStream* stream) {
    // LastKey carries an index, so a 2 read there means 3 keys, while a 2 read for KeyCount means
    // 2.
    const U32 keys = stream->readUnsigned(field.bits) + (field.wire == Wire::LastKey ? 1 : 0);
    // The perKey fields index their arrays up to this number. The limit is the count of the times
    // array, so the arrays of those fields need at least as many elements.
    if (keys > field.count) {
        Con::logError("unpackDataBlockFields: bad key count %u", keys);
        return field.count;
    }
    return keys;
}

// A field sent only when changed holds a point or a float, by its form.
bool holdsPoint(const DataBlockField& field) {
    return field.wire == Wire::Point || field.wire == Wire::PackedPoint ||
           field.wire == Wire::Hundredths;
}

// The member's type is chosen by the wire form alone: whatever is not a point form is read as an
// F32. A field of another type must therefore not be marked onlyWhenChanged or placed behind an
// AnyChanged gate.
bool differsFromDefault(const DataBlockField& field, const void* block, const void* standard) {
    if (holdsPoint(field)) {
        return pointsDiffer(fieldMember<Point3F>(block, field),
                            fieldMember<Point3F>(standard, field));
    }
    return fieldMember<F32>(block, field) != fieldMember<F32>(standard, field);
}

// Picks the member's type as differsFromDefault does, through holdsPoint. The two have to agree,
// or a field would be compared as one type and restored as another.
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
        // Only fields that name this gate directly count. A field behind one of those fields has a
        // different gate step and does not set the flag.
        if (list.fields[i].gate == gate.step &&
            differsFromDefault(list.fields[i], block, standard)) {
            return true;
        }
    }
    return false;
}

// The reading side of anyBehindChanged: it covers the same fields, so a clear flag restores each
// value whose difference the sender had tested. The result matches the sender's block only if both
// sides build the same default block.
void takeDefaultsBehind(const DataBlockFieldList& list, const DataBlockField& gate, void* block,
                        const void* standard) {
    AssertFatal(standard, "a field sent when changed without the class's default");
    for (U32 i = 0; i < list.count; ++i) {
        if (list.fields[i].gate == gate.step) {
            takeDefault(list.fields[i], block, standard);
        }
    }
}

// The position of the lowest set bit, by which a field's value is shifted into its word: 0x30
// gives 4. The search ends at 31, so an empty mask gives 31 and no shift reaches the width of the
// word.
U32 lowestBit(U32 mask) {
    U32 shift = 0;
    while (shift < 31 && !(mask & (1u << shift))) {
        ++shift;
    }
    return shift;
}

// The type is held as a pointer because the id is filled in when the type registers, so it is read
// at each use. A wire-only member has no type and is handled as an S32 in a flag word.
bool isBoolField(const DataBlockField& field) {
    return field.type && *field.type == TypeBool;
}

U32 flagWordOf(const DataBlockFieldList& list, const void* block, const DataBlockField& word) {
    // Only the word's own bits are taken from its member. Reading stores the whole word there, so
    // without the mask old copies of the fields' bits would be combined with their present values.
    U32 flags = fieldMember<U32>(block, word) & word.flagMask;
    for (U32 i = 0; i < list.count; ++i) {
        const DataBlockField& part = list.fields[i];
        // A field in no word has wordStep 0, which matches no sent word, as sent steps start at 1.
        if (part.wordStep != word.step) {
            continue;
        }
        if (isBoolField(part)) {
            flags |= fieldMember<bool>(block, part) ? part.flagMask : 0u;
        } else {
            // With a mask of 0x30 a value of 2 is shifted by 4 to 0x20. The mask after the shift
            // keeps a value that is too large out of its neighbours' bits: 5 becomes 0x50 and
            // leaves only 0x10.
            flags |=
                (U32(fieldMember<S32>(block, part)) << lowestBit(part.flagMask)) & part.flagMask;
        }
    }
    return flags;
}

// A word the stream does not hold leaves the member and its fields as they are.
void readFlagWord(const DataBlockFieldList& list, void* block, const DataBlockField& word,
                  BitStream* stream) {
    // The word is read into a local first, so that a failed read returns before the member or any
    // of the fields is touched.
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
            // Undoes the shift of flagWordOf: 0x20 under a mask of 0x30 gives 2 again. The shift
            // is done unsigned, so no sign is carried down; a -1 packed under that mask reads back
            // as 3.
            fieldMember<S32>(block, part) =
                S32((flags & part.flagMask) >> lowestBit(part.flagMask));
        }
    }
}

// A value above rangeMax is refused, and the member takes rangeMin.
void readCheckedBits(const DataBlockField& field, void* block, U32 index, BitStream* stream) {
    const U32 value = stream->readUnsigned(field.bits);
    // The limit is stored as an F32, hence the comparison as floats. With 4 bits and a rangeMax of
    // 9, a 9 is stored and a 12 is refused.
    if (F32(value) <= field.rangeMax) {
        fieldMember<S32>(block, field, index) = S32(value);
        return;
    }
    // Runs before the member is changed, so the callback still sees the block's earlier value. A
    // refusal here does not end the unpacking: the fields after it are read as usual.
    if (field.refused) {
        field.refused(block, value);
    }
    fieldMember<S32>(block, field, index) = S32(field.rangeMin);
}

// A null string goes as an empty one, so the reader cannot tell the two apart; TextOrNone reads
// both back as null.
void writeTextOrEmpty(BitStream* stream, const char* text) {
    stream->writeSizedString(text ? text : "");
}

// A name cut short, or read from a stream that failed before it, leaves the block's as it was.
void readObjectName(const DataBlockField& field, void* block, BitStream* stream) {
    char text[Stream::SizedStringBufferSize];
    stream->readSizedString(text);
    // The error is tested first because text starts out unset, and its first character means
    // something only after a read that worked.
    if (!stream->hasError() && text[0]) {
        // The block read into is not const; asObject only gives it as const.
        const_cast<SimObject*>(field.asObject(block))->setObjectName(text);
    }
}

// Writes one element in the field's form. unpackValue has to read the same bits in the same order,
// so a form added or changed here needs the matching case there. What later steps depend on, the
// flags and the number of keys, is left in pass.state.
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
    // The two forms are the same on the wire: CheckedBits applies its limit only when it is read.
    case Wire::CheckedBits:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field, index)), field.bits);
        break;
    case Wire::UnitFloat:
        stream->writeUnitFloat(fieldMember<F32>(block, field, index), field.bits);
        break;
    case Wire::Reference:
    case Wire::BlockReference:
    case Wire::ReceivedReference:
    case Wire::HeldReference:
    case Wire::ResolvedReference:
    case Wire::SetReferences:
    case Wire::ReferenceList:
        packReference(field, block, stream, index, pass);
        break;
    case Wire::PackedPoint:
        stream->writePackedPoint(fieldMember<Point3F>(block, field, index), field.precision);
        break;
    case Wire::Text:
    case Wire::TextAnyCase:
        stream->writeSizedString(fieldMember<StringTableEntry>(block, field, index));
        break;
    case Wire::Scaled:
        // The product is cut, not rounded. With a scale of 10 and a readScale of 0.1, 1.25 goes as
        // 12 and comes back as about 1.2.
        stream->writeUnsigned(
            DataBlockWire::truncated(fieldMember<F32>(block, field, index) * field.scale),
            field.bits);
        break;
    case Wire::Hundredths:
        DataBlockWire::writeHundredths(stream, fieldMember<Point3F>(block, field, index),
                                       field.bits);
        break;
    case Wire::Per32Ms:
        // Whole units of 32 ms only: 100 goes as 3 and comes back as 96.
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
        // Clamped here so that the value lies within the range whose span sets the number of bits:
        // with 0 to 100, a 150 goes as 100. The reader has to use the same two limits, or it would
        // take a different number of bits.
        stream->writeIntInRange(value < low ? low : value > high ? high : value, low, high);
        break;
    }
    case Wire::FloatInRange:
        stream->writeFloatInRange(fieldMember<F32>(block, field, index), field.bits, field.rangeMin,
                                  field.rangeMax);
        break;
    case Wire::UnitOfRange:
        // The value goes as a fraction of scale, which must not be 0: with a scale of 50, 12.5
        // goes as 0.25 and is multiplied by 50 again on reading.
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
        // The flag doubles as the condition: an identity costs one bit and nothing follows it.
        if (!stream->writeBool(isIdentity(fieldMember<Matrix44F>(block, field, index)))) {
            stream->writeTransformQuat(fieldMember<Matrix44F>(block, field, index));
        }
        break;
    case Wire::Shifted32Ms:
        // Agrees with Per32Ms for values of 0 or more but not below: -20 divided by 32 is 0, while
        // -20 shifted down by 5 is -1.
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
        // Only whether the number is 0 travels here. The flag is kept for the fields gated on this
        // step, and the number itself needs a field of its own behind it.
        pass.state.flagSet[field.step] =
            stream->writeBool(fieldMember<S32>(block, field, index) != 0);
        break;
    case Wire::Transform:
        stream->writeTransformQuat(fieldMember<Matrix44F>(block, field, index));
        break;
    case Wire::ColorBytes:
        stream->writeColorI(fieldMember<ColorF>(block, field, index).toColorI());
        break;
    case Wire::TextOrNone:
        writeTextOrEmpty(stream, fieldMember<StringTableEntry>(block, field, index));
        break;
    case Wire::IdList:
    case Wire::TextList:
    case Wire::Records:
    case Wire::PointVector:
    case Wire::MatchingFloats:
    case Wire::FloatArray:
    case Wire::PointArray:
        packList(field, block, stream, pass);
        break;
    case Wire::KeyCount:
    case Wire::LastKey:
        // Kept in the state because the perKey fields at later steps send this many elements, so
        // the count has to come before them in the stream.
        pass.state.keys = keysInUse(field, block);
        stream->writeUnsigned(field.wire == Wire::KeyCount ? pass.state.keys : pass.state.keys - 1,
                              field.bits);
        break;
    case Wire::AnyChanged:
        pass.state.flagSet[field.step] =
            stream->writeBool(anyBehindChanged(pass.list, field, block, pass.standard));
        break;
    case Wire::WholeAboveLow:
        // The fraction is dropped before the subtraction: 12.7 above a low of 10 goes as 2 and
        // comes back as 12. The value may not lie below rangeMin, as a negative difference would
        // wrap when made unsigned.
        stream->writeUnsigned(U32(S32(fieldMember<F32>(block, field, index)) - S32(field.rangeMin)),
                              field.bits);
        break;
    case Wire::BitsAboveLow:
        stream->writeUnsigned(U32(fieldMember<S32>(block, field, index) - S32(field.rangeMin)),
                              field.bits);
        break;
    case Wire::SequenceIndex:
        // The usual marker for no sequence, -1, takes a single clear bit; any other value follows
        // a set one.
        if (stream->writeBool(fieldMember<S32>(block, field, index) != -1)) {
            stream->writeSignMagnitude(fieldMember<S32>(block, field, index), field.bits);
        }
        break;
    case Wire::FlagWord:
        stream->write(flagWordOf(pass.list, block, field));
        break;
    case Wire::BoolWord:
        stream->write(U32(fieldMember<bool>(block, field, index) ? 1 : 0));
        break;
    case Wire::ObjectName:
        writeTextOrEmpty(stream, field.asObject(block)->getObjectName());
        break;
    }
}

// False when the value refused what it read and the rest is not to be read.
bool unpackValue(const DataBlockField& field, void* block, BitStream* stream, U32 index,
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
    case Wire::CheckedBits:
        readCheckedBits(field, block, index, stream);
        break;
    case Wire::UnitFloat:
        fieldMember<F32>(block, field, index) = stream->readUnitFloat(field.bits);
        break;
    case Wire::Reference:
    case Wire::BlockReference:
    case Wire::ReceivedReference:
    case Wire::HeldReference:
    case Wire::ResolvedReference:
    case Wire::SetReferences:
    case Wire::ReferenceList:
        unpackReference(field, block, stream, index, pass);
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
        // Starts as false, so a read that stores nothing leaves the member false and not at its
        // earlier value.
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
    case Wire::IdentityOrTransform:
        // Set to the identity before the flag is read, so a set flag needs no more work and a
        // clear one has the transform read over it.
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
        // A field gated on this flag will not be read when it is clear, so the 0 is stored here.
        // When it is set, the member waits for that field.
        if (!pass.state.flagSet[field.step]) {
            fieldMember<S32>(block, field, index) = 0;
        }
        break;
    case Wire::Transform:
        stream->readTransformQuat(fieldMember<Matrix44F>(block, field, index));
        break;
    case Wire::ColorBytes: {
        ColorI bytes;
        // The member is changed only when the colour was read; otherwise it keeps the colour it
        // had.
        if (stream->readColorI(&bytes)) {
            fieldMember<ColorF>(block, field, index) = bytes.toColorF();
        }
        break;
    }
    case Wire::TextOrNone: {
        char text[Stream::SizedStringBufferSize];
        // Makes the buffer an empty string beforehand, so a read that stores nothing gives null
        // and not leftover characters.
        text[0] = '\0';
        stream->readSizedString(text);
        fieldMember<StringTableEntry>(block, field, index) =
            text[0] ? internString(text, true) : nullptr;
        break;
    }
    case Wire::IdList:
    case Wire::TextList:
    case Wire::Records:
    case Wire::PointVector:
    case Wire::MatchingFloats:
    case Wire::FloatArray:
    case Wire::PointArray:
        // The one case that can give false. The answer passes up through unpackField and walkSteps
        // and becomes the result of unpackDataBlockFields.
        return unpackList(field, block, stream, pass);
    case Wire::KeyCount:
    case Wire::LastKey:
        // The count is not stored in the block; it serves only the perKey fields read later in
        // this pass.
        pass.state.keys = readKeyCount(field, stream);
        break;
    case Wire::AnyChanged:
        pass.state.flagSet[field.step] = stream->readBool();
        if (!pass.state.flagSet[field.step]) {
            takeDefaultsBehind(pass.list, field, block, pass.standard);
        }
        break;
    case Wire::WholeAboveLow:
        // The number is made signed before the low is added, so a negative low works: a 4 read
        // with a low of -10 gives -6.
        fieldMember<F32>(block, field, index) =
            F32(S32(stream->readUnsigned(field.bits)) + S32(field.rangeMin));
        break;
    case Wire::BitsAboveLow:
        fieldMember<S32>(block, field, index) =
            S32(stream->readUnsigned(field.bits)) + S32(field.rangeMin);
        break;
    case Wire::SequenceIndex:
        fieldMember<S32>(block, field, index) =
            stream->readBool() ? stream->readSignMagnitude(field.bits) : -1;
        break;
    case Wire::FlagWord:
        readFlagWord(pass.list, block, field, stream);
        break;
    case Wire::BoolWord: {
        // Starts from the member, so a read that stores nothing leaves the bool as it was.
        U32 word = fieldMember<bool>(block, field, index) ? 1 : 0;
        stream->read(&word);
        fieldMember<bool>(block, field, index) = word != 0;
        break;
    }
    case Wire::ObjectName:
        readObjectName(field, block, stream);
        break;
    }
    return true;
}

// How many times packField and unpackField handle a value. perKey is tested first and overrides
// the array's own size. A form that goes through a whole array itself, such as KeyCount, needs
// just the one call that the final 1 gives.
U32 elementsSent(const DataBlockField& field, const WireState& state) {
    if (field.perKey) {
        return state.keys;
    }
    return field.everyElement || isElementReference(field) ? field.count : 1;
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

bool unpackField(const DataBlockField& field, void* block, BitStream* stream, ListPass& pass) {
    if (field.onlyWhenChanged) {
        AssertFatal(pass.standard, "a field sent when changed without the class's default");
        // The default is stored before the flag is read: a clear flag then leaves it in place, and
        // a set one has the sent value read over it.
        takeDefault(field, block, pass.standard);
        if (!stream->readBool()) {
            return true;
        }
    }
    for (U32 i = 0, count = elementsSent(field, pass.state); i < count; ++i) {
        if (!unpackValue(field, block, stream, i, pass)) {
            return false;
        }
    }
    return true;
}

// Accepts null, because the walk asks about the step after the current one without checking it
// first.
bool sentKeyByKey(const DataBlockField* field) {
    return field && field->perKey && field->keyByKey;
}

// Walks the steps of the list in order: each open field goes to onField, and a run of
// consecutive fields sent key by key goes to onValue a key at a time, element by element.
// The walk stops, false, where a visit is false.
template <class FieldVisit, class ValueVisit>
bool walkSteps(const DataBlockFieldList& list, const void* block, const WireState& state,
               FieldVisit onField, ValueVisit onValue) {
    for (U32 step = 1, last = lastStep(list); step <= last; ++step) {
        const DataBlockField* field = fieldAtStep(list, step);
        AssertFatal(field, "a datablock's wire steps have a gap");
        if (!sentKeyByKey(field)) {
            // Each gate is tested just before its field's visit and not in advance, since while
            // unpacking an earlier visit may have set the member or flag it depends on.
            if (fieldGateOpen(list, block, state, *field) && !onField(*field)) {
                return false;
            }
            continue;
        }
        U32 runEnd = step;
        // Finds how far the run reaches. If steps 5 and 6 are such fields and 2 keys are in use,
        // the order is 5 key 0, 6 key 0, 5 key 1, 6 key 1. Without keyByKey it would be both keys
        // of 5, then both of 6.
        while (runEnd < last && sentKeyByKey(fieldAtStep(list, runEnd + 1))) {
            ++runEnd;
        }
        // The number of keys comes from a KeyCount or LastKey at an earlier step. These elements
        // go straight to the value functions, past packField and unpackField, so onlyWhenChanged
        // has no effect within a run.
        for (U32 key = 0; key < state.keys; ++key) {
            for (U32 inRun = step; inRun <= runEnd; ++inRun) {
                const DataBlockField& each = *fieldAtStep(list, inRun);
                if (fieldGateOpen(list, block, state, each) && !onValue(each, key)) {
                    return false;
                }
            }
        }
        // The loop's own increment then moves to the first step after the run, so no field of the
        // run is visited twice.
        step = runEnd;
    }
    return true;
}

} // namespace

} // namespace DataBlockFieldPass

using DataBlockFieldPass::ListPass;
using DataBlockFieldPass::WireState;

void packDataBlockFields(const DataBlockFieldList& list, const void* block, BitStream* stream) {
    // Each call starts with a new state, so no flags or keys carry over between blocks. The
    // visitors set them through pass while the walk reads them from state, so both have to reach
    // the same object.
    WireState state;
    ListPass pass = {list, list.defaults ? list.defaults() : nullptr, state};
    DataBlockFieldPass::walkSteps(
        list, block, state,
        [&](const DataBlockField& field) {
            DataBlockFieldPass::packField(field, block, stream, pass);
            // Packing has nothing to refuse, so the walk goes on to the last step.
            return true;
        },
        [&](const DataBlockField& field, U32 key) {
            DataBlockFieldPass::packValue(field, block, stream, key, pass);
            return true;
        });
}

// The walk looks at gates in the same block that the visitors are filling, which is how a flag
// just read decides what is read next. On false nothing is undone: the fields read before the
// refusal keep their new values.
bool unpackDataBlockFields(const DataBlockFieldList& list, void* block, BitStream* stream) {
    WireState state;
    ListPass pass = {list, list.defaults ? list.defaults() : nullptr, state};
    return DataBlockFieldPass::walkSteps(
        list, block, state,
        [&](const DataBlockField& field) {
            return DataBlockFieldPass::unpackField(field, block, stream, pass);
        },
        [&](const DataBlockField& field, U32 key) {
            return DataBlockFieldPass::unpackValue(field, block, stream, key, pass);
        });
}

// Needs no stream and looks at no gates: the word is put together from the block's present values,
// so it follows changes made to the fields since the block was read.
U32 dataBlockFlagWord(const DataBlockFieldList& list, const void* block, U8 wordStep) {
    const DataBlockField* word = DataBlockFieldPass::fieldAtStep(list, wordStep);
    AssertFatal(word && word->wire == DataBlockField::Wire::FlagWord, "no flag word at that step");
    return DataBlockFieldPass::flagWordOf(list, block, *word);
}
