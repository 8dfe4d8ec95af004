// getRandomWord: one draw of the process-wide generator per text of two or more words.
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"
#include "math/mRandom.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class RandomWord : public testing::Test {
protected:
    static void SetUpTestSuite() {
        StringTable::createGlobal();
        Namespace::initGlobal();
        if (!Namespace::global()->lookupEntry(internString("getRandomWord"))) {
            Con::attachFunctionRecords();
        }
    }

    static std::string pick(const char* text) {
        Namespace::Entry* entry = Namespace::global()->lookupEntry(internString("getRandomWord"));
        EXPECT_NE(entry, nullptr);
        const char* argv[] = {"getRandomWord", text};
        return entry ? entry->invoke(2, argv, &gEvalState) : "";
    }
};

} // namespace

TEST_F(RandomWord, TakesTheDrawModuloTheWordCount) {
    ProcessRandom.setSeed(1);
    // 16807, 282475249 and 1622650073 modulo 3.
    EXPECT_EQ(pick("a b c"), "b");
    EXPECT_EQ(pick("a b c"), "b");
    EXPECT_EQ(pick("a b c"), "c");
    EXPECT_EQ(ProcessRandom.getState(), 1622650073);
}

TEST_F(RandomWord, SingleWordsAndEmptyTextsDrawNothing) {
    struct Case {
        const char* text;
        std::string expected;
    };
    const Case cases[] = {{"only", "only"}, {"a ", "a "}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProcessRandom.setSeed(7);
        EXPECT_EQ(pick(c.text), c.expected);
        EXPECT_EQ(ProcessRandom.getState(), 7);
    }
}
