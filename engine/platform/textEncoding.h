// Conversions between the Windows-1252 code page, the single-byte text of the whole program,
// and Unicode: code points both ways, UTF-8 text (at the edges where it arrives and leaves)
// and wide texts.
#pragma once

#include "platform/types.h"

// The Windows-1252 byte of a code point from U+00A0 up, or 0 when the code page has none
// (U+0000..U+009F included: plain ASCII needs no lookup).
U8 unicodeToWindows1252(U32 codePoint);

// The code point of a Windows-1252 byte; the five bytes the code page leaves unused give "?".
U32 windows1252ToUnicode(U8 byte);

// Rewrites UTF-8 text in place as Windows-1252 (never longer). A character the code page
// lacks, and every byte that does not start a well-formed sequence, becomes "@". Returns
// true when nothing had to be replaced; a null text gives true.
bool utf8ToWindows1252InPlace(char* text);

// wideText is UTF-16 whose byte length stands as a U32 just before its first unit, the
// layout of a Windows BSTR. Returns a new Windows-1252 text from memoryAlloc (the caller
// frees it) with "?" for each character the code page lacks, or null for a null argument.
char* bstrToAnsi(const U16* wideText);
