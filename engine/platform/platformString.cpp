// String, conversion and formatting functions over the C run-time library.
#include "platform/platformString.h"

#include "platform/platformMemory.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Wraps the C library's string calls and settles what they leave open: comparisons become signs,
// numbers out of range clamp, and cut output is reported as -1. The file-local helpers fold ASCII
// case for the caseless comparisons and in-place conversions, skip leading blanks for the number
// parsers, and count scanf conversions before any output is touched. Two things outlive a call:
// the tokenizer's position inside strtok and the per-thread line buffer of takeNextLine.
U8 foldLower(U8 c) {
    return c >= 'A' && c <= 'Z' ? U8(c - 'A' + 'a') : c;
}

U8 foldUpper(U8 c) {
    return c >= 'a' && c <= 'z' ? U8(c - 'a' + 'A') : c;
}

// The library fixes only the sign of strcmp's result, not its size; subtracting the two tests
// gives exactly -1, 0 or 1.
S32 signOf(S32 value) {
    return (value > 0) - (value < 0);
}

// Stops at the terminating NUL too, since that is not a space character.
const char* skipSpace(const char* text) {
    while (isSpaceChar(*text)) {
        ++text;
    }
    return text;
}

// The conversions of a scanf format: every "%" but those of a "%%" pair.
U32 countConversions(const char* format) {
    U32 count = 0;
    for (const char* c = format; *c; ++c) {
        if (*c != '%') {
            continue;
        }
        // Steps over both characters of the pair, so the second "%" is not taken for a conversion:
        // "%d%%%d" counts 2.
        if (c[1] == '%') {
            ++c;
        } else {
            ++count;
        }
    }
    return count;
}

bool isLineEnd(char c) {
    return c == '\n' || c == '\r';
}

} // namespace

U32 stringLength(const char* text) {
    return static_cast<U32>(std::strlen(text));
}

char* stringCopy(char* destination, const char* source) {
    return std::strcpy(destination, source);
}

char* stringCopyN(char* destination, const char* source, U32 n) {
    return std::strncpy(destination, source, n);
}

char* stringAppend(char* destination, const char* source) {
    return std::strcat(destination, source);
}

char* stringAppendN(char* destination, const char* source, U32 n) {
    return std::strncat(destination, source, n);
}

char* stringConcat(char* buffer, U32 size, ...) {
    if (size == 0) {
        return buffer;
    }
    va_list texts;
    va_start(texts, size);
    U32 length = 0;
    for (const char* text = va_arg(texts, const char*); text; text = va_arg(texts, const char*)) {
        // Keeps one byte free for the NUL: with size 4, "ab" and "cd" give "abc". Once full, the
        // remaining texts are still walked but add nothing.
        for (; *text && length + 1 < size; ++text) {
            buffer[length++] = *text;
        }
    }
    va_end(texts);
    buffer[length] = '\0';
    return buffer;
}

S32 stringCompare(const char* a, const char* b) {
    return signOf(std::strcmp(a, b));
}

S32 stringCompareN(const char* a, const char* b, U32 n) {
    return signOf(std::strncmp(a, b, n));
}

S32 stringCompareNoCase(const char* a, const char* b) {
    // The count serves as no limit; the comparison ends at a difference or at the shared NUL.
    return stringCompareNoCaseN(a, b, U32_MAX);
}

bool isWebAddress(const char* text) {
    // The counts equal the prefix lengths, so whatever follows is ignored; a shorter text differs
    // at its NUL, before any read past its end.
    return text && (stringCompareNoCaseN(text, "http://", 7) == 0 ||
                    stringCompareNoCaseN(text, "https://", 8) == 0);
}

S32 stringCompareNoCaseN(const char* a, const char* b, U32 n) {
    for (U32 i = 0; i < n; ++i) {
        // Equal bytes fold equal: only differing ones are folded (most compares are of
        // equal texts, interned names found again).
        if (a[i] == b[i]) {
            if (a[i] == '\0') {
                return 0;
            }
            continue;
        }
        U8 ca = foldLower(static_cast<U8>(a[i]));
        U8 cb = foldLower(static_cast<U8>(b[i]));
        if (ca != cb || ca == 0) {
            return S32(ca) - S32(cb);
        }
    }
    return 0;
}

char* stringToUpper(char* text) {
    for (char* c = text; *c; ++c) {
        *c = static_cast<char>(foldUpper(static_cast<U8>(*c)));
    }
    return text;
}

char* stringToLower(char* text) {
    for (char* c = text; *c; ++c) {
        *c = static_cast<char>(foldLower(static_cast<U8>(*c)));
    }
    return text;
}

const char* stringFindChar(const char* text, char c) {
    return std::strchr(text, c);
}

const char* stringFindLastChar(const char* text, char c) {
    return std::strrchr(text, c);
}

const char* stringFindSubstring(const char* text, const char* pattern) {
    return std::strstr(text, pattern);
}

U32 stringSpanNotIn(const char* text, const char* set) {
    return static_cast<U32>(std::strcspn(text, set));
}

// strtok overwrites the separators it finds with NULs, so the text must be writable and is
// changed.
char* stringTokenize(char* text, const char* separators) {
    return std::strtok(text, separators);
}

char* stringDuplicate(const char* text, const char* fileTag, U32 lineTag) {
    if (!text) {
        return nullptr;
    }
    // Counts the NUL, so the copy below is terminated. memoryAlloc does not return null, hence no
    // check.
    std::size_t bytes = std::strlen(text) + 1;
    char* copy = static_cast<char*>(memoryAlloc(bytes, fileTag, lineTag));
    std::memcpy(copy, text, bytes);
    return copy;
}

S32 stringToInt(const char* text) {
    if (!text) {
        return 0;
    }
    const char* c = skipSpace(text);
    bool negative = *c == '-';
    if (*c == '-' || *c == '+') {
        ++c;
    }
    // One past the S32 range in magnitude is enough to know the result clamps.
    const S64 limit = S64(S32_MAX) + 1;
    S64 magnitude = 0;
    // Stopping just past the limit keeps the S64 from overflowing however many digits follow:
    // "99999999999" stops at 9999999999 and clamps to 2147483647.
    for (; isDigitChar(*c) && magnitude <= limit; ++c) {
        magnitude = magnitude * 10 + (*c - '0');
    }
    S64 value = negative ? -magnitude : magnitude;
    if (value > S32_MAX) {
        return S32_MAX;
    }
    return value < S32_MIN ? S32_MIN : static_cast<S32>(value);
}

F32 stringToFloat(const char* text) {
    return text ? std::strtof(text, nullptr) : 0.0f;
}

U32 stringToUnsigned(const char* text, const char** end, S32 base) {
    if (!text) {
        if (end) {
            *end = text;
        }
        return 0;
    }
    char* stop = nullptr;
    // strtoull sets errno on overflow but never clears it, so an old ERANGE would otherwise look
    // like a new one.
    errno = 0;
    U64 value = std::strtoull(text, &stop, base);
    bool overflow = errno == ERANGE;
    if (end) {
        *end = stop;
    }
    // strtoull has already negated a "-" text modulo 2^64; take its magnitude back.
    bool negative = *skipSpace(text) == '-';
    U64 magnitude = negative ? U64(0) - value : value;
    // The overflow flag is needed besides the range test: strtoull then returns its maximum even
    // for a negative text, and the negation above would turn that into a magnitude of 1.
    if (overflow || magnitude > U32_MAX) {
        return U32_MAX;
    }
    U32 result = static_cast<U32>(magnitude);
    // "-5" has magnitude 5 and gives 0xFFFFFFFB.
    return negative ? U32(0) - result : result;
}

bool stringToBool(const char* text) {
    if (!text) {
        return false;
    }
    // Text without a leading number converts to 0, so "yes" is false while "0.5" is true.
    return stringCompareNoCase(text, "true") == 0 || stringToFloat(text) != 0.0f;
}

S32 formatBuffer(char* buffer, U32 size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    S32 count = formatBufferV(buffer, size, format, arguments);
    va_end(arguments);
    return count;
}

S32 formatBufferV(char* buffer, U32 size, const char* format, va_list arguments) {
    S32 count = std::vsnprintf(buffer, size, format, arguments);
    // vsnprintf returns the length the full text needs, without its NUL, so a count equal to size
    // was already cut: a buffer of 8 holds 7 characters.
    if (count >= 0 && U32(count) < size) {
        return count;
    }
    if (size > 0) {
        buffer[size - 1] = '\0';
    }
    return -1;
}

S32 stdoutPrintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    S32 count = std::vprintf(format, arguments);
    va_end(arguments);
    return count;
}

S32 scanString(const char* text, const char* format, ...) {
    // Tested before the outputs are read, so a refused format leaves them untouched. Suppressed
    // conversions such as "%*d" count too.
    if (countConversions(format) > ScanMaxConversions) {
        return 0;
    }
    va_list outputs;
    va_start(outputs, format);
    S32 count = std::vsscanf(text, format, outputs);
    va_end(outputs);
    // EOF (input ended before the first conversion) stores nothing.
    return count < 0 ? 0 : count;
}

void sortArray(void* base, U32 count, U32 elementSize,
               S32 (*compare)(const void* a, const void* b)) {
    // With fewer than two elements the library is not called, so an empty array may have a null
    // base. Equal elements may end in any order.
    if (count > 1) {
        std::qsort(base, count, elementSize, compare);
    }
}

const char* takeNextLine(const char** cursor) {
    // The returned pointer aims here, so the next call on the same thread overwrites the text;
    // callers copy what they keep.
    thread_local char line[TakeLineMaxChars + 1];
    if (!cursor || !*cursor) {
        return nullptr;
    }
    const char* c = *cursor;
    U32 length = 0;
    for (; *c && !isLineEnd(*c); ++c) {
        // Excess characters are dropped, but the loop runs on to the line's end, so the rest of a
        // long line is not returned as another line.
        if (length < TakeLineMaxChars) {
            line[length++] = *c;
        }
    }
    // Takes a whole run of line ends, so "a\n\nb" gives "a", then "b".
    while (isLineEnd(*c)) {
        ++c;
    }
    *cursor = c;
    line[length] = '\0';
    // Null does not by itself mean the end of the text: "\na" gives null first and "a" on the next
    // call.
    return length > 0 ? line : nullptr;
}

U32 nextPowerOfTwo(U32 n) {
    if (n == 0) {
        return 0x80000000u;
    }
    // Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
    if ((n & (n - 1)) == 0) {
        return n;
    }
    S32 highest = floorLog2(n);
    // For 5 the highest bit is 2, giving 1 << 3 = 8. Bit 31 is handled apart because shifting a
    // 32-bit value by 32 is undefined.
    return highest < 31 ? U32(1) << (highest + 1) : 0;
}

S32 floorLog2(U32 n) {
    // __builtin_clz is undefined for 0, hence the separate case. For 10 it counts 28 leading
    // zeros, giving 3.
    return n == 0 ? -1 : 31 - __builtin_clz(n);
}

bool isWhitespaceOnly(const char* text) {
    return !text || *skipSpace(text) == '\0';
}
