// The string, conversion and formatting functions the engine calls instead of the run-time
// library, with their termination, case and overflow rules fixed once for the whole program.
// Strings are NUL-terminated single-byte texts.
#pragma once

#include "platform/types.h"

#include <cstdarg>

// Character classes of the C locale. Bytes 128..255 belong to no class.
inline bool isDigitChar(U8 c) {
    return c >= '0' && c <= '9';
}
inline bool isAlphaChar(U8 c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool isAlnumChar(U8 c) {
    return isAlphaChar(c) || isDigitChar(c);
}
// Space, tab, line feed, vertical tab, form feed, carriage return.
inline bool isSpaceChar(U8 c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

U32 stringLength(const char* text);

// Copying and appending. The N forms take a count of characters.
char* stringCopy(char* destination, const char* source);
// Pads with NULs up to n; writes no NUL when source holds n characters or more.
char* stringCopyN(char* destination, const char* source, U32 n);
char* stringAppend(char* destination, const char* source);
// Appends at most n characters, then always a NUL.
char* stringAppendN(char* destination, const char* source, U32 n);
// Copies the texts, up to a null one, one after another into buffer: at most size - 1
// characters in all, then a NUL (nothing at all when size is 0). Returns buffer.
char* stringConcat(char* buffer, U32 size, ...) __attribute__((sentinel));

// -1, 0 or 1 by unsigned byte values.
S32 stringCompare(const char* a, const char* b);
S32 stringCompareN(const char* a, const char* b, U32 n);
// Negative, 0 or positive; A..Z fold to a..z first, so "_" sorts before every letter.
S32 stringCompareNoCase(const char* a, const char* b);
S32 stringCompareNoCaseN(const char* a, const char* b, U32 n);
// Whether the text begins with "http://" or "https://", in any letter case.
bool isWebAddress(const char* text);

// Convert the ASCII letters in place; return text.
char* stringToUpper(char* text);
char* stringToLower(char* text);

// The first / last occurrence of c, or null; c = 0 finds the terminating NUL.
const char* stringFindChar(const char* text, char c);
const char* stringFindLastChar(const char* text, char c);
const char* stringFindSubstring(const char* text, const char* pattern);
inline char* stringFindChar(char* text, char c) {
    return const_cast<char*>(stringFindChar(const_cast<const char*>(text), c));
}
inline char* stringFindLastChar(char* text, char c) {
    return const_cast<char*>(stringFindLastChar(const_cast<const char*>(text), c));
}
inline char* stringFindSubstring(char* text, const char* pattern) {
    return const_cast<char*>(stringFindSubstring(const_cast<const char*>(text), pattern));
}

// Length of the longest prefix of text holding no character of set.
U32 stringSpanNotIn(const char* text, const char* set);

// The next token of text (null continues the previous text). One position for the whole
// process: main thread only.
char* stringTokenize(char* text, const char* separators);

// A copy from memoryAlloc (the caller frees it); null for a null text.
char* stringDuplicate(const char* text, const char* fileTag, U32 lineTag);

// Optional white space, optional sign, decimal digits; 0 when there are none, and values
// beyond the S32 range clamp to its ends.
S32 stringToInt(const char* text);
// Decimal floating-point text; 0 when there is none.
F32 stringToFloat(const char* text);
// Unsigned conversion in base (0 takes the base from a "0x" or "0" prefix). A leading "-"
// negates modulo 2^32; a magnitude beyond 32 bits gives 0xFFFFFFFF. end, when not null,
// receives the position after the digits read.
U32 stringToUnsigned(const char* text, const char** end, S32 base);
// True for "true" in any case, or when stringToFloat of the text is not 0.
bool stringToBool(const char* text);

// printf formatting into buffer. Returns the count of characters written, or -1 when the
// output was cut or formatting failed; either way a buffer of size > 0 ends in a NUL.
S32 formatBuffer(char* buffer, U32 size, const char* format, ...) ENV_PRINTF_FORMAT(3, 4);
S32 formatBufferV(char* buffer, U32 size, const char* format, va_list arguments)
    ENV_PRINTF_FORMAT(3, 0);
S32 stdoutPrintf(const char* format, ...) ENV_PRINTF_FORMAT(1, 2);

// scanf reading from text; returns the number of fields stored. A format with more than
// ScanMaxConversions conversions reads nothing and returns 0.
constexpr U32 ScanMaxConversions = 20;
S32 scanString(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));

// The standard quick sort.
void sortArray(void* base, U32 count, U32 elementSize,
               S32 (*compare)(const void* a, const void* b));

// Copies the characters before the next line feed or carriage return into this thread's
// line buffer (cut to TakeLineMaxChars) and moves *cursor past the line and every line-end
// character after it. Returns the buffer, or null when the line is empty.
constexpr U32 TakeLineMaxChars = 1023;
const char* takeNextLine(const char** cursor);

// Smallest power of two at or above n; 0x80000000 for 0, and 0 for n above 2^31, which
// has none in 32 bits.
U32 nextPowerOfTwo(U32 n);
// Index of the highest set bit; -1 for 0.
S32 floorLog2(U32 n);

// True when text is null or holds only isSpaceChar bytes (the empty text included).
bool isWhitespaceOnly(const char* text);
