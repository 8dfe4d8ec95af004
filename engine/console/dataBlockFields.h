// A datablock's fields declared once, each with its script name, its member and the form it
// travels in to clients. Registration takes the fields and groups in the order of the list;
// the stream takes the sent fields in the order of their wire steps, which may differ, since
// scripts and peers each rely on an order of their own.
#pragma once

#include "platform/types.h"

class BitStream;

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
        ChangedF32,   // a flag, then the value when it differs from the class's default
        ChangedPoint, // a flag, then a packed point at precision when it differs
        Text,         // a sized string, interned with its case when read
        Color,        // four bytes: red, green, blue and alpha
        Bits,         // an S32 in the low `bits` bits, read back unsigned
        UnitFloat,    // a unit float in `bits` bits
        Reference,    // a datablock reference (DataBlockWire); the id received is kept apart
    };

    Kind kind;
    const char* name; // the script name, or the group's; null for a wire-only member
    const S32* type;  // the console type id, set when the type registers
    U32 offset;       // of the member in its datablock class
    U32 count;        // elements of an array member
    Wire wire;
    U8 step;              // the place in the stream, from 1; 0 when not sent
    U8 gate;              // the step of the Bool that lets the value travel; 0 when it always does
    U8 bits;              // of Bits and UnitFloat
    F32 precision;        // of ChangedPoint
    U32 receivedIdOffset; // of a Reference's SimObjectId member
    const char* docs;     // a group's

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
    DataBlockField elements(U32 elementCount) const {
        DataBlockField field = *this;
        field.count = elementCount;
        return field;
    }
    // A Reference at step whose received id lives at idOffset.
    DataBlockField referenceSent(U8 atStep, U32 idOffset) const {
        DataBlockField field = sent(Wire::Reference, atStep);
        field.receivedIdOffset = idOffset;
        return field;
    }
};

// A field of the given console type at offset, registered but not sent.
inline DataBlockField dataBlockField(const char* name, const S32& type, U32 offset) {
    return {DataBlockField::Kind::Field,
            name,
            &type,
            offset,
            1,
            DataBlockField::Wire::None,
            0,
            0,
            0,
            0.0f,
            0,
            nullptr};
}

// A member that travels but is no field of scripts.
inline DataBlockField dataBlockWireOnly(U32 offset) {
    return {DataBlockField::Kind::WireOnly,
            nullptr,
            nullptr,
            offset,
            1,
            DataBlockField::Wire::None,
            0,
            0,
            0,
            0.0f,
            0,
            nullptr};
}

inline DataBlockField dataBlockGroup(const char* name, const char* docs = nullptr) {
    return {DataBlockField::Kind::BeginGroup,
            name,
            nullptr,
            0,
            0,
            DataBlockField::Wire::None,
            0,
            0,
            0,
            0.0f,
            0,
            docs};
}

inline DataBlockField dataBlockGroupEnd(const char* name) {
    return {DataBlockField::Kind::EndGroup,
            name,
            nullptr,
            0,
            0,
            DataBlockField::Wire::None,
            0,
            0,
            0,
            0.0f,
            0,
            nullptr};
}

// The list of one datablock class, with its freshly built datablock, which the Changed forms
// compare with (null when the list has none).
struct DataBlockFieldList {
    const DataBlockField* fields;
    U32 count;
    const void* (*defaults)();
};

// The sent members of block (the datablock as its own class), in the order of their steps.
void packDataBlockFields(const DataBlockFieldList& list, const void* block, BitStream* stream);
// Reads what packDataBlockFields wrote. A member behind a clear gate keeps its value, and so
// does a Reference's pointer: the id received goes to its own member.
void unpackDataBlockFields(const DataBlockFieldList& list, void* block, BitStream* stream);
