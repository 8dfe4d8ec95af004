// The tagged-string table, and tagged string constants of script, which the interpreter
// turns into their run-time form through it.
#include "sim/taggedStringTable.h"

#include "console/consoleCall.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The id of a tagged text ("\x01" and decimal digits); 0 for any other text.
U32 tagId(const std::string& text) {
    if (text.size() < 2 || text[0] != '\x01') {
        return 0;
    }
    return static_cast<U32>(std::stoul(text.substr(1)));
}

} // namespace

TEST(TaggedStringTable, EqualTextsShareAnIdAndCaseCounts) {
    TaggedStringTable* table = TaggedStringTable::get();
    ASSERT_TRUE(table);
    U32 first = table->intern("tableShared");
    EXPECT_NE(first, 0u);
    EXPECT_EQ(table->intern("tableShared"), first);
    U32 upper = table->intern("TABLESHARED");
    EXPECT_NE(upper, first);
    EXPECT_STREQ(table->textOf(first), "tableShared");
    EXPECT_STREQ(table->textOf(upper), "TABLESHARED");
    EXPECT_EQ(table->textOf(0), nullptr);
    EXPECT_EQ(table->textOf(table->entryCount()), nullptr);
}

TEST(TaggedStringTable, GrowingKeepsEveryIdAndText) {
    TaggedStringTable* table = TaggedStringTable::get();
    U32 before = table->entryCount();
    std::vector<U32> ids;
    for (U32 i = 0; i < before * 3; ++i) {
        ids.push_back(table->intern(("grow" + std::to_string(i)).c_str()));
    }
    EXPECT_GT(table->entryCount(), before);
    for (U32 i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(table->textOf(ids[i]), ("grow" + std::to_string(i)).c_str());
        EXPECT_EQ(table->intern(("grow" + std::to_string(i)).c_str()), ids[i]);
    }
}

TEST(TaggedStrings, ScriptConstantsReadAsTheirTag) {
    Con::evaluateScript("function taggedGreeting() { return 'tagged hello'; }", false, nullptr);
    std::string first = Con::evaluateScript("return taggedGreeting();", false, nullptr);
    U32 id = tagId(first);
    ASSERT_NE(id, 0u) << first;
    EXPECT_STREQ(TaggedStringTable::get()->textOf(id), "tagged hello");
    // The constant was rewritten in place: the next call reads the same tag.
    EXPECT_EQ(Con::evaluateScript("return taggedGreeting();", false, nullptr), first);
    EXPECT_EQ(TaggedStringTable::get()->intern("tagged hello"), id);
}

// A short constant has room for five digits after the marker; a larger id is refused and
// the constant keeps its text, while a longer constant takes it.
TEST(TaggedStrings, IdsThatDoNotFitTheConstantAreRefused) {
    TaggedStringTable* table = TaggedStringTable::get();
    for (U32 i = 0; table->intern(("filler" + std::to_string(i)).c_str()) < 100000; ++i) {
    }
    CapturedLog log;
    EXPECT_EQ(std::string(Con::evaluateScript("return 'q';", false, nullptr)), "q");
    EXPECT_EQ(log.containing("does not fit").size(), 1u);
    std::string longer = Con::evaluateScript("return 'long enough text';", false, nullptr);
    EXPECT_STREQ(table->textOf(tagId(longer)), "long enough text");
    EXPECT_GE(tagId(longer), 100000u);
}
