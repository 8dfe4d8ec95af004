// ByteRange: two bytes, low then high, such as the rankings or levels of detail for which
// an effect runs. Console type "ByteRange": "low high", or "low" alone (high 255).
#pragma once

#include "platform/types.h"

struct ByteRange {
    U8 low = 0;
    U8 high = 255;

    bool contains(U8 value) const { return value >= low && value <= high; }
};

extern S32 TypeByteRange;
