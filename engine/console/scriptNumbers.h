// Number conversions of the script engine with defined results for every input.
#pragma once

#include "platform/types.h"

// Truncates toward zero; NaN gives 0 and values beyond the S32 range give its nearest end.
inline S32 truncateToS32(F64 value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return S32_MAX;
    }
    if (value <= -2147483648.0) {
        return S32_MIN;
    }
    return static_cast<S32>(value);
}
