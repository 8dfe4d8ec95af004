// The wildcard matcher of file and variable patterns.
#pragma once

#include "platform/types.h"

// "?" stands for any one character and "*" for a run of characters that ends just before
// the pattern character after the "*", found by exact byte whatever caseSensitive says
// (so "*?" and "**" look for a literal "?" or "*"; a final "*" needs at least one
// character). Other characters compare exactly, or after folding a..z to A..Z when
// caseSensitive is false. True when the whole text matches; false for a null argument.
bool matchWildcard(const char* pattern, const char* text, bool caseSensitive);
