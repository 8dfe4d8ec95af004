// Text functions of the script library that native code shares: white space, substring
// counting and replacement, URL encoding, control-character removal, and the buffer that
// holds a text result.
#pragma once

#include "platform/types.h"

// White space of the script text functions: space, tab, line feed, carriage return.
inline bool isScriptSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Occurrences of part in text, found left to right without overlap; 0 for an empty part.
U32 countSubstrings(const char* text, const char* part);
// The length of text with every occurrence of part replaced.
U64 replacedLength(const char* text, const char* part, const char* replacement);
// Writes text with every occurrence of part replaced, and a NUL, into out, which holds
// replacedLength + 1 bytes. An empty part leaves the text as it is.
void replaceAllSubstrings(char* out, const char* text, const char* part, const char* replacement);

// The length of the URL encoding of text: 3 per encoded byte, 1 per copied byte.
U32 urlEncodedLength(const char* text);
// Writes as much of the encoding as fits in size bytes with its NUL (an escape is written
// whole or not at all) and returns the characters written. With a null buffer it writes
// nothing and returns the size that holds the whole encoding, urlEncodedLength + 1.
U32 urlEncodeInto(char* buffer, const char* text, U32 size);

namespace Con {
// Removes in place, for typed console input, every byte below 18 but backspace, tab, line
// feed and carriage return, and every byte from 128 up.
void removeControlChars(char* text);
} // namespace Con

// The longest text result a script function builds.
constexpr U64 MaxScriptResultBytes = U64(32) << 20;
// A script return buffer of sizeBytes; null, with an error naming the function, when the
// result would be longer than MaxScriptResultBytes. A function takes one such buffer per
// call: a later one may reuse the same memory.
char* allocResultText(U64 sizeBytes, const char* function);
