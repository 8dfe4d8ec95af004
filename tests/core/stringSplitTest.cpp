// Splitting texts into interned pieces and integers.
#include "core/stringSplit.h"

#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Checks how one text becomes many pieces, first as interned strings, then as integers. The helper
// copies the pieces into std::string, so a table of cases can compare them by text, and it checks
// that the returned count equals the vector's size. Interning itself is checked separately, by
// comparing pointers.
std::vector<std::string> split(const char* text, char separator) {
    Vector<StringTableEntry> pieces;
    U32 count = explodeStringToStringVector(pieces, text, separator, true);
    EXPECT_EQ(count, pieces.size());
    std::vector<std::string> out;
    for (StringTableEntry piece : pieces) {
        out.push_back(piece);
    }
    return out;
}
} // namespace

TEST(ExplodeStringToStringVector, SeparatorRules) {
    struct Case { const char* text; std::vector<std::string> pieces; };
    // A separator ends a piece, so one at the end adds no empty piece after it: "a,,b," gives
    // three pieces and "," gives one.
    const Case cases[] = {
        {"a,,b,", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"", {}},
        {nullptr, {}},
        {",", {""}},
        {"one", {"one"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(split(c.text, ','), c.pieces);
    }
}

TEST(ExplodeStringToStringVector, PiecesAreInterned) {
    Vector<StringTableEntry> pieces;
    explodeStringToStringVector(pieces, "mesh Mesh", ' ', false);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], internString("mesh"));
    EXPECT_EQ(pieces[1], pieces[0]);
}

TEST(ExplodeStringToVector, ConvertsPiecesAndRefusesLongOnes) {
    CapturedLog log;
    Vector<S32> values;
    std::string text = "12,-3,," + std::string(40, '9') + ",x,7";
    EXPECT_EQ(explodeStringToVector(values, text.c_str(), ','), 6u);
    // The empty piece, the 40 nines and "x" become 0 but keep their places, so 7 stays at index 5.
    const S32 expected[] = {12, -3, 0, 0, 0, 7};
    ASSERT_EQ(values.size(), 6u);
    for (U32 i = 0; i < 6; ++i) {
        EXPECT_EQ(values[i], expected[i]) << i;
    }
    // An empty or non-numeric piece does not log this line.
    EXPECT_EQ(log.containing("explodeStringToVector(): substring too long").size(), 1u);
}

TEST(ReadWholeNumbers, SkipsWhatStartsNoNumber) {
    struct Case { const char* text; std::vector<S32> values; };
    // In " x4,5;y " the x is passed over and the digit right behind it still counts.
    const Case cases[] = {
        {nullptr, {}},          {"", {}},
        {"12  7 -3", {12, 7, -3}}, {" x4,5;y ", {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        const Vector<S32> values = readWholeNumbers(c.text);
        EXPECT_EQ(std::vector<S32>(values.begin(), values.end()), c.values);
    }
}
