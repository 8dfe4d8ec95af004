// The escape sequences of script string literals: decoding a literal's text, and encoding
// any text back into a form that reads as the same literal when written out as script.
#pragma once

#include "platform/types.h"

// Colour codes: "\c0".."\c9" stand for these bytes, "\cr", "\cp" and "\co" for 15, 16 and
// 17. A text beginning with byte 1 is a tagged string, so a leading "\c0" decodes to the
// two bytes 2, 1 instead.
constexpr U8 ColourEscapeBytes[10] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 14};
constexpr U8 ColourResetByte = 15; // "\cr"
constexpr U8 ColourPushByte = 16;  // "\cp"
constexpr U8 ColourPopByte = 17;   // "\co"

// 0..15 for "0".."9", "A".."F" and "a".."f"; -1 for any other character.
S32 hexDigitValue(char c);

// Decodes "\n", "\r", "\t", "\xHH" (exactly two hexadecimal digits), the colour escapes,
// and a backslash before any other character (that character). Returns false on "\x"
// without two hexadecimal digits, "\c" with an unknown code, or a backslash ending the
// text; the text is then decoded up to the bad escape and holds the rest unchanged.
bool collapseEscapeInPlace(char* text);

// Encodes source into destination of sizeBytes bytes (negative: four times the length of
// source plus one, always enough): quotes and backslash get a backslash, line ends and
// tab become "\r", "\n", "\t", colour bytes their escapes, other control bytes "\xHH".
// The result is always NUL-terminated; when it does not fit, it is cut and an error names
// the characters lost. collapseEscapeInPlace restores every text not beginning with byte 1.
void expandEscape(char* destination, const char* source, S32 sizeBytes);
