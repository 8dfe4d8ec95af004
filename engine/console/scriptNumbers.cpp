// Number texts: integers written and read digit by digit, anything else through the C
// library.
#include "console/scriptNumbers.h"

#include "platform/platformString.h"

#include <cmath>

namespace {

// "00" to "99": the digits of a number are written two at a time.
constexpr char DigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                              "34353637383940414243444546474849505152535455565758596061626364656667"
                              "6869707172737475767778798081828384858687888990919293949596979899";

// The digits of magnitude, most significant first; returns the length.
U32 writeDigits(char* out, U32 magnitude) {
    U32 count = decimalDigitCount(magnitude);
    char* end = out + count;
    while (magnitude >= 100) {
        U32 pair = (magnitude % 100) * 2;
        magnitude /= 100;
        *--end = DigitPairs[pair + 1];
        *--end = DigitPairs[pair];
    }
    if (magnitude >= 10) {
        *--end = DigitPairs[magnitude * 2 + 1];
        *--end = DigitPairs[magnitude * 2];
    } else {
        *--end = static_cast<char>('0' + magnitude);
    }
    return count;
}

U32 writeInteger(char* buffer, bool negative, U32 magnitude) {
    U32 length = 0;
    if (negative) {
        buffer[length++] = '-';
    }
    length += writeDigits(buffer + length, magnitude);
    buffer[length] = '\0';
    return length;
}

// Below a million in magnitude, "%g" writes an integral value as its integer digits
// (zero keeping its sign: "-0").
constexpr F64 PlainIntegerLimit = 1e6;

// Up to seven digits read exactly into a float (they stay below 2^24).
constexpr U32 PlainDigitsLimit = 7;

} // namespace

bool integerOfText(const char* text, S32* value) {
    const char* c = text;
    bool negative = *c == '-';
    if (negative) {
        ++c;
    }
    if (*c == '0') {
        *value = 0;
        return c[1] == '\0' && !negative;
    }
    U64 magnitude = 0;
    U32 digits = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        if (++digits > 10) {
            return false;
        }
        magnitude = magnitude * 10 + U64(*c - '0');
    }
    if (digits == 0 || *c != '\0' || magnitude > (negative ? 2147483648ull : 2147483647ull)) {
        return false;
    }
    *value = static_cast<S32>(negative ? U32(0) - U32(magnitude) : U32(magnitude));
    return true;
}

U32 formatIntText(char* buffer, S32 value) {
    U32 magnitude = value < 0 ? U32(0) - static_cast<U32>(value) : static_cast<U32>(value);
    return writeInteger(buffer, value < 0, magnitude);
}

U32 formatFloatText(char* buffer, F64 value) {
    if (value > -PlainIntegerLimit && value < PlainIntegerLimit) {
        S32 whole = static_cast<S32>(value);
        if (static_cast<F64>(whole) == value) {
            bool negative = value < 0.0 || (value == 0.0 && std::signbit(value));
            return writeInteger(buffer, negative, static_cast<U32>(whole < 0 ? -whole : whole));
        }
    }
    S32 length = formatBuffer(buffer, NumberTextBytes, "%g", value);
    return length > 0 ? static_cast<U32>(length) : 0;
}

// An optional "-" and one to seven digits make the whole text: the float of that integer,
// "-0" giving negative zero. Anything else goes to stringToFloat.
F32 textToFloat(const char* text) {
    if (!text) {
        return 0.0f;
    }
    const char* c = text;
    bool negative = *c == '-';
    if (negative) {
        ++c;
    }
    U32 value = 0;
    U32 digits = 0;
    while (*c >= '0' && *c <= '9' && digits < PlainDigitsLimit) {
        value = value * 10 + U32(*c - '0');
        ++c;
        ++digits;
    }
    if (digits == 0 || *c != '\0') {
        return stringToFloat(text);
    }
    F32 magnitude = static_cast<F32>(value);
    return negative ? -magnitude : magnitude;
}
