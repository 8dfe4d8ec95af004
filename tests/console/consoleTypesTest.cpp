// The console types: text in, native value, text out.
#include "console/consoleTypes.h"

#include "support/capturedLog.h"
#include "console/consoleBaseType.h"
#include "core/stringTable.h"
#include "core/vector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Room for any scalar or colour value.
struct Slot {
    // Sixteen bytes hold the largest value used, a ColorF of four 4-byte floats, and the alignment
    // suits a pointer. The zero fill makes a string field start as a null pointer.
    alignas(8) U8 bytes[16] = {};
    void* data() { return bytes; }
};

// The address of the text parameter serves as an argument array of one, which is how a single
// script value arrives.
void setText(S32 type, void* data, const char* text, const EnumTable* table = nullptr,
             U32 flagMask = 0) {
    Con::setFieldFromText(type, data, 0, 1, &text, table, flagMask);
}

// The element count becomes the argument count, so an entry with spaces is still one argument: {"1
// 0.5"} passes 1, {"1", "2", "3"} passes 3. The cast is there only because the call takes a
// non-const array.
void setArgs(S32 type, void* data, const std::vector<const char*>& args,
             const EnumTable* table = nullptr, U32 flagMask = 0) {
    Con::setFieldFromText(type, data, 0, S32(args.size()), const_cast<const char**>(args.data()),
                          table, flagMask);
}

// Returns a std::string, so that comparisons in the tests look at characters and not at pointers.
std::string textOf(S32 type, void* data, const EnumTable* table = nullptr, U32 flagMask = 0) {
    return Con::getFieldText(type, data, 0, table, flagMask);
}

// One list of each element type; a list type is given the one it holds.
struct Lists {
    Vector<S32> ints;
    Vector<F32> floats;
    Vector<U8> bools;

    // Whatever is neither the S32 nor the F32 list type gets the bool list, so callers must pass
    // one of the three list types.
    void* of(S32 type) {
        if (type == TypeS32Vector) {
            return &ints;
        }
        return type == TypeF32Vector ? static_cast<void*>(&floats) : static_cast<void*>(&bools);
    }
    // Adding all three sizes gives the size of the one list a case uses, as the others stay empty.
    // An element that landed in the wrong list would still be counted, but the text comparison
    // would miss it.
    U32 count() const { return ints.size() + floats.size() + bools.size(); }
};

// Refusals by these types are logged at info level in the general category, which puts this prefix
// in front of the message.
const char* const Info = "[Inf][General] ";

} // namespace

TEST(ConsoleTypes, RegistryNamesEveryType) {
    struct Case {
        S32 type;
        const char* typeName;
        const char* className;
    };
    const Case cases[] = {
        {TypeString, "TypeString", "string"},
        {TypeCaseString, "TypeCaseString", "caseString"},
        {TypeFilename, "TypeFilename", "filename"},
        {TypeS8, "TypeS8", "char"},
        {TypeU32, "TypeU32", "uint"},
        {TypeS32, "TypeS32", "int"},
        {TypeF32, "TypeF32", "float"},
        {TypeBool, "TypeBool", "bool"},
        {TypeS32Vector, "TypeS32Vector", "intList"},
        {TypeF32Vector, "TypeF32Vector", "floatList"},
        {TypeBoolVector, "TypeBoolVector", "boolList"},
        {TypeEnum, "TypeEnum", "enumval"},
        {TypeFlag, "TypeFlag", "flag"},
        {TypeColorF, "TypeColorF", "ColorF"},
        {TypeColorI, "TypeColorI", "ColorI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        ConsoleBaseType* type = ConsoleBaseType::byTypeId(c.type);
        ASSERT_NE(type, nullptr);
        // The id has to lead to a type that reports the same id; fields store only the id and rely
        // on this round trip.
        EXPECT_EQ(type->typeId(), c.type);
        EXPECT_STREQ(type->typeName(), c.typeName);
        EXPECT_STREQ(type->getTypeClassName(), c.className);
        EXPECT_FALSE(type->isDatablockType());
    }
}

TEST(ConsoleTypes, ScalarsConvertTextBothWays) {
    struct Case {
        S32 type;
        const char* in;
        const char* out;
    };
    // TypeS8 keeps the low byte and reads it back unsigned: 300 - 256 = 44, and -1 gives 255. The
    // 32-bit types stop at their limits, so 99999999999 becomes 4294967295 or 2147483647, while
    // "-1" as U32 wraps to the top value. Numbers end at the first character that does not fit,
    // which turns "12abc" into 12 and "7.9" into 7; text without a leading number gives 0. For a
    // bool, a non-zero number such as "0.5" is true.
    const Case cases[] = {
        {TypeS8, "300", "44"},
        {TypeS8, "-1", "255"},
        {TypeS8, "abc", "0"},
        {TypeU32, "-1", "4294967295"},
        {TypeU32, "4000000000", "4000000000"},
        {TypeU32, "99999999999", "4294967295"},
        {TypeU32, "12abc", "12"},
        {TypeS32, " -42", "-42"},
        {TypeS32, "99999999999", "2147483647"},
        {TypeS32, "7.9", "7"},
        {TypeS32, "x1", "0"},
        {TypeF32, "1.5", "1.5"},
        {TypeF32, "-2.5e3", "-2500"},
        {TypeF32, "abc", "0"},
        {TypeBool, "TRUE", "1"},
        {TypeBool, "2", "1"},
        {TypeBool, "0.5", "1"},
        {TypeBool, "false", "0"},
        {TypeBool, "0", "0"},
        {TypeBool, "abc", "0"},
        {TypeString, "Some Text", "Some Text"},
        {TypeCaseString, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ConsoleBaseType::byTypeId(c.type)->typeName()) + " " + c.in);
        // A new zeroed slot for each case keeps one type's bytes from being read as another's.
        Slot slot;
        setText(c.type, slot.data(), c.in);
        EXPECT_EQ(textOf(c.type, slot.data()), c.out);
    }
}

TEST(ConsoleTypes, SeveralArgumentsToOneValueAreRefused) {
    struct Case {
        S32 type;
        const char* message;
    };
    const Case cases[] = {
        {TypeString, "(TypeString) Cannot set multiple args to a single string."},
        {TypeCaseString, "(TypeCaseString) Cannot set multiple args to a single string."},
        {TypeFilename, "(TypeFilename) Cannot set multiple args to a single filename."},
        {TypeS8, "(TypeU8) Cannot set multiple args to a single S32."},
        {TypeU32, "(TypeU32) Cannot set multiple args to a single U32."},
        {TypeS32, "(TypeS32) Cannot set multiple args to a single S32."},
        {TypeF32, "(TypeF32) Cannot set multiple args to a single F32."},
        {TypeBool, "(TypeBool) Cannot set multiple args to a single bool."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Slot slot;
        // The slot holds "1" and both refused arguments are "0", so a type that took either of
        // them would read back differently.
        setText(c.type, slot.data(), "1");
        // Capturing starts after the valid set, so the single expected line can come only from the
        // refusal.
        CapturedLog log;
        setArgs(c.type, slot.data(), {"0", "0"});
        EXPECT_EQ(textOf(c.type, slot.data()), "1");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, std::string(Info) + c.message);
    }
}

TEST(ConsoleTypes, StringsKeepTheCaseTheyWereFirstInternedWith) {
    // Must run before the field is set: the table keeps the spelling of the first entry, and the
    // upper-case text would otherwise become that entry.
    internString("typesTestWord", false);
    Slot slot;
    setText(TypeString, slot.data(), "TYPESTESTWORD");
    EXPECT_EQ(textOf(TypeString, slot.data()), "typesTestWord");
    // The slot holds the table's own pointer, so equal addresses show that no second entry was
    // made for the upper-case spelling.
    EXPECT_EQ(*reinterpret_cast<StringTableEntry*>(slot.data()),
              internString("typesTestWord", false));
    setText(TypeCaseString, slot.data(), "TYPESTESTWORD");
    // This type looks the text up with its case, so the upper-case spelling gets an entry of its
    // own.
    EXPECT_EQ(textOf(TypeCaseString, slot.data()), "TYPESTESTWORD");
}

TEST(ConsoleTypes, AFieldNeverSetReadsAsTheEmptyText) {
    // The zeroed slot stands for a string member that is still null; reading it must give empty
    // text and not follow the pointer.
    Slot slot;
    EXPECT_EQ(textOf(TypeString, slot.data()), "");
    EXPECT_EQ(textOf(TypeFilename, slot.data()), "");
}

TEST(ConsoleTypes, FilenamesThatCannotBeExpandedAreRefused) {
    Slot slot;
    setText(TypeFilename, slot.data(), "data/shapes/box.dts");
    EXPECT_EQ(textOf(TypeFilename, slot.data()), "data/shapes/box.dts");

    // At 1100 characters the name is too long to expand. The set is refused and the field keeps
    // the path stored above.
    std::string tooLong(1100, 'a');
    CapturedLog log;
    setText(TypeFilename, slot.data(), tooLong.c_str());
    EXPECT_EQ(textOf(TypeFilename, slot.data()), "data/shapes/box.dts");
    EXPECT_EQ(log.containing("(TypeFilename) illegal filename detected: aaa").size(), 1u);

    ConsoleBaseType* type = ConsoleBaseType::byTypeId(TypeFilename);
    char buffer[2048];
    // Compares addresses: when the expanded name fits, prepareValue returns the caller's buffer.
    EXPECT_EQ(type->prepareValue("a/b.cs", buffer, sizeof(buffer)), buffer);
    EXPECT_STREQ(buffer, "a/b.cs");
    char small[8];
    // The path has 14 characters and needs 15 bytes, but the buffer holds 8. The text then comes
    // back as it was given, not cut short, and the refusal is logged. The std::string on the right
    // makes this a comparison of characters.
    EXPECT_EQ(type->prepareValue("a/long/name.cs", small, sizeof(small)),
              std::string("a/long/name.cs"));
    EXPECT_EQ(log.containing("illegal filename detected: a/long/name.cs").size(), 1u);
}

TEST(ConsoleTypes, EnumsMatchLabelsInAnyCase) {
    // Two labels share the value 1 to show which one is read back: the first in the table, so
    // setting "ENABLED" stores 1 and returns "On".
    const EnumTable::Value values[] = {{0, "Off"}, {1, "On"}, {1, "Enabled"}};
    const EnumTable table = {3, values};
    struct Case {
        const char* in;
        S32 value;
        const char* out;
    };
    const Case cases[] = {
        {"on", 1, "On"},
        {"ENABLED", 1, "On"},
        {"Off", 0, "Off"},
        {"bogus", 0, "Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Starts at 7, which no label has, so the 0 expected for "Off" and for the unknown "bogus"
        // must have been written by the set.
        S32 value = 7;
        setText(TypeEnum, &value, c.in, &table);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(textOf(TypeEnum, &value, &table), c.out);
    }
    // A value without a label reads back as empty text.
    S32 value = 5;
    EXPECT_EQ(textOf(TypeEnum, &value, &table), "");
    CapturedLog log;
    // Several arguments leave the value alone as with the scalar types, but here nothing is
    // logged.
    setArgs(TypeEnum, &value, {"On", "Off"}, &table);
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(log.lines().empty());
}

TEST(ConsoleTypes, FlagsSetAndClearOnlyTheirMask) {
    struct Case {
        const char* in;
        U32 before;
        U32 after;
        const char* out;
    };
    // With the mask 0x4, "true" turns 0x1 into 0x5 and "0" turns 0xF into 0xB; the other bits stay
    // as they were. A word that is not true, such as "no", clears the flag.
    const Case cases[] = {
        {"true", 0x1, 0x5, "true"},
        {"1", 0x5, 0x5, "true"},
        {"0", 0xF, 0xB, "false"},
        {"no", 0x4, 0x0, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        U32 bits = c.before;
        setText(TypeFlag, &bits, c.in, nullptr, 0x4);
        EXPECT_EQ(bits, c.after);
        EXPECT_EQ(textOf(TypeFlag, &bits, nullptr, 0x4), c.out);
    }
    U32 bits = 0;
    CapturedLog log;
    setArgs(TypeFlag, &bits, {"0", "0"}, nullptr, 0x4);
    EXPECT_EQ(bits, 0x4u);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, std::string(Info) + "flag must be true or false");
}

TEST(ConsoleTypes, ColorsTakeOneTextOrThreeOrFourArguments) {
    struct Case {
        S32 type;
        std::vector<const char*> args;
        const char* out;
    };
    // A single text is split into words, where missing colour parts become 0 and a missing alpha
    // becomes full: 1 for ColorF, 255 for ColorI. A fifth word is ignored. ColorI parts are stored
    // as bytes and wrap, so 256 gives 0, -1 gives 255 and 300 gives 44. Separate arguments fill
    // one part each, with the same default alpha.
    const Case cases[] = {
        {TypeColorF, {"1 0.5"}, "1 0.5 0 1"},
        {TypeColorF, {"0.1 0.2 0.3 0.4"}, "0.1 0.2 0.3 0.4"},
        {TypeColorF, {"0.1 0.2 0.3 0.4 0.5"}, "0.1 0.2 0.3 0.4"},
        {TypeColorF, {""}, "0 0 0 1"},
        {TypeColorF, {"1", "2", "3"}, "1 2 3 1"},
        {TypeColorF, {"1", "2", "3", "0.5"}, "1 2 3 0.5"},
        {TypeColorI, {"255 0 0"}, "255 0 0 255"},
        {TypeColorI, {"256 -1 3 4"}, "0 255 3 4"},
        {TypeColorI, {"x"}, "0 0 0 255"},
        {TypeColorI, {"1", "2", "3", "4"}, "1 2 3 4"},
        {TypeColorI, {"1", "2", "300"}, "1 2 44 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args[0]) + " of " + std::to_string(c.args.size()));
        Slot slot;
        setArgs(c.type, slot.data(), c.args);
        EXPECT_EQ(textOf(c.type, slot.data()), c.out);
    }
}

TEST(ConsoleTypes, ColorsRefuseOtherArgumentCounts) {
    for (S32 type : {TypeColorF, TypeColorI}) {
        for (const std::vector<const char*>& args :
             {std::vector<const char*>{"1", "2"}, {"1", "2", "3", "4", "5"}}) {
            SCOPED_TRACE(std::string(ConsoleBaseType::byTypeId(type)->typeName()) + " of " +
                         std::to_string(args.size()));
            Slot slot;
            // Sets four parts that differ from the defaults: two arguments taken with defaults
            // would read "1 2 0 1". Five arguments start with the same four numbers, so there the
            // log line is what shows the refusal.
            setText(type, slot.data(), "1 2 3 4");
            CapturedLog log;
            setArgs(type, slot.data(), args);
            EXPECT_EQ(textOf(type, slot.data()), "1 2 3 4");
            ASSERT_EQ(log.lines().size(), 1u);
            EXPECT_EQ(log.lines()[0].text,
                      std::string(Info) + "Color must be set as { r, g, b [,a] }");
        }
    }
}

TEST(ConsoleTypes, ListsReadNumbersUntilTheFirstWordWithout) {
    struct Case {
        S32 type;
        std::vector<const char*> args;
        U32 count;
        const char* out;
    };
    // One argument is a text of numbers that ends at the first word without one: "1 2 x 4" gives
    // two elements, while "12abc 3" gives 12 and 3. Several arguments give one element each, so
    // "x" counts as 0 instead of ending the list. Bools differ in the same way: inside one text
    // "0.5" is read as the integer 0, but as an argument of its own it is true.
    const Case cases[] = {
        {TypeS32Vector, {"1 2 x 4"}, 2, "1 2"},
        {TypeS32Vector, {"  5   6 "}, 2, "5 6"},
        {TypeS32Vector, {"12abc 3"}, 2, "12 3"},
        {TypeS32Vector, {"99999999999 -1"}, 2, "2147483647 -1"},
        {TypeS32Vector, {""}, 0, ""},
        {TypeS32Vector, {" "}, 0, ""},
        {TypeS32Vector, {"1", "2", "x"}, 3, "1 2 0"},
        {TypeF32Vector, {"1.5 -0.25 x 3"}, 2, "1.5 -0.25"},
        {TypeF32Vector, {"2e2"}, 1, "200"},
        {TypeF32Vector, {"0.5", "abc"}, 2, "0.5 0"},
        {TypeBoolVector, {"1 0 5 -2"}, 4, "1 0 1 1"},
        {TypeBoolVector, {"0.5 1"}, 2, "0 1"},
        {TypeBoolVector, {"true", "0.5", "no"}, 3, "1 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args[0]) + " of " + std::to_string(c.args.size()));
        Lists lists;
        // Every set replaces what the list held.
        setText(c.type, lists.of(c.type), "9 9 9 9 9 9");
        setArgs(c.type, lists.of(c.type), c.args);
        EXPECT_EQ(lists.count(), c.count);
        EXPECT_EQ(textOf(c.type, lists.of(c.type)), c.out);
    }
}

TEST(ConsoleTypes, ListsRefuseAnEmptyArgumentList) {
    struct Case {
        S32 type;
        const char* message;
    };
    const Case cases[] = {
        {TypeS32Vector, "Vector<S32> must be set as { a, b, c, ... } or \"a b c ...\""},
        {TypeF32Vector, "Vector<F32> must be set as { a, b, c, ... } or \"a b c ...\""},
        {TypeBoolVector, "Vector<bool> must be set as { a, b, c, ... } or \"a b c ...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Lists lists;
        setText(c.type, lists.of(c.type), "1 2");
        CapturedLog log;
        // Passes a count of 0 with no argument array, so the type must check the count before it
        // reads an argument.
        Con::setFieldFromText(c.type, lists.of(c.type), 0, 0, nullptr, nullptr, 0);
        // A refused scalar keeps its value, but a list ends up empty: the two elements set above
        // are gone.
        EXPECT_EQ(lists.count(), 0u);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, std::string(Info) + c.message);
    }
}

TEST(ConsoleTypes, ListTextsGrowWithTheirElementCount) {
    Vector<U8> bools;
    Vector<S32> ints;
    Vector<F32> floats;
    std::string boolText;
    std::string intText;
    std::string floatText;
    // 3000 elements make texts far longer than a small fixed buffer. S32_MIN takes 11 characters,
    // the most a 32-bit integer can need, so with separators that text has 3000 * 12 - 1 = 35999
    // characters.
    for (U32 i = 0; i < 3000; ++i) {
        bools.pushBack(U8(i % 3));
        ints.pushBack(S32_MIN);
        floats.pushBack(-1.17549435e-38f);
        // The separator goes before each element but the first, so the expected text has no space
        // at its end.
        const char* separator = i ? " " : "";
        // The bytes run through 0, 1 and 2, put in directly and not through text; of these only 1
        // reads back as "1".
        boolText += separator + std::string(i % 3 == 1 ? "1" : "0");
        intText += separator + std::string("-2147483648");
        floatText += separator + std::string("-1.17549e-38");
    }
    EXPECT_EQ(textOf(TypeBoolVector, &bools), boolText);
    EXPECT_EQ(textOf(TypeS32Vector, &ints), intText);
    EXPECT_EQ(textOf(TypeF32Vector, &floats), floatText);
}
