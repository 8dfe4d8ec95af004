// Tests of the 512-bit index set: iteration, bounds and its stream form.
#include "ts/tsIndexSet.h"

#include "core/memStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Walks a set from firstSet through nextSet until the index reaches MaxIndices; the tests compare
// the list this gives with the members they expect. The loop tests with < because nextSet may stop
// beyond 512 when no member is left. An empty set gives an empty list, since firstSet then already
// returns 512.
std::vector<U32> members(const TSIndexSet& set) {
    std::vector<U32> found;
    for (U32 i = set.firstSet(); i < TSIndexSet::MaxIndices; set.nextSet(i)) {
        found.push_back(i);
    }
    return found;
}

} // namespace

TEST(TSIndexSet, IteratesSetBitsInOrderAcrossWords) {
    TSIndexSet set;
    EXPECT_EQ(set.firstSet(), 512u);
    EXPECT_EQ(set.endSet(), 0u);
    for (U32 index : {3u, 31u, 32u, 200u, 511u}) {
        set.set(index);
    }
    EXPECT_EQ(members(set), (std::vector<U32>{3, 31, 32, 200, 511}));
    EXPECT_EQ(set.endSet(), 512u);
    EXPECT_EQ(set.memberCount(), 5u);
    U32 pos = 511;
    set.nextSet(pos);
    EXPECT_GE(pos, 512u);
    EXPECT_EQ(pos % 32, 0u);

    TSIndexSet other;
    // Indices 0 to 32 go in and 0 to 31 come out, which leaves 32, the first bit of the second
    // word.
    other.setFirst(33);
    EXPECT_TRUE(other.anyBitSetBelow(1));
    other.clearFirst(32);
    EXPECT_EQ(members(other), (std::vector<U32>{32}));
    set.removeAll(other);
    EXPECT_EQ(members(set), (std::vector<U32>{3, 31, 200, 511}));
    set.insertAll(other);
    // The limit is exclusive: the lowest member, 3, counts as below 4 but not as below 3.
    EXPECT_FALSE(set.anyBitSetBelow(3));
    EXPECT_TRUE(set.anyBitSetBelow(4));
}

TEST(TSIndexSet, ReadsItsStreamFormDroppingWordsPastTheSixteenth) {
    struct Case {
        const char* name;
        std::vector<U32> words; // as stored: ignored word, count, words
        bool ok;
        std::vector<U32> expected;
    };
    std::vector<U32> eighteen = {7, 18};
    for (U32 i = 0; i < 18; ++i) {
        eighteen.push_back(i == 0 ? 0x5u : i == 17 ? 0xFFFFFFFFu : 0u);
    }
    const Case cases[] = {
        {"two words", {0, 2, 0x1, 0x80000000u}, true, {0, 63}},
        {"none", {0, 0}, true, {}},
        {"eighteen words", eighteen, true, {0, 2}},
        {"cut short", {0, 3, 1}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<U32> bytes = c.words;
        MemStream stream(U32(bytes.size() * 4), bytes.data(), true, false);
        TSIndexSet set;
        // A member set beforehand shows that a successful read replaces the old contents instead
        // of adding to them.
        set.set(100);
        EXPECT_EQ(set.readFromStream(stream), c.ok);
        if (c.ok) {
            EXPECT_EQ(members(set), c.expected);
            // Words that are dropped must still be consumed, so the eighteen-word case ends after
            // all 20 stored words.
            EXPECT_EQ(stream.tell(), stream.size());
        }
    }
}
