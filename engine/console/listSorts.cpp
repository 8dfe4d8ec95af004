// The script functions that sort and de-duplicate word, field and record lists.
#include "console/consoleFunctions.h"
#include "console/stringFunctions.h"
#include "console/stringJoin.h"
#include "console/stringMap.h"
#include "console/tokenLists.h"
#include "core/stringSplit.h"
#include "core/vector.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

#include <algorithm>
#include <cmath>

namespace {

// How each kind of list splits for sorting, and what it joins with. Records split at
// carriage returns too but join with line feeds only, so the result splits back into the
// same records.
struct SortKind {
    const char* separators;
    char joiner;
};
constexpr SortKind WordSort = {" ", ' '};
constexpr SortKind FieldSort = {"\t", '\t'};
constexpr SortKind RecordSort = {"\n\r", '\n'};
constexpr const char* NumberSeparators = " \t\n\r";

// The longest text of one sorted number.
constexpr U32 NumberTextSize = 16;

bool flagOr(S32 argc, const char** argv, S32 index, bool fallback) {
    return argc > index ? stringToBool(argv[index]) : fallback;
}

// Copies the text into storage with every separator made a NUL and collects the starts
// of its first count items.
void splitInPlace(const char* text, const char* separators, U32 count, Vector<char>& storage,
                  Vector<const char*>& items) {
    U32 length = stringLength(text);
    storage.setSize(length + 1);
    memoryCopy(storage.data(), text, length + 1);
    items.clear();
    char* at = storage.data();
    for (U32 i = 0; i < count; ++i) {
        items.pushBack(at);
        while (*at && !charInSet(separators, *at)) {
            ++at;
        }
        *at++ = '\0';
    }
}

const char* sortList(S32 argc, const char** argv, const SortKind& kind) {
    U32 count = countTokens(argv[1], kind.separators);
    if (count < 2) {
        return argv[1];
    }
    bool ignoreCase = flagOr(argc, argv, 2, true);
    bool ascending = flagOr(argc, argv, 3, true);
    Vector<char> storage;
    Vector<const char*> items;
    splitInPlace(argv[1], kind.separators, count, storage, items);
    std::sort(items.begin(), items.end(), [=](const char* a, const char* b) {
        S32 order = ignoreCase ? stringCompareNoCase(a, b) : stringCompare(a, b);
        return ascending ? order < 0 : order > 0;
    });
    return joinStringVector(items, kind.joiner, true);
}

// A strict order for the sort even with "nan" among the numbers: those go last.
bool numberBefore(F32 a, F32 b, bool ascending) {
    if (std::isnan(a)) {
        return false;
    }
    if (std::isnan(b)) {
        return true;
    }
    return ascending ? a < b : a > b;
}

const char* printNumbers(const Vector<F32>& values) {
    char* result = allocResultText(U64(values.size()) * NumberTextSize + 1, "SortNumbers");
    if (!result) {
        return "";
    }
    char* out = result;
    *out = '\0';
    for (U32 i = 0; i < values.size(); ++i) {
        char number[NumberTextSize];
        formatBuffer(number, sizeof(number), i == 0 ? "%g" : " %g", double(values[i]));
        out = stringCopy(out, number) + stringLength(number);
    }
    return result;
}

// Each distinct item once, with the spelling of its first occurrence (items equal but for
// letter case are one item), in descending order ignoring case.
const char* dedupeList(const char* text, char separator) {
    Vector<StringTableEntry> pieces;
    explodeStringToStringVector(pieces, text, separator, true);
    StringMap distinct(true);
    for (StringTableEntry piece : pieces) {
        if (!distinct.get(piece)) {
            distinct.put(piece, "");
        }
    }
    Vector<const char*> keys;
    distinct.collectKeys(keys);
    std::reverse(keys.begin(), keys.end());
    return joinStringVector(keys, separator, true);
}

} // namespace

ConsoleFunction(SortWords, const char*, 2, 4, "") {
    return sortList(argc, argv, WordSort);
}

ConsoleFunction(SortFields, const char*, 2, 4, "") {
    return sortList(argc, argv, FieldSort);
}

ConsoleFunction(SortRecords, const char*, 2, 4, "") {
    return sortList(argc, argv, RecordSort);
}

// SortNumbers(text [, ascending]): a fourth argument is accepted and ignored.
ConsoleFunction(SortNumbers, const char*, 2, 4, "") {
    U32 count = countTokens(argv[1], NumberSeparators);
    if (count < 2) {
        return argv[1];
    }
    bool ascending = flagOr(argc, argv, 2, true);
    Vector<char> storage;
    Vector<const char*> items;
    splitInPlace(argv[1], NumberSeparators, count, storage, items);
    Vector<F32> values;
    for (const char* item : items) {
        values.pushBack(stringToFloat(item));
    }
    std::sort(values.begin(), values.end(),
              [=](F32 a, F32 b) { return numberBefore(a, b, ascending); });
    return printNumbers(values);
}

ConsoleFunction(dedupeWords, const char*, 2, 2, "") {
    return dedupeList(argv[1], ' ');
}

ConsoleFunction(dedupeFields, const char*, 2, 2, "") {
    return dedupeList(argv[1], '\t');
}

ConsoleFunction(dedupeRecords, const char*, 2, 2, "") {
    return dedupeList(argv[1], '\n');
}
