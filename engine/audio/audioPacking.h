// Range encodings of the sound datablocks' transfer that keep the receiver's checks happy:
// an integer outside its range is clamped before it is sent, since the reader refuses (and
// fails the whole transfer on) a value beyond the range.
#pragma once

#include "core/bitStream.h"

inline void writeClampedIntInRange(BitStream* stream, S32 value, S32 min, S32 max) {
    stream->writeIntInRange(value < min ? min : value > max ? max : value, min, max);
}
