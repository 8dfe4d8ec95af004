// getRandomWord: one draw of the process-wide generator per text of two or more words.
#include "console/scriptFunctionCall.h"
#include "math/mRandom.h"

#include <gtest/gtest.h>

#include <string>

// The remainders 1, 1 and 2 are indices from zero: b, b, c.
TEST(RandomWord, TakesTheDrawModuloTheWordCount) {
    ProcessRandom.setSeed(1);
    // 16807, 282475249 and 1622650073 modulo 3.
    EXPECT_EQ(callScriptFunction({"getRandomWord", "a b c"}), "b");
    EXPECT_EQ(callScriptFunction({"getRandomWord", "a b c"}), "b");
    EXPECT_EQ(callScriptFunction({"getRandomWord", "a b c"}), "c");
    // The third state after seed 1, so each call drew exactly once.
    EXPECT_EQ(ProcessRandom.getState(), 1622650073);
}

TEST(RandomWord, SingleWordsAndEmptyTextsDrawNothing) {
    struct Case {
        const char* text;
        std::string expected;
    };
    // A trailing space makes no second word, and the text comes back whole, space included.
    const Case cases[] = {{"only", "only"}, {"a ", "a "}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ProcessRandom.setSeed(7);
        EXPECT_EQ(callScriptFunction({"getRandomWord", c.text}), c.expected);
        // An unmoved seed proves that nothing was drawn.
        EXPECT_EQ(ProcessRandom.getState(), 7);
    }
}
