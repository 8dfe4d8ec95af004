// Word, field and record lists: plain texts whose items are separated by any character of
// a separator set. Items are numbered from 0; two adjacent separators enclose an empty
// item, a leading separator starts with one, and a trailing separator ends the last item
// without starting another.
//
// Text results are script results (Con::allocReturnString); a function that returns its
// argument unchanged may return the argument itself.
#pragma once

#include "platform/types.h"

// The separator sets of getting, setting, removing and counting items.
constexpr const char* WordSeparators = " \t\n";
constexpr const char* FieldSeparators = "\t\n";
constexpr const char* RecordSeparators = "\n";

// Whether c occurs in set; never for the NUL.
bool charInSet(const char* set, char c);
// 0 for the empty text; else the separators, plus 1 when the text does not end with one.
U32 countTokens(const char* text, const char* set);
// Item index; the empty text when there is none.
const char* extractToken(const char* text, S32 index, const char* set);
// Items start to end inclusive with the separators between them as they stand; the empty
// text when end is below start or the text has no item start.
const char* extractTokenRange(const char* text, S32 start, S32 end, const char* set);
// The text with item index replaced by item. Beyond the last item, copies of the set's
// first character are added so that the new item lands at the index. A negative index
// leaves the text unchanged.
const char* replaceToken(const char* text, S32 index, const char* item, const char* set);
// The text without item index and its separator (the one before it for the last item);
// the text itself when there is no such item.
const char* removeToken(const char* text, S32 index, const char* set);
// The index of the first item equal to item, -1 when none. A trailing separator does not
// start an empty last item here.
S32 findToken(const char* text, const char* item, const char* set, bool caseSensitive);
