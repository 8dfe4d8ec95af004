// A datablock's fields declared once, each with its script name, its member and the form it
// travels in to clients. Registration takes the fields and groups in the order of the list;
// the stream takes the sent fields in the order of their wire steps, which may differ, since
// scripts and peers each rely on an order of their own.
#pragma once

#include "platform/types.h"

class BitStream;
class ConsoleObject;
class SimObject;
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
        Reference,    // a datablock reference (DataBlockWire): the block's id, or the id received
                      // while it is unresolved; the id read goes to its own member
        BoolByte,     // a bool in a whole byte, 0 or 1
        Byte,         // a U8 or S8 member in 8 bits
        Direction,    // a unit vector (Point3F) in `bits`
        IntInRange,   // an S32 clamped into the range, in the fewest bits holding its span
        FloatInRange, // an F32 clamped into the range, in `bits`
        UnitRgb,      // red, green and blue as unit floats in `bits` (DataBlockWire)
        UnitOfRange,  // an F32 within 0 to `scale`, a unit float of that range in `bits` bits
        ClampedBits,  // an S32 clamped to 0 .. 2^bits - 1, in `bits` bits
        IdentityOrTransform, // a Matrix44F: a flag set for the identity, otherwise after it the
                             // transform as a quaternion and position
        Shifted32Ms,      // an S32 of milliseconds shifted down by 5 (not divided, as Per32Ms is),
                          // in `bits` bits; read back times 32
        UnitScaled,       // an F32 times scale as a unit float in `bits` bits; read back times
                          // readScale
        SignedUnitScaled, // an F32 times scale as a signed unit float in `bits` bits; read back
                          // times readScale
        // Forms of the datablocks' keys, lists, lights, words and references.
        BlockReference,    // a Reference sending the block's id only, never the id received:
                           // a block not yet resolved goes as no reference
        ReceivedReference, // a Reference sending the id received first, then the block's
        HeldReference,     // a Reference sending the id received while the bool at heldOffset
                           // is set, the block's only otherwise
        ResolvedReference, // sent as a BlockReference; on reading, the member points at the
                           // datablock of the id read when that is of the field type's class,
                           // and at none otherwise
        UnitRgba,          // red, green, blue and alpha as unit floats in `bits` (DataBlockWire)
        NonzeroFlag,       // one bit, whether the S32 is not 0; read clear, it is 0
        Transform,         // a Matrix44F as a quaternion and position
        ColorBytes,        // the four bytes of Color, read back through ColorI::toColorF, which
                           // differs from Color's division in the last bit
        TextOrNone,        // a sized string; none goes as empty, and empty reads back as none
        IdList,            // a std::vector<SimObjectId>: its size, then each id, in 32 bits
                           // each; a size above rangeMax, when that is set, is logged and reads
                           // as an empty list; reading stops at the stream's end
        KeyCount,          // the keys in use of an F32 array of times (up to the first of 1 or
                           // more) as a count in `bits`; the perKey fields after it send that many
        LastKey,           // the same as the index of the last key in use
        TextList,          // the leading names of a StringTableEntry array: their count in
                           // `bits`, then each; the slots past them read back as none
        AnyChanged,        // one bit, whether any field behind it differs from the class's
                           // default; read clear, they take the default
        WholeAboveLow,     // an F32's whole part less rangeMin, in `bits`
        BitsAboveLow,      // an S32 less rangeMin, in `bits`
        CheckedBits,       // an S32 in `bits` bits, read back unsigned; a value above rangeMax
                           // is refused: `refused` runs with it and the member takes rangeMin
        SequenceIndex,     // an S32 that is -1 for none: a flag, then its sign and magnitude in
                           // `bits`
        Records,           // each of `count` records, `record`'s size apart: a flag, set when the
                           // record's text at its first step is not empty, then the record by
                           // that list; read, each record is reset first
        FlagWord,          // a U32 of the member's bits in flagMask and the bits of the fields
                           // placed in it (inFlagWord); read whole into the member and them
        BoolWord,          // a bool as a U32, 1 or 0; any word but 0 reads as set
        ReferenceList,     // a DataBlockReferenceList: its count in `bits` bits (at most
                           // 2^bits - 1 entries go), then a Reference each; reading stops
                           // at the stream's end
        PointVector,       // a std::vector<Point3F>: its size as a U32, then each point; a size
                           // the rest of the stream cannot hold is refused (`refused` runs)
                           // and nothing after it is read; reading empties its MatchingFloats
        MatchingFloats,    // a std::vector<F32> sent when it has an entry per point of the
                           // PointVector at lengthStep: its size as a U32 (0 when it has not),
                           // then each F32; kept on reading only when it has as many as the
                           // points read; a size is refused as a PointVector's is
        FloatArray,        // a Vector<F32>: its size as a U32, then each F32; a float the
                           // stream refuses ends the array, logged with `label`
        PointArray,        // a Vector<Point3F>: its size as a U32, then each point; reading
                           // stops at the stream's end, whatever the size said
        SetReferences,     // an array of `count` datablock pointers: how many are set, in
                           // `bits` bits, then a Reference for each set one in order; reading
                           // clears the pointers and keeps the ids in order at
                           // receivedIdOffset, up to `count` of them
        ObjectName,        // the block's own object name as a sized string, empty for none;
                           // a name read whole from a stream without error, and not empty,
                           // renames the block (asObject gives it)
    };

    Kind kind;
    const char* name; // the script name, or the group's; null for a wire-only member
    const S32* type;  // the console type id, set when the type registers
    U32 offset;       // of the member in its datablock class
    U32 count;        // elements of an array member
    Wire wire;
    U8 step;              // the place in the stream, from 1; 0 when not sent
    U8 gate;              // the step of the flag that lets the value travel (a Bool, Bits,
                          // NonzeroFlag, AnyChanged or reference); 0 when it always does
    bool gateWhenClear;   // the value travels when that flag is clear instead
    U8 bits;              // of the forms sent in a given number of bits
    F32 precision;        // of PackedPoint
    F32 scale;            // of Scaled, on writing; UnitOfRange's range
    F32 readScale;        // of Scaled, on reading
    U32 receivedIdOffset; // of a Reference's SimObjectId member
    bool keepsIdWhenAbsent; // a Reference read as absent leaves the id received before
    bool clearsBlockWhenRead; // a Reference read drops the block it pointed to, for the id
                              // received to be looked up again
    bool onlyWhenChanged;   // a flag goes first; the value follows when it differs from the
                            // class's default, and reads back as the default otherwise
    TypeValidator* validator;
    const EnumTable* enumTable; // of a TypeEnum field
    const char* docs;           // a group's
    F32 rangeMin;               // of the forms held to a range or above a low
    F32 rangeMax;
    bool everyElement; // each of `count` elements travels (a Reference's always do), else the first
    bool perKey;       // the keys in use of the KeyCount or LastKey before it travel
    bool keyByKey;     // with perKey: consecutive such fields travel a key at a time
    U32 heldOffset;    // of HeldReference's bool
    const DataBlockFieldList* record; // of Records
    U8 wordStep;       // the step of the FlagWord the field travels in; 0 for none
    U32 flagMask;      // the field's bits in that word; a FlagWord's own bits
    U8 lengthStep;     // of MatchingFloats: the step of its PointVector
    const char* label; // of FloatArray: the member's name in its log lines
    // Runs with the block and the value a CheckedBits, PointVector or MatchingFloats refuses
    // on reading; null for none.
    void (*refused)(const void* block, U32 value);
    // Runs for each assignment through script in place of storing the value; null for none.
    bool (*setter)(ConsoleObject* object, const char* data);
    // The block as the object it is, for ObjectName; null for other forms.
    const SimObject* (*asObject)(const void* block);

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
        field.clearsBlockWhenRead = true;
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
    DataBlockField refusingWith(void (*complain)(const void* block, U32 value)) const {
        DataBlockField field = *this;
        field.refused = complain;
        return field;
    }
    DataBlockField setBy(bool (*assign)(ConsoleObject* object, const char* data)) const {
        DataBlockField field = *this;
        field.setter = assign;
        return field;
    }
    // Travels as the bits of mask in the FlagWord at atStep: set for a TypeBool field, the
    // field's S32 value shifted up to the lowest bit of mask for another.
    DataBlockField inFlagWord(U8 atStep, U32 mask) const {
        DataBlockField field = *this;
        field.wordStep = atStep;
        field.flagMask = mask;
        return field;
    }
    // A FlagWord at step, which sends the bits of its member in mask as they are.
    DataBlockField flagWordSent(U8 atStep, U32 mask) const {
        DataBlockField field = sent(Wire::FlagWord, atStep);
        field.flagMask = mask;
        return field;
    }
    DataBlockField labelled(const char* name) const {
        DataBlockField field = *this;
        field.label = name;
        return field;
    }
    // MatchingFloats at step, paired with the PointVector at pointsStep.
    DataBlockField floatsPerPointSent(U8 atStep, U8 pointsStep) const {
        DataBlockField field = sent(Wire::MatchingFloats, atStep);
        field.lengthStep = pointsStep;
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
    field.clearsBlockWhenRead = false;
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
    field.wordStep = 0;
    field.flagMask = 0;
    field.lengthStep = 0;
    field.label = nullptr;
    field.refused = nullptr;
    field.setter = nullptr;
    field.asObject = nullptr;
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

// The object name of a Block, sent at step. The name is the object's, no member of the block
// and no field of scripts: the field travels only.
template <class Block> DataBlockField dataBlockObjectName(U8 step) {
    DataBlockField field = dataBlockWireOnly(0).sent(DataBlockField::Wire::ObjectName, step);
    field.asObject = [](const void* block) -> const SimObject* {
        return static_cast<const Block*>(block);
    };
    return field;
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
// does a Reference's pointer (unless it clears the block when read): the id received goes to
// its own member. False when a field refused what it read, and the fields after it were left.
bool unpackDataBlockFields(const DataBlockFieldList& list, void* block, BitStream* stream);
// The word the FlagWord at wordStep sends for block.
U32 dataBlockFlagWord(const DataBlockFieldList& list, const void* block, U8 wordStep);
