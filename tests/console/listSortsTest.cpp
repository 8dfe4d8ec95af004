// Sorting and de-duplicating lists.
#include "console/scriptFunctionCall.h"

#include <gtest/gtest.h>

// Sorts and de-duplicates lists through script calls, then feeds a sorted list back to the record
// getters. A case flag of "0" puts capitals first, so "b a B" becomes "B a b"; findWord uses "1"
// for case-sensitive matching. A final "0" reverses the order.
TEST(ListSorts, SortsByKindCaseAndDirection) {
    // An empty word inside the list survives and sorts first. SortNumbers turns "x" into 0 and
    // puts nan last, since nan has no order under less-than.
    expectScriptResults({
        {{"SortWords", "b A c"}, "A b c"},
        {{"SortWords", "b A c", "0"}, "A b c"},
        {{"SortWords", "b A c", "1", "0"}, "c b A"},
        {{"SortWords", "b a B", "0"}, "B a b"},
        {{"SortWords", "only"}, "only"},
        {{"SortWords", "b a "}, "a b"},
        {{"SortWords", "b\tx a"}, "a b\tx"}, // words sort split at spaces only
        {{"SortWords", "b  a"}, " a b"},
        {{"SortFields", "b\ta c\tA"}, "A\ta c\tb"},
        {{"SortRecords", "b\na\nc"}, "a\nb\nc"},
        {{"SortRecords", "b\ra", "1", "0"}, "b\na"},
        {{"SortNumbers", "10 9 1.5"}, "1.5 9 10"},
        {{"SortNumbers", "10 9 1.5", "0"}, "10 9 1.5"},
        {{"SortNumbers", "3\t-2\n1\r0"}, "-2 0 1 3"},
        {{"SortNumbers", "2 x 1"}, "0 1 2"},
        {{"SortNumbers", "2 nan 1 nan 3"}, "1 2 3 nan nan"},
        {{"SortNumbers", "7"}, "7"},
        {{"dedupeWords", "b a B"}, "b a"},
        {{"dedupeWords", "Pear apple pear"}, "Pear apple"},
        {{"dedupeWords", "a"}, "a"},
        {{"dedupeWords", ""}, ""},
        {{"dedupeFields", "x y\tx y\tz"}, "z\tx y"},
        {{"dedupeRecords", "b\na\nb\n"}, "b\na"},
    });
}

TEST(ListSorts, SortedRecordsSplitIntoTheSameRecords) {
    // Sorted records are joined with \n, the separator the getters split at.
    std::string sorted = callScriptFunction({"SortRecords", "c\nb\na"});
    EXPECT_EQ(callScriptFunction({"getRecordCount", sorted.c_str()}), "3");
    EXPECT_EQ(callScriptFunction({"getRecord", sorted.c_str(), "1"}), "b");
}
