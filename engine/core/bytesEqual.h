// bytesEqual: an equality test of short byte runs (names) without a library call.
#pragma once

#include "platform/types.h"

#include <cstring>

// Whether the n bytes at a and b are the same. Runs of 4 to 16 bytes are compared as two
// overlapping words.
inline bool bytesEqual(const char* a, const char* b, U32 n) {
    if (n >= 8 && n <= 16) {
        U64 a0, b0, a1, b1;
        std::memcpy(&a0, a, 8);
        std::memcpy(&b0, b, 8);
        std::memcpy(&a1, a + n - 8, 8);
        std::memcpy(&b1, b + n - 8, 8);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    if (n >= 4 && n < 8) {
        U32 a0, b0, a1, b1;
        std::memcpy(&a0, a, 4);
        std::memcpy(&b0, b, 4);
        std::memcpy(&a1, a + n - 4, 4);
        std::memcpy(&b1, b + n - 4, 4);
        return ((a0 ^ b0) | (a1 ^ b1)) == 0;
    }
    return std::memcmp(a, b, n) == 0;
}
