// The 24 sorting methods of Array: what they order by, how they compare, their direction
// and which of them keep equal entries in order.
#include "console/scriptArray.h"

#include "arrayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Keys and values whose text and numeric orders all differ, so that each of the eight
// orders (key or value, text or number, up or down) is a different listing.
const ArrayPairs Mixed = {{"10", "1"}, {"9", "20"}, {"2", "3"}, {"300", "400"}};

// Sorts a fresh array with one method and returns its listing. The current position is first moved
// to the last entry, so that finding it at 0 afterwards shows that the sort itself moved it back.
std::string sorted(const ArrayPairs& pairs, const char* method,
                   std::vector<const char*> args = {}) {
    Array* array = makeArray(pairs);
    callMethod(array, "moveLast");
    callMethod(array, method, args);
    std::string result = listing(array);
    // An expectation rather than an assertion: a failure still reaches deleteSelf below. It also
    // holds for an empty array.
    EXPECT_EQ(callMethod(array, "getCurrent"), "0") << method;
    array->deleteSelf();
    return result;
}

} // namespace

TEST(ArraySort, EveryMethodOrdersByItsChoices) {
    // Text compares character by character, so "10" < "2" < "300" < "9", while the same keys as
    // numbers run 2, 9, 10, 300.
    const char* const keyText = "10:1 2:3 300:400 9:20";
    const char* const keyTextDown = "9:20 300:400 2:3 10:1";
    const char* const keyNumber = "2:3 9:20 10:1 300:400";
    const char* const keyNumberDown = "300:400 10:1 9:20 2:3";
    // The values split the same way: as text "1" < "20" < "3" < "400", as numbers 1, 3, 20, 400.
    const char* const valueText = "10:1 9:20 2:3 300:400";
    const char* const valueTextDown = "300:400 2:3 9:20 10:1";
    const char* const valueNumber = "10:1 2:3 9:20 300:400";
    const char* const valueNumberDown = "300:400 9:20 2:3 10:1";
    struct Case {
        const char* method;
        std::vector<const char*> args;
        const char* entries;
    };
    // Methods without a final a or d take an optional direction: "1", "2", "true" and "TRUE" sort
    // downwards, while "0", "false", "no" or no argument sort upwards. The methods with an s in
    // front must give the same listings here, because Mixed has no equal keys or values whose
    // order could differ.
    const Case cases[] = {
        {"sort", {}, valueText},         {"sort", {"1"}, valueTextDown},
        {"sorta", {}, valueText},        {"sortd", {}, valueTextDown},
        {"sortk", {}, keyText},          {"sortk", {"true"}, keyTextDown},
        {"sortka", {}, keyText},         {"sortkd", {}, keyTextDown},
        {"sortn", {}, valueNumber},      {"sortn", {"1"}, valueNumberDown},
        {"sortna", {}, valueNumber},     {"sortnd", {}, valueNumberDown},
        {"sortnk", {}, keyNumber},       {"sortnk", {"TRUE"}, keyNumberDown},
        {"sortnka", {}, keyNumber},      {"sortnkd", {}, keyNumberDown},
        {"ssort", {"0"}, valueText},     {"ssort", {"2"}, valueTextDown},
        {"ssorta", {}, valueText},       {"ssortd", {}, valueTextDown},
        {"ssortk", {"false"}, keyText},  {"ssortk", {"1"}, keyTextDown},
        {"ssortka", {}, keyText},        {"ssortkd", {}, keyTextDown},
        {"ssortn", {"no"}, valueNumber}, {"ssortn", {"1"}, valueNumberDown},
        {"ssortna", {}, valueNumber},    {"ssortnd", {}, valueNumberDown},
        {"ssortnk", {}, keyNumber},      {"ssortnk", {"1"}, keyNumberDown},
        {"ssortnka", {}, keyNumber},     {"ssortnkd", {}, keyNumberDown},
    };
    for (const Case& c : cases) {
        // Many methods appear twice, so the trace adds the argument to tell the two rows apart.
        SCOPED_TRACE(std::string(c.method) + "(" + (c.args.empty() ? "" : c.args[0]) + ")");
        EXPECT_EQ(sorted(Mixed, c.method, c.args), c.entries);
    }
}

TEST(ArraySort, TextAndNumberComparisons) {
    struct Case {
        const char* method;
        ArrayPairs pairs;
        const char* entries;
    };
    // The "_" row fixes how case is ignored: "_" lies between the upper-case and lower-case
    // letters in ASCII, so it comes before "KA" only if letters are compared in lower case. In the
    // last row "6.5x" counts as 6.5 and " 7" as 7, and "0x10" comes after both, so it is read as a
    // hexadecimal number and not as 0.
    const Case cases[] = {
        // Text ignores the case of letters, although these arrays are case-sensitive.
        {"sorta", {{"k1", "vb"}, {"k2", "VA"}, {"k3", "vc"}}, "k2:VA k1:vb k3:vc"},
        {"sortd", {{"k1", "vb"}, {"k2", "VA"}, {"k3", "vc"}}, "k3:vc k1:vb k2:VA"},
        {"sortka", {{"kb", "1"}, {"_", "2"}, {"KA", "3"}}, "_:2 KA:3 kb:1"},
        {"sorta", {{"a", "10"}, {"b", "9"}, {"c", "2"}}, "a:10 c:2 b:9"},
        {"sortna", {{"a", "10"}, {"b", "9"}, {"c", "2"}}, "c:2 b:9 a:10"},
        // A text that is no number counts as 0, and so does not-a-number.
        {"sortna", {{"a", "5"}, {"b", "abc"}, {"c", "-2"}}, "c:-2 b:abc a:5"},
        {"sortna", {{"a", "1"}, {"b", "nan"}, {"c", "-1"}}, "c:-1 b:nan a:1"},
        {"sortnd",
         {{"a", "inf"}, {"b", "-inf"}, {"c", "1e30"}, {"d", "0.5"}},
         "a:inf c:1e30 d:0.5 b:-inf"},
        {"sortna", {{"a", " 7"}, {"b", "6.5x"}, {"c", "0x10"}}, "b:6.5x a: 7 c:0x10"},
    };
    for (const Case& c : cases) {
        // The expected listing is part of the trace because several rows share a method.
        SCOPED_TRACE(std::string(c.method) + " to " + c.entries);
        EXPECT_EQ(sorted(c.pairs, c.method), c.entries);
    }
}

TEST(ArraySort, StableSortsKeepEqualEntriesInOrder) {
    // "vb" and "VB" are equal once case is ignored, so k1 must stay before k2 in both directions.
    // Reversing an upward listing would therefore not do for ssortd, as it would put k2 first.
    const ArrayPairs cased = {{"k1", "vb"}, {"k2", "VB"}, {"k3", "va"}};
    const ArrayPairs ties = {{"a", "1"}, {"b", "2"}, {"c", "1"}, {"d", "2"}, {"e", "1"}};
    // push_back accepts a key that is already there, so "kx" appears twice, and "ky" and "KY" tie
    // as text. Sorted as numbers, all four keys count as 0, so ssortnka must leave the array as it
    // was.
    const ArrayPairs keyTies = {{"kx", "1"}, {"ky", "2"}, {"kx", "3"}, {"KY", "4"}};
    // Subtracting an infinity from itself gives not-a-number, so a comparison built on the
    // difference alone would not see this tie.
    const ArrayPairs infinities = {{"a", "inf"}, {"b", "1"}, {"c", "inf"}};
    struct Case {
        const char* method;
        const ArrayPairs* pairs;
        const char* entries;
    };
    const Case cases[] = {
        {"ssorta", &cased, "k3:va k1:vb k2:VB"},
        {"ssortd", &cased, "k1:vb k2:VB k3:va"},
        {"ssortna", &ties, "a:1 c:1 e:1 b:2 d:2"},
        {"ssortnd", &ties, "b:2 d:2 a:1 c:1 e:1"},
        {"ssortka", &keyTies, "kx:1 kx:3 ky:2 KY:4"},
        {"ssortkd", &keyTies, "ky:2 KY:4 kx:1 kx:3"},
        {"ssortnka", &keyTies, "kx:1 ky:2 kx:3 KY:4"},
        // Two infinities of one sign are equal.
        {"ssortna", &infinities, "b:1 a:inf c:inf"},
        {"ssortnd", &infinities, "a:inf c:inf b:1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(sorted(*c.pairs, c.method), c.entries);
    }
}

TEST(ArraySort, UnstableSortsStillGroupEqualEntries) {
    // Equal values end up next to each other in order, whichever of them comes first.
    const std::string result =
        sorted({{"a", "2"}, {"b", "1"}, {"c", "2"}, {"d", "1"}, {"e", "3"}}, "sortna");
    // Two orders of the 1s times two orders of the 2s make four acceptable listings; e:3 is last
    // in each.
    EXPECT_TRUE(result == "b:1 d:1 a:2 c:2 e:3" || result == "d:1 b:1 a:2 c:2 e:3" ||
                result == "b:1 d:1 c:2 a:2 e:3" || result == "d:1 b:1 c:2 a:2 e:3")
        << result;
}

TEST(ArraySort, EmptyAndSingleArraysAndThePositionAfterwards) {
    // The position check inside sorted runs for the empty array too.
    EXPECT_EQ(sorted({}, "sort"), "");
    EXPECT_EQ(sorted({{"only", "1"}}, "ssortnkd"), "only:1");
    Array* array = makeArray(Mixed);
    callMethod(array, "moveLast");
    callMethod(array, "sortna");
    EXPECT_EQ(callMethod(array, "getCurrent"), "0");
    EXPECT_EQ(callMethod(array, "moveNext"), "1");
    // By value the order is 10:1 2:3 9:20 300:400, so index 1 holds the key "2". moveNext thus
    // steps through the new order.
    EXPECT_EQ(callMethod(array, "getKey", {"1"}), "2");
    // A wrong argument count sorts nothing.
    callMethod(array, "sorta", {"1"});
    // The position is still the 1 that moveNext left. A sort that had run would have set it back
    // to 0.
    EXPECT_EQ(callMethod(array, "getCurrent"), "1");
    array->deleteSelf();
}
