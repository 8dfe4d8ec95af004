// Splitting a text at a separator character into a Vector of pieces.
#pragma once

#include "core/vector.h"

// Interns each piece; returns the number of pieces. A leading separator and two adjacent
// separators give empty pieces; a trailing separator gives none.
U32 explodeStringToStringVector(Vector<StringTableEntry>& pieces, const char* text,
                                char separator, bool caseSensitive);

// Stores each piece as an integer; a piece of 32 characters or more is logged as an error
// and stored as 0.
U32 explodeStringToVector(Vector<S32>& values, const char* text, char separator);

// The whole numbers of the text in order; characters that start no number are skipped, so
// blanks of any count separate them.
Vector<S32> readWholeNumbers(const char* text);
