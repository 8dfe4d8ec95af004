// Interning: one pointer per text, case rules, growth, and many threads at once.
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

// Pins down the string table from its hash upwards: which texts share an entry, how the buckets
// grow, and how lookups by length or by ready hash agree with plain ones. Entries are compared as
// pointers, since the table's promise is one lasting address per text. Most tests build their own
// table, so bucket and item counts start from nothing; those that need the predefined names use
// the global one. The last test interns from several threads and reads the results after joining
// them.
TEST(StringTableHash, FoldsAsciiCaseAndUsesUnsignedBytes) {
    EXPECT_EQ(stringTableHash("Hello_World"), stringTableHash("hELLO_wORLD"));
    EXPECT_EQ(stringTableHash(""), 0u);
    // h = (h * 2) ^ weight; weight of 'a' (97) is 97 * 97 mod 256 = 193.
    EXPECT_EQ(stringTableHash("a"), 193u);
    // 193 * 2 = 386, and 386 ^ 193 = 323, so the position of a character matters, not just its
    // weight.
    EXPECT_EQ(stringTableHash("aa"), (193u * 2) ^ 193u);
    // 0xE9 squared is 0xD411; the weight is its low byte.
    EXPECT_EQ(stringTableHash("\xE9"), 0x11u);
    EXPECT_EQ(stringTableHashN("abcdef", 3), stringTableHash("abc"));
}

TEST(StringTable, CaseRulesAndTieBreak) {
    StringTable table;
    StringTableEntry lower = table.intern("foo", false);
    EXPECT_EQ(table.intern("foo", true), lower);
    // A case-sensitive request does not accept "foo" for "Foo", so a second entry with its own
    // spelling is added.
    StringTableEntry upper = table.intern("Foo", true);
    EXPECT_NE(upper, lower);
    EXPECT_STREQ(upper, "Foo");
    // A case-insensitive lookup finds the variant inserted first.
    EXPECT_EQ(table.intern("FOO", false), lower);
    EXPECT_EQ(table.findExisting("fOO", false), lower);
    EXPECT_EQ(table.findExisting("Foo", true), upper);
    // Taken before the failed lookup, to show that findExisting adds nothing when it misses.
    U32 items = table.itemCount();
    EXPECT_EQ(table.findExisting("bar", false), nullptr);
    EXPECT_EQ(table.itemCount(), items);
}

TEST(StringTable, NullAndEmptyAreTheSharedEmptyText) {
    StringTable::createGlobal();
    StringTable* table = StringTable::global();
    EXPECT_EQ(table->intern(nullptr, false), gInternedEmpty);
    EXPECT_EQ(table->intern("", false), gInternedEmpty);
    // The length of 4 must not lead to a read through the null pointer.
    EXPECT_EQ(table->internN(nullptr, 4, false), gInternedEmpty);
    EXPECT_STREQ(gInternedMesh, "mesh");
    EXPECT_EQ(internString("MESH"), gInternedMesh);
}

TEST(StringTable, GrowsFourfoldAndKeepsEveryPointer) {
    StringTable table;
    std::vector<StringTableEntry> kept;
    for (int i = 0; i < 500; ++i) {
        // The two bytes above 127 take hashing and comparing beyond ASCII.
        std::string text = "name" + std::to_string(i) + "\xF0\xA0";
        kept.push_back(table.intern(text.c_str(), true));
        // Growth waits until there are more than two texts per bucket: 58 texts fit in 29 buckets,
        // and the 59th (i == 58) brings 29 * 4 - 1 = 115.
        if (i == 57) {
            EXPECT_EQ(table.bucketCount(), 29u);
        }
        if (i == 58) {
            EXPECT_EQ(table.bucketCount(), 115u);
        }
    }
    // 115 * 4 - 1 = 459; the next growth would need more than 918 texts, so 500 stop here.
    EXPECT_EQ(table.bucketCount(), 459u);
    for (int i = 0; i < 500; ++i) {
        std::string text = "name" + std::to_string(i) + "\xF0\xA0";
        ASSERT_EQ(table.findExisting(text.c_str(), true), kept[i]) << text;
    }
}

TEST(StringTable, CaseVariantOrderSurvivesRehash) {
    StringTable table;
    StringTableEntry first = table.intern("Value", true);
    table.intern("VALUE", true);
    // With 302 texts the table passes 58 and 230, so it is rebuilt twice. A rebuild that reversed
    // the order within a bucket would make "VALUE" the first match.
    for (int i = 0; i < 300; ++i) {
        table.intern(("filler" + std::to_string(i)).c_str(), false);
    }
    EXPECT_GT(table.bucketCount(), 29u);
    EXPECT_EQ(table.findExisting("value", false), first);
}

TEST(StringTable, PiecesOfLongerTexts) {
    StringTable::createGlobal();
    StringTable* table = StringTable::global();
    EXPECT_EQ(table->findExistingN("badgeXYZ", 5, false), gInternedBadge);
    EXPECT_EQ(table->findExistingN("neverInternedXYZ", 13, false), nullptr);
    EXPECT_EQ(table->internN("meshes", 4, false), gInternedMesh);

    // Pieces far longer than any stack buffer are interned whole.
    std::string longText(40000, 'q');
    StringTableEntry piece = table->internN(longText.c_str(), 30000, true);
    EXPECT_EQ(std::string(piece), std::string(30000, 'q'));
    // Looking the piece up again as a complete text shows that it was stored with its own end and
    // not cut short.
    EXPECT_EQ(table->intern(std::string(30000, 'q').c_str(), true), piece);
}

// Texts of one length and one hash are still told apart; the known-length and known-hash
// forms find what intern finds.
TEST(StringTable, KnownLengthsAndHashesFindTheSameEntries) {
    StringTable table;
    // A hash can be continued from a prefix, so a name built from parts need not be joined before
    // it is hashed.
    EXPECT_EQ(StringTable::hashMore(StringTable::hashText("$arr", 4), "12", 2),
              StringTable::hashText("$ARR12", 6));
    // 'a' * 31 + '~' == 'b' * 31 + '_'
    ASSERT_EQ(StringTable::hashText("a~", 2), StringTable::hashText("b_", 2));
    // Both sums are 3133 (97 * 31 + 126 and 98 * 31 + 95), so only comparing the characters
    // separates the two.
    StringTableEntry first = table.intern("a~", false);
    StringTableEntry second = table.intern("b_", false);
    EXPECT_NE(first, second);
    EXPECT_STREQ(second, "b_");
    EXPECT_EQ(table.internLength("b_", 2, false), second);
    EXPECT_EQ(table.findExisting("a~", false), first);

    StringTableEntry name = table.intern("Name17", true);
    EXPECT_EQ(table.internLength("NAME17", 6, false), name);
    EXPECT_EQ(table.internHashed("name17", 6, StringTable::hashText("name17", 6), false), name);
    // This adds "NAME17" as a new entry, and the case-sensitive lookup after it must still return
    // the older "Name17".
    EXPECT_NE(table.internLength("NAME17", 6, true), name);
    EXPECT_EQ(table.findExistingN("Name17x", 6, true), name);
    // A stored text matches at its full length only, neither as a prefix nor as an extension.
    EXPECT_EQ(table.findExisting("Name1", true), nullptr);
    EXPECT_EQ(table.findExisting("Name170", true), nullptr);
    // A piece of a longer text is interned as that piece alone.
    StringTableEntry piece = table.internLength("Name1742", 4, true);
    EXPECT_STREQ(piece, "Name");
    EXPECT_EQ(table.intern("Name", true), piece);
}

TEST(StringTable, EightThreadsInterningTheSameTextsAgree) {
    StringTable table;
    constexpr int ThreadCount = 8;
    constexpr int TextCount = 2000;
    std::vector<std::vector<StringTableEntry>> results(ThreadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is shared
        // by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < TextCount; ++i) {
                // Each thread walks the texts in its own order and letter case.
                int index = (i * (t + 1) * 7919) % TextCount;
                std::string text = (t % 2 ? "TEXT" : "text") + std::to_string(index);
                // No lock is needed here: the outer vector already has its full size, and each
                // thread appends to its own inner one.
                results[t].push_back(table.intern(text.c_str(), false));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Thread 0 alone reaches all 2000 texts, as 7919 and 2000 share no factor. Thread 1 takes even
    // steps and meets 1000 of them twice. Two threads adding the same text at once would push the
    // count above 2000.
    EXPECT_EQ(table.itemCount(), static_cast<U32>(TextCount));
    for (int i = 0; i < TextCount; ++i) {
        StringTableEntry expected = table.findExisting(("text" + std::to_string(i)).c_str(), false);
        ASSERT_NE(expected, nullptr);
        for (int t = 0; t < ThreadCount; ++t) {
            // Must be the same formula as in the threads, so that results[t][i] is matched with
            // the text it came from.
            int index = (i * (t + 1) * 7919) % TextCount;
            StringTableEntry same =
                table.findExisting(("text" + std::to_string(index)).c_str(), false);
            ASSERT_EQ(results[t][i], same) << "thread " << t << " text " << index;
        }
    }
}
