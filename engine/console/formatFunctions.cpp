// Script functions that format one value with a printf-style format: "formatInt",
// "formatFloat" and "formatString".
//
// The format comes from script, so it never reaches printf unchecked: it must hold exactly
// one conversion, of the kind that matches the value, with flags that conversion defines
// and a width and precision written as digits no larger than the result buffer. "%%" is a
// literal percent sign. "*", "%n", positions ("%1$d") and length modifiers are refused. A
// refused format, or a result too long for its buffer, logs one line and gives the empty
// text.
#include "console/formatFunctions.h"

#include "console/consoleFunctions.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "platform/platformString.h"

namespace {

enum class ValueKind {
    Int,
    Float,
    Text,
};

// Each conversion character with the value kind it prints, the flags defined for it and
// whether an integer goes to it as unsigned.
struct Conversion {
    char character;
    ValueKind kind;
    const char* flags;
    bool isUnsigned;
};

const Conversion FormatFunctionsConversions[] = {
    {'d', ValueKind::Int, "-+ 0", false},    {'i', ValueKind::Int, "-+ 0", false},
    {'u', ValueKind::Int, "-0", true},       {'o', ValueKind::Int, "-0#", true},
    {'x', ValueKind::Int, "-0#", true},      {'X', ValueKind::Int, "-0#", true},
    {'f', ValueKind::Float, "-+ #0", false}, {'F', ValueKind::Float, "-+ #0", false},
    {'e', ValueKind::Float, "-+ #0", false}, {'E', ValueKind::Float, "-+ #0", false},
    {'g', ValueKind::Float, "-+ #0", false}, {'G', ValueKind::Float, "-+ #0", false},
    {'a', ValueKind::Float, "-+ #0", false}, {'A', ValueKind::Float, "-+ #0", false},
    {'s', ValueKind::Text, "-", false},
};

constexpr U32 NumberResultSize = 64;
constexpr U32 TextResultSize = 4096;

const Conversion* findConversion(char character) {
    for (const Conversion& conversion : FormatFunctionsConversions) {
        if (conversion.character == character) {
            return &conversion;
        }
    }
    return nullptr;
}

// Reads a run of digits; false when its value exceeds limit.
bool readBoundedNumber(const char*& cursor, U32 limit) {
    U32 value = 0;
    for (; isDigitChar(U8(*cursor)); ++cursor) {
        value = value * 10 + U32(*cursor - '0');
        if (value > limit) {
            return false;
        }
    }
    return true;
}

// One conversion after its "%": flags, width, optional precision and the conversion
// character; null when it is not one for a value of kind. cursor ends behind it.
const Conversion* readConversion(const char*& cursor, ValueKind kind, U32 limit) {
    const char* flagsStart = cursor;
    while (*cursor && stringFindChar("-+ #0", *cursor)) {
        ++cursor;
    }
    const char* flagsEnd = cursor;
    if (!readBoundedNumber(cursor, limit)) {
        return nullptr;
    }
    if (*cursor == '.') {
        ++cursor;
        if (!readBoundedNumber(cursor, limit)) {
            return nullptr;
        }
    }
    const Conversion* conversion = findConversion(*cursor);
    if (!conversion || conversion->kind != kind) {
        return nullptr;
    }
    for (const char* flag = flagsStart; flag < flagsEnd; ++flag) {
        if (!stringFindChar(conversion->flags, *flag)) {
            return nullptr;
        }
    }
    ++cursor;
    return conversion;
}

// The one conversion of format when it has exactly one for a value of kind, with width
// and precision of at most limit; null otherwise.
const Conversion* findSingleConversion(const char* format, ValueKind kind, U32 limit) {
    const Conversion* found = nullptr;
    for (const char* cursor = format; *cursor;) {
        if (*cursor != '%') {
            ++cursor;
        } else if (cursor[1] == '%') {
            cursor += 2;
        } else {
            ++cursor;
            const Conversion* conversion = readConversion(cursor, kind, limit);
            if (!conversion || found) {
                return nullptr;
            }
            found = conversion;
        }
    }
    return found;
}

// The format's conversion for a result of size bytes; null, with a log line, when the
// format is refused.
const Conversion* checkFormat(const char* function, const char* format, ValueKind kind, U32 size) {
    const Conversion* conversion = findSingleConversion(format, kind, size - 1);
    if (!conversion) {
        Con::logErrorIn(Con::LogSystem::Script, "%s: unusable format '%s'", function, format);
    }
    return conversion;
}

// The result, or the empty text when it did not fit (a cut number would be wrong).
const char* finish(const char* function, const char* format, const char* result, S32 written) {
    if (written >= 0) {
        return result;
    }
    Con::logErrorIn(Con::LogSystem::Script, "%s: result of format '%s' too long", function, format);
    return "";
}

} // namespace

Con::ScriptFormatResult Con::formatScriptInt(char* buffer, U32 size, const char* format,
                                             S32 value) {
    const Conversion* conversion = findSingleConversion(format, ValueKind::Int, size - 1);
    if (!conversion) {
        return ScriptFormatResult::Refused;
    }
    const S32 written = conversion->isUnsigned ? formatBuffer(buffer, size, format, U32(value))
                                               : formatBuffer(buffer, size, format, value);
    return written >= 0 ? ScriptFormatResult::Done : ScriptFormatResult::TooLong;
}

// Each format is checked to take exactly the one value passed before it is used.

ConsoleFunction(formatInt, const char*, 3, 3, "") {
    char* result = Con::allocReturnString(NumberResultSize);
    switch (Con::formatScriptInt(result, NumberResultSize, argv[1], stringToInt(argv[2]))) {
    case Con::ScriptFormatResult::Done:
        return result;
    case Con::ScriptFormatResult::Refused:
        Con::logErrorIn(Con::LogSystem::Script, "formatInt: unusable format '%s'", argv[1]);
        return "";
    case Con::ScriptFormatResult::TooLong:
        break;
    }
    return finish("formatInt", argv[1], result, -1);
}

ConsoleFunction(formatFloat, const char*, 3, 3, "") {
    if (!checkFormat("formatFloat", argv[1], ValueKind::Float, NumberResultSize)) {
        return "";
    }
    char* result = Con::allocReturnString(NumberResultSize);
    S32 written = formatBuffer(result, NumberResultSize, argv[1], double(stringToFloat(argv[2])));
    return finish("formatFloat", argv[1], result, written);
}

ConsoleFunction(formatString, const char*, 3, 3, "") {
    if (!checkFormat("formatString", argv[1], ValueKind::Text, TextResultSize)) {
        return "";
    }
    char* result = Con::allocReturnString(TextResultSize);
    S32 written = formatBuffer(result, TextResultSize, argv[1], argv[2]);
    return finish("formatString", argv[1], result, written);
}
