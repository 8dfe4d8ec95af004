// A datablock's fields declared once, each with its script name, its member and the form it
// travels in to clients. Registration takes the fields and groups in the order of the list;
// the stream takes the sent fields in the order of their wire steps, which may differ, since
// scripts and peers each rely on an order of their own.
#pragma once

#include "platform/types.h"

class BitStream;
class TypeValidator;
struct DataBlockFieldList;
struct EnumTable;

struct DataBlockField {
    enum class Kind : U8 { Field, BeginGroup, EndGroup, WireOnly };
    // How a value travels.
    enum class Wire : U8 {
        None,         // registered for scripts only
        Bool,         // one bit
        S32,          // 32 bits
        U32,          // 32 bits
        F32,          // 32 bits
        Point,        // three F32
        PackedPoint,  // a packed point at precision
        Text,         // a sized string, interned with its case when read
        TextAnyCase,  // a sized string, interned without regard to case when read
        Color,        // four bytes: red, green, blue and alpha
        Bits,         // an S32 in the low `bits` bits, read back unsigned
        UnitFloat,    // a unit float in `bits` bits
        Scaled,       // an F32 times scale, truncated into `bits` bits; read back times readScale
        Hundredths,   // a point in hundredths of `bits` bits (DataBlockWire)
        Per32Ms,      // an S32 of milliseconds in units of 32 ms, in `bits` bits
        Reference,    // a datablock reference (DataBlockWire); the id received is kept apart
        BoolByte,     // a bool in a whole byte, 0 or 1
        Byte,         // a U8 or S8 member in 8 bits
        Direction,    // a unit vector (Point3F) in `bits`
        IntInRange,   // an S32 clamped into the range, in the fewest bits holding its span
        FloatInRange, // an F32 clamped into the range, in `bits`
        UnitRgb,      // red, green and blue as unit floats in `bits` (DataBlockWire)
        UnitOfRange,  // an F32 within 0 to `scale`, a unit float of that range in `bits` bits
        ClampedBits,  // an S32 clamped to 0 .. 2^bits - 1, in `bits` bits
        ClearedReference,    // a Reference whose block is cleared when read, for the id received
                             // to be looked up again
        IdentityOrTransform, // a Matrix44F: a flag set for the identity, otherwise after it the
                             // transform as a quaternion and position
        Shifted32Ms,      // an S32 of milliseconds shifted down by 5 (not divided, as Per32Ms is),
                          // in `bits` bits; read back times 32
        UnitScaled,       // an F32 times scale as a unit float in `bits` bits; read back times
                          // readScale
        SignedUnitScaled, // an F32 times scale as a signed unit float in `bits` bits; read back
                          // times readScale
        // Forms of the engine/game datablocks' keys, lists, lights and references.
        BlockReference,    // a Reference sending the block's id only, never the id received
        ReceivedReference, // a Reference sending the id received first, then the block's
        HeldReference,     // a Reference sending the id received while the bool at heldOffset
                           // is set, the block's only otherwise
        UnitRgba,          // red, green, blue and alpha as unit floats in `bits` (DataBlockWire)
        NonzeroFlag,       // one bit, whether the S32 is not 0; read clear, it is 0
        Transform,         // a Matrix44F as a quaternion and position
        ColorBytes,        // the four bytes of Color, read back through ColorI::toColorF, which
                           // differs from Color's division in the last bit
        TextOrNone,        // a sized string; none goes as empty, and empty reads back as none
        IdList,            // a std::vector<SimObjectId>: an S32 count, then each id as an S32;
                           // a count outside 0 to rangeMax reads as an empty list
        KeyCount,          // the keys in use of an F32 array of times (up to the first of 1 or
                           // more) as a count in `bits`; the perKey fields after it send that many
        LastKey,           // the same as the index of the last key in use
        TextList,          // the leading names of a StringTableEntry array: their count in
                           // `bits`, then each; the slots past them read back as none
        AnyChanged,        // one bit, whether any field behind it differs from the class's
                           // default; read clear, they take the default
        WholeAboveLow,     // an F32's whole part less rangeMin, in `bits`
        BitsAboveLow,      // an S32 less rangeMin, in `bits`
        BitsInTable,       // an S32 in `bits`; read back, a value not below rangeMax is 0
        SequenceIndex,     // an S32 that is -1 for none: a flag, then its sign and magnitude in
                           // `bits`
        Records,           // each of `count` records, `record`'s size apart: a flag, set when the
                           // record's text at its first step is not empty, then the record by
                           // that list; read, each record is reset first
    };

    Kind kind;
    const char* name; // the script name, or the group's; null for a wire-only member
    const S32* type;  // the console type id, set when the type registers
    U32 offset;       // of the member in its datablock class
    U32 count;        // elements of an array member
    Wire wire;
    U8 step;              // the place in the stream, from 1; 0 when not sent
    U8 gate;              // the step of the Bool that lets the value travel; 0 when it always does
    bool gateWhenClear;   // the value travels when that Bool is clear instead
    U8 bits;              // of the forms sent in a given number of bits
    F32 precision;        // of ChangedPoint
    F32 scale;            // of Scaled, on writing; UnitOfRange's range
    F32 readScale;        // of Scaled, on reading
    U32 receivedIdOffset; // of a Reference's SimObjectId member
    bool keepsIdWhenAbsent; // a Reference read as absent leaves the id received before
    bool onlyWhenChanged;   // a flag goes first; the value follows when it differs from the
                            // class's default, and reads back as the default otherwise
    TypeValidator* validator;
    const EnumTable* enumTable; // of a TypeEnum field
    const char* docs;           // a group's
    F32 rangeMin;               // of IntInRange and FloatInRange
    F32 rangeMax;
    bool everyElement; // each of `count` elements travels (a Reference's always do), else the first
    bool perKey;       // the keys in use of the KeyCount or LastKey before it travel
    bool keyByKey;     // with perKey: consecutive such fields travel a key at a time
    U32 heldOffset;    // of HeldReference's bool
    const DataBlockFieldList* record; // of Records

    // The field sent at step, in the given form.
    DataBlockField sent(Wire form, U8 atStep) const {
        DataBlockField field = *this;
        field.wire = form;
        field.step = atStep;
        return field;
    }
    // Sent only when the Bool at gateStep is set.
    DataBlockField behind(U8 gateStep) const {
        DataBlockField field = *this;
        field.gate = gateStep;
        return field;
    }
    // Sent only when the Bool at gateStep is clear.
    DataBlockField behindClear(U8 gateStep) const {
        DataBlockField field = behind(gateStep);
        field.gateWhenClear = true;
        return field;
    }
    DataBlockField inRange(F32 low, F32 high) const {
        DataBlockField field = *this;
        field.rangeMin = low;
        field.rangeMax = high;
        return field;
    }
    DataBlockField inBits(U8 bitCount) const {
        DataBlockField field = *this;
        field.bits = bitCount;
        return field;
    }
    DataBlockField atPrecision(F32 value) const {
        DataBlockField field = *this;
        field.precision = value;
        return field;
    }
    DataBlockField scaledBy(F32 writeScale, F32 scaleOnReading) const {
        DataBlockField field = *this;
        field.scale = writeScale;
        field.readScale = scaleOnReading;
        return field;
    }
    // A Reference read into a datablock that exists drops the block it named.
    DataBlockField clearingBlockWhenRead() const {
        DataBlockField field = *this;
        field.wire = Wire::ClearedReference;
        return field;
    }
    // Sent behind a flag, only when it differs from the class's default (an F32 or Point3F).
    DataBlockField whenChanged() const {
        DataBlockField field = *this;
        field.onlyWhenChanged = true;
        return field;
    }
    DataBlockField keepingIdWhenAbsent() const {
        DataBlockField field = *this;
        field.keepsIdWhenAbsent = true;
        return field;
    }
    DataBlockField enumeratedBy(const EnumTable* table) const {
        DataBlockField field = *this;
        field.enumTable = table;
        return field;
    }
    DataBlockField validatedBy(TypeValidator* fieldValidator) const {
        DataBlockField field = *this;
        field.validator = fieldValidator;
        return field;
    }
    DataBlockField elements(U32 elementCount) const {
        DataBlockField field = *this;
        field.count = elementCount;
        return field;
    }
    DataBlockField eachElement() const {
        DataBlockField field = *this;
        field.everyElement = true;
        return field;
    }
    // Sends as many elements as the keys in use; with byKey, a key's elements of consecutive
    // such fields go together.
    DataBlockField forKeys(bool byKey) const {
        DataBlockField field = *this;
        field.perKey = true;
        field.keyByKey = byKey;
        return field;
    }
    // A HeldReference whose bool lives at flagOffset.
    DataBlockField heldWhile(U32 flagOffset) const {
        DataBlockField field = *this;
        field.wire = Wire::HeldReference;
        field.heldOffset = flagOffset;
        return field;
    }
    // Records at step, each sent by the list.
    DataBlockField recordsSent(U8 atStep, const DataBlockFieldList& list) const {
        DataBlockField field = sent(Wire::Records, atStep);
        field.record = &list;
        return field;
    }
    // A reference at step whose received id lives at idOffset, in one of the reference forms.
    DataBlockField referenceSent(U8 atStep, U32 idOffset, Wire form = Wire::Reference) const {
        DataBlockField field = sent(form, atStep);
        field.receivedIdOffset = idOffset;
        return field;
    }
};

// A record of the given kind, not sent until told.
inline DataBlockField dataBlockRecord(DataBlockField::Kind kind, const char* name, const S32* type,
                                      U32 offset, U32 count, const char* docs) {
    DataBlockField field;
    field.kind = kind;
    field.name = name;
    field.type = type;
    field.offset = offset;
    field.count = count;
    field.wire = DataBlockField::Wire::None;
    field.step = 0;
    field.gate = 0;
    field.gateWhenClear = false;
    field.bits = 0;
    field.precision = 0.0f;
    field.scale = 1.0f;
    field.readScale = 1.0f;
    field.receivedIdOffset = 0;
    field.keepsIdWhenAbsent = false;
    field.onlyWhenChanged = false;
    field.validator = nullptr;
    field.enumTable = nullptr;
    field.docs = docs;
    field.rangeMin = 0.0f;
    field.rangeMax = 0.0f;
    field.everyElement = false;
    field.perKey = false;
    field.keyByKey = false;
    field.heldOffset = 0;
    field.record = nullptr;
    return field;
}

// A field of the given console type at offset, registered but not sent.
inline DataBlockField dataBlockField(const char* name, const S32& type, U32 offset) {
    return dataBlockRecord(DataBlockField::Kind::Field, name, &type, offset, 1, nullptr);
}

// A member that travels but is no field of scripts.
inline DataBlockField dataBlockWireOnly(U32 offset) {
    return dataBlockRecord(DataBlockField::Kind::WireOnly, nullptr, nullptr, offset, 1, nullptr);
}

// A field sent in the given form at step.
inline DataBlockField dataBlockFieldSent(const char* name, const S32& type, U32 offset,
                                         DataBlockField::Wire form, U8 step) {
    return dataBlockField(name, type, offset).sent(form, step);
}

inline DataBlockField dataBlockGroup(const char* name, const char* docs = nullptr) {
    return dataBlockRecord(DataBlockField::Kind::BeginGroup, name, nullptr, 0, 0, docs);
}

inline DataBlockField dataBlockGroupEnd(const char* name) {
    return dataBlockRecord(DataBlockField::Kind::EndGroup, name, nullptr, 0, 0, nullptr);
}

// The list of one datablock class, with its freshly built datablock, which the Changed forms
// compare with (null when the list has none). A list of records gives their size and how a
// record is reset.
struct DataBlockFieldList {
    const DataBlockField* fields;
    U32 count;
    const void* (*defaults)();
    U32 recordSize = 0;
    void (*reset)(void* record) = nullptr;
};

template <U32 Count>
constexpr DataBlockFieldList dataBlockFieldList(const DataBlockField (&fields)[Count],
                                                const void* (*defaults)() = nullptr) {
    return {fields, Count, defaults};
}

// The list of a record type, reset by assigning a fresh one.
template <class Record, U32 Count>
DataBlockFieldList dataBlockRecordList(const DataBlockField (&fields)[Count],
                                       const void* (*defaults)()) {
    return {fields, Count, defaults, U32(sizeof(Record)),
            [](void* record) { *static_cast<Record*>(record) = Record(); }};
}

// The sent members of block (the datablock as its own class), in the order of their steps.
void packDataBlockFields(const DataBlockFieldList& list, const void* block, BitStream* stream);
// Reads what packDataBlockFields wrote. A member behind a clear gate keeps its value, and so
// does a Reference's pointer (a ClearedReference's is cleared): the id received goes to its
// own member.
void unpackDataBlockFields(const DataBlockFieldList& list, void* block, BitStream* stream);
