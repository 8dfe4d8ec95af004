// The URL coding of request parameters: "name=value" pairs joined by "&", both texts
// escaped so that an "&" or "=" inside them never splits a field, and the decoding of
// such text.
#pragma once

#include <string>

// The engine's URL encoding of a text (reserved characters, blanks and bytes from 128 up
// as "%XX").
std::string urlEncoded(const char* text);
// "%XX" escapes turned back into bytes; a "%" without two hex digits stays as it is.
std::string urlDecoded(const char* text, std::string::size_type length);
// Appends "name=value" with both escaped, after an "&" when pairs is not empty.
void appendEncodedPair(std::string& pairs, const char* name, const char* value);
