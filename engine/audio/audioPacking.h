// The range encodings of the environment datablocks' transfer, as tables: each value of a
// datablock sent in its range is one entry, and one pair of functions packs and unpacks
// them all in table order.
//
// An integer is sent as value - min in the fewest bits that hold max - min, clamped into
// the range first (the reader refuses a value beyond it, which would fail the whole
// transfer); a float is clamped and scaled onto its bit count.
#pragma once

#include "platform/types.h"

class BitStream;

struct RangedValue {
    enum Kind : U32 { Integer, Float };
    Kind kind;
    U32 offset; // of the S32 or F32 member
    F32 min;
    F32 max;
    U32 bits; // floats only
};

void packRangedValues(BitStream* stream, const void* object, const RangedValue* values, U32 count);
void unpackRangedValues(BitStream* stream, void* object, const RangedValue* values, U32 count);
