// Packing and unpacking the environment datablocks' ranged values.
#include "audio/audioPacking.h"

#include "core/bitStream.h"

namespace {

// The offset counts bytes from the start of the object, hence the step through U8*. It must be
// that of an S32 member. Returning a reference lets packing read and unpacking write through the
// same helper.
S32& integerAt(void* object, U32 offset) {
    return *reinterpret_cast<S32*>(static_cast<U8*>(object) + offset);
}

F32& floatAt(void* object, U32 offset) {
    return *reinterpret_cast<F32*>(static_cast<U8*>(object) + offset);
}

} // namespace

void packRangedValues(BitStream* stream, const void* object, const RangedValue* values, U32 count) {
    // The const is dropped because the two helpers above take a plain pointer; packing itself only
    // reads.
    void* fields = const_cast<void*>(object);
    for (U32 i = 0; i < count; ++i) {
        const RangedValue& value = values[i];
        if (value.kind == RangedValue::Float) {
            stream->writeFloatInRange(floatAt(fields, value.offset), value.bits, value.min,
                                      value.max);
            continue;
        }
        const S32 min = static_cast<S32>(value.min);
        const S32 max = static_cast<S32>(value.max);
        const S32 number = integerAt(fields, value.offset);
        // With a range of -10000 to 0, a value of 50 is sent as 0 and -12000 as -10000.
        stream->writeIntInRange(number < min ? min : number > max ? max : number, min, max);
    }
}

// The stream carries no names or offsets, so both ends need the same table and count. A difference
// in one entry would shift the reading of those after it.
void unpackRangedValues(BitStream* stream, void* object, const RangedValue* values, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        const RangedValue& value = values[i];
        if (value.kind == RangedValue::Float) {
            floatAt(object, value.offset) =
                stream->readFloatInRange(value.bits, value.min, value.max);
        } else {
            integerAt(object, value.offset) =
                stream->readIntInRange(static_cast<S32>(value.min), static_cast<S32>(value.max));
        }
    }
}
