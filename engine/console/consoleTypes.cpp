// The scalar console types: interned texts, file names, numbers, bool, enum and flag.
#include "console/consoleTypes.h"

#include "console/callStack.h"
#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "core/log.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

// The ids start from a constant, which the language puts in place before any constructor runs, so
// this -1 cannot overwrite an id that a descriptor has already set, whatever order the source
// files initialise in.
S32 TypeString = -1;
S32 TypeCaseString = -1;
S32 TypeFilename = -1;
S32 TypeS8 = -1;
S32 TypeU32 = -1;
S32 TypeS32 = -1;
S32 TypeF32 = -1;
S32 TypeBool = -1;
S32 TypeEnum = -1;
S32 TypeFlag = -1;

namespace {

constexpr U32 FilenameBufferSize = 1024;

// A field that was never set may hold null; it reads as an empty text, so callers need no null
// check. Otherwise the stored pointer itself is returned, without a copy into a return text.
const char* storedText(const void* data) {
    StringTableEntry text = *static_cast<const StringTableEntry*>(data);
    return text ? text : "";
}

// A text kept interned, so that fields of it compare by pointer.
class InternedTextType : public ConsoleBaseType {
public:
    // One class serves both TypeString and TypeCaseString; they differ only in the id they fill,
    // their names, their message and whether letter case counts when a text is interned.
    InternedTextType(S32* typeIdOut, const char* typeName, const char* className,
                     bool caseSensitive, const char* multipleArgsMessage)
        : ConsoleBaseType(sizeof(StringTableEntry), typeIdOut, typeName), mClassName(className),
          mCaseSensitive(caseSensitive), mMultipleArgsMessage(multipleArgsMessage) {}

    // The field holds just a pointer to the interned text, so replacing a value frees nothing. A
    // wrong argument count leaves the old pointer in place.
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (Con::isSingleArgument(argc, mMultipleArgsMessage)) {
            *static_cast<StringTableEntry*>(data) = internString(argv[0], mCaseSensitive);
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override { return storedText(data); }
    const char* getTypeClassName() override { return mClassName; }

private:
    const char* mClassName;
    bool mCaseSensitive;
    const char* mMultipleArgsMessage;
};

// A path stored with "~/" and "./" expanded against the running script's file.
class FilenameType : public ConsoleBaseType {
public:
    FilenameType() : ConsoleBaseType(sizeof(StringTableEntry), &TypeFilename, "TypeFilename") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (!Con::isSingleArgument(
                argc, "(TypeFilename) Cannot set multiple args to a single filename.")) {
            return;
        }
        // The expanded path lives on the stack only for this call, so it has to be interned before
        // the field can point to it. When expansion fails the field keeps its earlier path.
        char expanded[FilenameBufferSize];
        if (expand(argv[0], expanded, sizeof(expanded))) {
            *static_cast<StringTableEntry*>(data) = internString(expanded, false);
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override { return storedText(data); }
    const char* getTypeClassName() override { return "filename"; }
    // The result is either the caller's buffer or the original text, so the caller must go on with
    // the returned pointer and not assume that the buffer was filled.
    const char* prepareValue(const char* text, char* buffer, U32 bufferSize) override {
        return expand(text, buffer, bufferSize) ? buffer : text;
    }

private:
    // Shared by setData and prepareValue, so a path that cannot be resolved logs the same warning
    // from both. The buffer counts as filled only when this returns true.
    static bool expand(const char* path, char* buffer, U32 bufferSize) {
        if (Con::resolveScriptPath(buffer, bufferSize, path)) {
            return true;
        }
        Con::logWarning("(TypeFilename) illegal filename detected: %s", path);
        return false;
    }
};

// The low 8 bits of an integer text; reads back unsigned.
class S8Type : public ConsoleBaseType {
public:
    S8Type() : ConsoleBaseType(sizeof(U8), &TypeS8, "TypeS8") {}

    // The cast keeps the value modulo 256: "300" stores 44, and "-1" stores 255, which getData
    // then writes as "255".
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (Con::isSingleArgument(argc, "(TypeU8) Cannot set multiple args to a single S32.")) {
            *static_cast<U8*>(data) = static_cast<U8>(stringToInt(argv[0]));
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        return Con::formatReturnText(Con::NumberTextSize, "%d", *static_cast<const U8*>(data));
    }
    const char* getTypeClassName() override { return "char"; }
};

// Negative texts wrap modulo 2^32; texts beyond 32 bits give U32_MAX.
class U32Type : public ConsoleBaseType {
public:
    U32Type() : ConsoleBaseType(sizeof(U32), &TypeU32, "TypeU32") {}

    // The text is read in base 10. By the wrap described above, "-1" stores 4294967295 and reads
    // back as that number.
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (Con::isSingleArgument(argc, "(TypeU32) Cannot set multiple args to a single U32.")) {
            *static_cast<U32*>(data) = stringToUnsigned(argv[0], nullptr, 10);
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        return Con::formatReturnText(Con::NumberTextSize, "%u", *static_cast<const U32*>(data));
    }
    const char* getTypeClassName() override { return "uint"; }
};

class S32Type : public ConsoleBaseType {
public:
    S32Type() : ConsoleBaseType(sizeof(S32), &TypeS32, "TypeS32") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (Con::isSingleArgument(argc, "(TypeS32) Cannot set multiple args to a single S32.")) {
            *static_cast<S32*>(data) = stringToInt(argv[0]);
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        return Con::formatReturnText(Con::NumberTextSize, "%d", *static_cast<const S32*>(data));
    }
    const char* getTypeClassName() override { return "int"; }
};

class F32Type : public ConsoleBaseType {
public:
    F32Type() : ConsoleBaseType(sizeof(F32), &TypeF32, "TypeF32") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (Con::isSingleArgument(argc, "(TypeF32) Cannot set multiple args to a single F32.")) {
            *static_cast<F32*>(data) = stringToFloat(argv[0]);
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        F32 value = *static_cast<const F32*>(data);
        // "%g" keeps six significant digits, so 1234567 reads back as "1.23457e+06"; setting a
        // field from its own text can therefore change its value slightly.
        return Con::formatReturnText(Con::NumberTextSize, "%g", double(value));
    }
    const char* getTypeClassName() override { return "float"; }
};

// One byte holding 0 or 1; a native bool field is such a byte.
static_assert(sizeof(bool) == 1, "TypeBool stores a bool as one byte");
class BoolType : public ConsoleBaseType {
public:
    BoolType() : ConsoleBaseType(sizeof(U8), &TypeBool, "TypeBool") {}

    // Storing exactly 1 or 0 matters because native code may read the same byte as a bool, for
    // which other byte values are not valid.
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        if (Con::isSingleArgument(argc, "(TypeBool) Cannot set multiple args to a single bool.")) {
            *static_cast<U8*>(data) = stringToBool(argv[0]) ? 1 : 0;
        }
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        // Both results are literals, so reading a bool takes no return text. A nonzero byte of any
        // value reads as "1".
        return *static_cast<const U8*>(data) ? "1" : "0";
    }
    const char* getTypeClassName() override { return "bool"; }
};

// A value named by the labels of the field's enum table (any letter case); a text that
// names no label stores 0.
class EnumType : public ConsoleBaseType {
public:
    // The value is read and written as a whole S32, so a native enum field of this type must be
    // four bytes wide.
    EnumType() : ConsoleBaseType(sizeof(S32), &TypeEnum, "TypeEnum") {}

    // Unlike the other scalar types, a wrong argument count is ignored without a log line; the
    // field keeps its value.
    void setData(void* data, S32 argc, const char** argv, const EnumTable* table, U32) override {
        if (argc == 1) {
            *static_cast<S32*>(data) = valueOf(table, argv[0]);
        }
    }
    const char* getData(void* data, const EnumTable* table, U32) override {
        return labelOf(table, *static_cast<const S32*>(data));
    }
    const char* getTypeClassName() override { return "enumval"; }

private:
    static S32 valueOf(const EnumTable* table, const char* label) {
        // A null table ends the loop at once, as if it had no labels. When a label appears twice,
        // the first entry wins.
        for (S32 i = 0; table && i < table->count; ++i) {
            if (stringCompareNoCase(table->table[i].label, label) == 0) {
                return table->table[i].index;
            }
        }
        // A table may also give 0 to a real label, so a stored 0 does not show whether the text
        // was recognised.
        return 0;
    }
    // When several labels share one value the first in the table is returned, so a field set by a
    // later label reads back under the earlier one.
    static const char* labelOf(const EnumTable* table, S32 value) {
        for (S32 i = 0; table && i < table->count; ++i) {
            if (table->table[i].index == value) {
                return table->table[i].label;
            }
        }
        // The value has no label in this table, or the field has no table.
        return "";
    }
};

// The bits of the flag mask inside a U32: set by a true text, cleared by a false one.
class FlagType : public ConsoleBaseType {
public:
    FlagType() : ConsoleBaseType(sizeof(U32), &TypeFlag, "TypeFlag") {}

    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32 flagMask) override {
        bool on = true;
        if (argc == 1) {
            on = stringToBool(argv[0]);
        } else {
            Con::logInfo("flag must be true or false");
        }
        U32& bits = *static_cast<U32*>(data);
        // Bits outside the mask are kept, so several flag fields can share one U32. With mask 0x4
        // and bits 0x3, true gives 0x7 and a following false gives 0x3 again.
        bits = on ? (bits | flagMask) : (bits & ~flagMask);
    }
    const char* getData(void* data, const EnumTable*, U32 flagMask) override {
        // For a mask of several bits, one set bit is enough to read "true".
        return (*static_cast<const U32*>(data) & flagMask) ? "true" : "false";
    }
    const char* getTypeClassName() override { return "flag"; }
};

// These objects exist for their constructors, which run during static initialisation and hand over
// the address of each type's id. They must stay at namespace scope so that they are registered
// before console start-up builds the type table, and so that they live as long as the program uses
// the types.
InternedTextType gStringType(&TypeString, "TypeString", "string", false,
                             "(TypeString) Cannot set multiple args to a single string.");
InternedTextType gCaseStringType(&TypeCaseString, "TypeCaseString", "caseString", true,
                                 "(TypeCaseString) Cannot set multiple args to a single "
                                 "string.");
FilenameType gFilenameType;
S8Type gS8Type;
U32Type gU32Type;
S32Type gS32Type;
F32Type gF32Type;
BoolType gBoolType;
EnumType gEnumType;
FlagType gFlagType;

} // namespace
