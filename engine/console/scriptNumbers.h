// Number conversions of the script engine with defined results for every input.
#pragma once

#include "platform/types.h"

#include <cmath>
#include <limits>

// Truncates toward zero; NaN gives 0 and values beyond the S32 range give its nearest end.
// Every value within the range (NaN is not) is taken by one comparison.
inline S32 truncateToS32(F64 value) {
    if (std::fabs(value) < 2147483648.0) {
        return static_cast<S32>(value);
    }
    if (!(value == value)) {
        return 0;
    }
    return value > 0.0 ? S32_MAX : S32_MIN;
}

// Truncates toward zero to a 64-bit integer and keeps its low 32 bits, so -1.5 gives
// 0xFFFFFFFF and 4e9 gives 4000000000. NaN gives 0; values beyond the S64 range take its
// nearest end first (+infinity gives 0xFFFFFFFF, -infinity 0).
inline U32 truncateToU32Bits(F64 value) {
    if (std::fabs(value) < 9223372036854775808.0) {
        return static_cast<U32>(static_cast<U64>(static_cast<S64>(value)));
    }
    // -2^63 itself has low bits 0, as the range's lower end.
    return value > 0.0 ? U32_MAX : 0; // NaN too gives 0
}

// The nearest 32-bit float; values beyond its range become infinities of their sign.
inline F32 narrowToF32(F64 value) {
    const F64 largest = std::numeric_limits<F32>::max();
    if (std::fabs(value) <= largest) {
        return static_cast<F32>(value);
    }
    if (value > largest) {
        return std::numeric_limits<F32>::infinity();
    }
    if (value < -largest) {
        return -std::numeric_limits<F32>::infinity();
    }
    return static_cast<F32>(value);
}

// The texts of numbers as the engine writes and reads them, without the C library's
// formatting and parsing where the result is plain: each gives exactly what its
// counterpart gives for every input.
//
// formatIntText: "%d" of value. formatFloatText: "%g" of value (six significant digits).
// Both write into a buffer of at least NumberTextBytes and return the length.
constexpr U32 NumberTextBytes = 32;
U32 formatIntText(char* buffer, S32 value);
// Whether text is what formatIntText writes for some value, which is then *value.
bool integerOfText(const char* text, S32* value);
// The decimal digit counts of the numbers of each binary length, for decimalDigitCount:
// within a length the count is that of the length's smallest number, and one more from
// the power of ten inside it, if there is one. The entry is that count in the upper 32 bits,
// less that power of ten where there is one, so that adding a number of the length carries
// into the count exactly from the power of ten on.
constexpr U32 digitsOf(U64 value) {
    U32 digits = 1;
    for (; value >= 10; value /= 10) {
        ++digits;
    }
    return digits;
}
struct DigitCountSteps {
    U64 steps[32];
    constexpr DigitCountSteps() : steps() {
        for (U32 bits = 0; bits < 32; ++bits) {
            U64 smallest = U64(1) << bits;
            U32 digits = digitsOf(smallest);
            U64 power = 1;
            for (U32 i = 0; i < digits; ++i) {
                power *= 10;
            }
            bool stepsUp = power < (smallest << 1);
            steps[bits] = stepsUp ? (U64(digits + 1) << 32) - power : U64(digits) << 32;
        }
    }
};

// The number of decimal digits of magnitude (1 for 0), from its binary length in one
// addition, without a branch or a comparison on the value.
inline __attribute__((always_inline)) U32 decimalDigitCount(U32 magnitude) {
    static constexpr DigitCountSteps Table;
    U32 length = 31 - static_cast<U32>(__builtin_clz(magnitude | 1));
    return static_cast<U32>((U64(magnitude) + Table.steps[length]) >> 32);
}
// The length formatIntText gives for value.
inline __attribute__((always_inline)) U32 intTextLength(S32 value) {
    U32 magnitude = value < 0 ? U32(0) - static_cast<U32>(value) : static_cast<U32>(value);
    return decimalDigitCount(magnitude) + (value < 0 ? 1 : 0);
}
U32 formatFloatText(char* buffer, F64 value);
// stringToFloat of the text (null reads as 0).
F32 textToFloat(const char* text);
// Whether formatFloatText writes value as formatIntText writes *whole (an integral value
// below a million in magnitude, negative zero excepted).
inline bool floatTextIsInteger(F64 value, S32* whole) {
    if (!(std::fabs(value) < 1e6)) {
        return false;
    }
    *whole = static_cast<S32>(value);
    if (static_cast<F64>(*whole) != value) {
        return false;
    }
    return *whole != 0 || !std::signbit(value); // an integral value is zero only when whole is
}
// The same for a float whose truncation (truncateToS32) is known, as a float local keeps
// it: the float is that integer's, below a million in magnitude, and not negative zero.
inline bool truncatedFloatTextIsInteger(F32 value, S32 truncation, S32* whole) {
    if (static_cast<F32>(truncation) != value ||
        static_cast<U32>(truncation) + 999999u > 1999998u ||
        (truncation == 0 && std::signbit(value))) {
        return false;
    }
    *whole = truncation;
    return true;
}
