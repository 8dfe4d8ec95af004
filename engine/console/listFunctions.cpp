// The script functions over word, field and record lists: items by index, ranges, counts,
// searches, the first and the other words, and the token walks.
#include "console/tokenLists.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/scriptEvalState.h"
#include "console/stringFunctions.h"
#include "core/vector.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

namespace {

// Searches compare with fewer separators than the other list functions.
constexpr const char* WordFindSeparators = " ";
constexpr const char* FieldFindSeparators = "\t";
constexpr const char* RecordFindSeparators = "\n\r";

constexpr S32 DefaultRangeEnd = 1000000;

S32 rangeEnd(const ConsoleArguments& args) {
    return args.count() > 3 ? args.integer(3) : DefaultRangeEnd;
}

// The search is case-sensitive only when the third argument says so.
S32 findItem(S32 argc, const char** argv, const char* set) {
    bool caseSensitive = argc > 3 && stringToBool(argv[3]);
    return findToken(argv[1], argv[2], set, caseSensitive);
}

// A script function runs with a call frame and stores in its local; outside any function
// the token goes to the global.
void storeToken(const char* variable, const char* start, U32 length) {
    Vector<char> token;
    token.setSize(length + 1);
    memoryCopy(token.data(), start, length);
    token[length] = '\0';
    if (gEvalState.frameCount() > 0) {
        Con::setLocalVariable(variable, token.data());
    } else {
        Con::setVariableValue(variable, token.data());
    }
}

const char* skipDelimiters(const char* at, const char* delimiters) {
    while (charInSet(delimiters, *at)) {
        ++at;
    }
    return at;
}

const char* tokenEnd(const char* at, const char* delimiters) {
    while (*at && !charInSet(delimiters, *at)) {
        ++at;
    }
    return at;
}

} // namespace

// ---- Items by index -----------------------------------------------------------------------

ConsoleFunctionArguments(getWord, const char*, 3, 3, "") {
    return extractToken(args.text(1), args.integer(2), WordSeparators);
}

ConsoleFunctionArguments(getField, const char*, 3, 3, "") {
    return extractToken(args.text(1), args.integer(2), FieldSeparators);
}

ConsoleFunctionArguments(getRecord, const char*, 3, 3, "") {
    return extractToken(args.text(1), args.integer(2), RecordSeparators);
}

ConsoleFunctionArguments(getWords, const char*, 3, 4, "") {
    return extractTokenRange(args.text(1), args.integer(2), rangeEnd(args), WordSeparators);
}

ConsoleFunctionArguments(getFields, const char*, 3, 4, "") {
    return extractTokenRange(args.text(1), args.integer(2), rangeEnd(args), FieldSeparators);
}

ConsoleFunctionArguments(getRecords, const char*, 3, 4, "") {
    return extractTokenRange(args.text(1), args.integer(2), rangeEnd(args), RecordSeparators);
}

ConsoleFunctionArguments(setWord, const char*, 4, 4, "") {
    return replaceToken(args.text(1), args.integer(2), args.text(3), WordSeparators);
}

ConsoleFunctionArguments(setField, const char*, 4, 4, "") {
    return replaceToken(args.text(1), args.integer(2), args.text(3), FieldSeparators);
}

ConsoleFunctionArguments(setRecord, const char*, 4, 4, "") {
    return replaceToken(args.text(1), args.integer(2), args.text(3), RecordSeparators);
}

ConsoleFunctionArguments(removeWord, const char*, 3, 3, "") {
    return removeToken(args.text(1), args.integer(2), WordSeparators);
}

ConsoleFunctionArguments(removeField, const char*, 3, 3, "") {
    return removeToken(args.text(1), args.integer(2), FieldSeparators);
}

ConsoleFunctionArguments(removeRecord, const char*, 3, 3, "") {
    return removeToken(args.text(1), args.integer(2), RecordSeparators);
}

ConsoleFunctionArguments(getWordCount, S32, 2, 2, "") {
    return S32(countTokens(args.text(1), WordSeparators));
}

ConsoleFunctionArguments(getFieldCount, S32, 2, 2, "") {
    return S32(countTokens(args.text(1), FieldSeparators));
}

ConsoleFunctionArguments(getRecordCount, S32, 2, 2, "") {
    return S32(countTokens(args.text(1), RecordSeparators));
}

// ---- Searches -----------------------------------------------------------------------------

ConsoleFunction(findWord, S32, 3, 4, "") {
    return findItem(argc, argv, WordFindSeparators);
}

ConsoleFunction(findField, S32, 3, 4, "") {
    return findItem(argc, argv, FieldFindSeparators);
}

// A fifth argument is accepted and ignored.
ConsoleFunction(findRecord, S32, 3, 5, "") {
    return findItem(argc, argv, RecordFindSeparators);
}

// ---- First and other words ----------------------------------------------------------------

ConsoleFunction(firstWord, const char*, 2, 2, "") {
    U32 length = stringSpanNotIn(argv[1], " ");
    char* result = allocResultText(U64(length) + 1, "firstWord");
    if (!result) {
        return "";
    }
    memoryCopy(result, argv[1], length);
    result[length] = '\0';
    return result;
}

ConsoleFunction(restWords, const char*, 2, 2, "") {
    const char* space = stringFindChar(argv[1], ' ');
    return space ? space + 1 : "";
}

// ---- Token walks --------------------------------------------------------------------------

// NextToken(text, variable, delimiters): skips the leading delimiters, stores the token up
// to the next delimiter in the variable, and returns the text after the delimiters that
// follow it. The argument text is left as it is.
ConsoleFunction(NextToken, const char*, 4, 4, "") {
    const char* start = skipDelimiters(argv[1], argv[3]);
    const char* end = tokenEnd(start, argv[3]);
    storeToken(argv[2], start, U32(end - start));
    return skipDelimiters(end, argv[3]);
}

// GoodNextToken keeps empty tokens: it skips nothing before the token and returns the text
// after the one delimiter that ended it.
ConsoleFunction(GoodNextToken, const char*, 4, 4, "") {
    const char* end = tokenEnd(argv[1], argv[3]);
    storeToken(argv[2], argv[1], U32(end - argv[1]));
    return *end ? end + 1 : end;
}
