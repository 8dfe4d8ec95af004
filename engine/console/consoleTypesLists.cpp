// The list console types: growable arrays of integers, floats and bools. Set from one text
// of numbers or from one argument per element; read back as the numbers one space apart.
#include "console/consoleTypes.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "console/stringStack.h"
#include "core/log.h"
#include "core/vector.h"
#include "platform/platformString.h"

#include <cstdarg>

S32 TypeS32Vector = -1;
S32 TypeF32Vector = -1;
S32 TypeBoolVector = -1;

namespace {

// Longest text of one element: "-2147483648", "-1.17549e-38", "1".
constexpr U32 IntItemChars = 11;
constexpr U32 FloatItemChars = 15;
constexpr U32 BoolItemChars = 1;
// A list text longer than this is cut after its last whole element.
constexpr U64 ListTextMaxBytes = U64(1) << 24;

// The start of every number of a list text. From the start of the text, a number is read
// (white space before it is skipped); the next number is looked for after the first space
// behind it. The list ends at the first place that holds no number, or after a number
// with no space behind it. skipFormat reads one number without storing it and counts the
// characters read ("%*d%n", "%*g%n").
void findListNumbers(const char* text, const char* skipFormat, Vector<const char*>& starts) {
    const char* cursor = text;
    while (cursor) {
        S32 consumed = -1;
        scanString(cursor, skipFormat, &consumed);
        if (consumed < 0) {
            return;
        }
        starts.pushBack(cursor);
        const char* space = stringFindChar(cursor + consumed, ' ');
        cursor = space ? space + 1 : nullptr;
    }
}

// Builds a list text: elements one space apart in a return text sized for the count.
class ListTextWriter {
public:
    ListTextWriter(U32 count, U32 itemChars) {
        U64 size = U64(count) * (itemChars + 1) + 1;
        mSize = static_cast<U32>(size < ListTextMaxBytes ? size : ListTextMaxBytes);
        mText = Con::allocReturnString(mSize);
        mText[0] = '\0';
    }

    void append(const char* format, ...) ENV_PRINTF_FORMAT(2, 3) {
        if (mFull) {
            return;
        }
        U32 start = mLength;
        if (mLength > 0) {
            appendSeparator();
        }
        va_list arguments;
        va_start(arguments, format);
        S32 written = formatBufferV(mText + mLength, mSize - mLength, format, arguments);
        va_end(arguments);
        if (written < 0) {
            mText[start] = '\0';
            mLength = start;
            mFull = true;
            return;
        }
        mLength += U32(written);
    }

    const char* text() const { return mText; }

private:
    void appendSeparator() {
        if (mLength + 1 < mSize) {
            mText[mLength++] = ' ';
            mText[mLength] = '\0';
        }
    }

    char* mText = nullptr;
    U32 mSize = 0;
    U32 mLength = 0;
    bool mFull = false;
};

const char* const ListUsageExample = "\"a b c ...\"";

// Fills values from a list text, from one argument per element, or logs the usage.
template <class T>
void setList(Vector<T>& values, S32 argc, const char** argv, const char* skipFormat,
             T (*convert)(const char* text), const char* elementName) {
    values.clear();
    if (argc == 1) {
        Vector<const char*> starts;
        findListNumbers(argv[0], skipFormat, starts);
        for (const char* start : starts) {
            values.pushBack(convert(start));
        }
    } else if (argc > 1) {
        for (S32 i = 0; i < argc; ++i) {
            values.pushBack(convert(argv[i]));
        }
    } else {
        Con::logInfo("Vector<%s> must be set as { a, b, c, ... } or %s", elementName,
                     ListUsageExample);
    }
}

S32 intOf(const char* text) {
    return stringToInt(text);
}
F32 floatOf(const char* text) {
    return stringToFloat(text);
}
// A word of a list text is true when its integer is not 0; an argument by stringToBool.
U8 listWordBool(const char* text) {
    return stringToInt(text) != 0 ? 1 : 0;
}
U8 argumentBool(const char* text) {
    return stringToBool(text) ? 1 : 0;
}

class S32VectorType : public ConsoleBaseType {
public:
    S32VectorType() : ConsoleBaseType(sizeof(Vector<S32>), &TypeS32Vector, "TypeS32Vector") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        setList(*static_cast<Vector<S32>*>(data), argc, argv, "%*d%n", &intOf, "S32");
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        const Vector<S32>& values = *static_cast<const Vector<S32>*>(data);
        ListTextWriter writer(values.size(), IntItemChars);
        for (S32 value : values) {
            writer.append("%d", value);
        }
        return writer.text();
    }
    const char* getTypeClassName() override { return "intList"; }
};

class F32VectorType : public ConsoleBaseType {
public:
    F32VectorType() : ConsoleBaseType(sizeof(Vector<F32>), &TypeF32Vector, "TypeF32Vector") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        setList(*static_cast<Vector<F32>*>(data), argc, argv, "%*g%n", &floatOf, "F32");
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        const Vector<F32>& values = *static_cast<const Vector<F32>*>(data);
        ListTextWriter writer(values.size(), FloatItemChars);
        for (F32 value : values) {
            writer.append("%g", double(value));
        }
        return writer.text();
    }
    const char* getTypeClassName() override { return "floatList"; }
};

// Elements are bytes; only a stored 1 reads back as "1".
class BoolVectorType : public ConsoleBaseType {
public:
    BoolVectorType() : ConsoleBaseType(sizeof(Vector<U8>), &TypeBoolVector, "TypeBoolVector") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        Vector<U8>& values = *static_cast<Vector<U8>*>(data);
        setList(values, argc, argv, "%*d%n", argc == 1 ? &listWordBool : &argumentBool, "bool");
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        const Vector<U8>& values = *static_cast<const Vector<U8>*>(data);
        ListTextWriter writer(values.size(), BoolItemChars);
        for (U8 value : values) {
            writer.append("%d", value == 1 ? 1 : 0);
        }
        return writer.text();
    }
    const char* getTypeClassName() override { return "boolList"; }
};

S32VectorType gS32VectorType;
F32VectorType gF32VectorType;
BoolVectorType gBoolVectorType;

} // namespace
