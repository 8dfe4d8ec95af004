// Word, field and record lists: items by index, ranges, counts, searches and token walks.
#include "console/consoleVariables.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"

#include "console/scriptFunctionCall.h"

#include <gtest/gtest.h>

#include <string>

// Calls the script list functions by name and compares the returned text, mostly through tables
// that pair a call with its expected result. The token walks are called one at a time, because
// they return the rest of the text and also store a token in a script variable. Whether that
// variable is a global or a local depends on the frame on top of gEvalState, so the last test
// pushes a frame and must pop it again.
TEST(ListFunctions, ItemsByIndex) {
    // Words split at space, tab and newline, fields at tab and newline, records at newline. Two
    // separators in a row enclose an empty item, so "a  b" counts 3 words, but a trailing
    // separator opens none, so "a b " counts 2. Setting past the end pads with separators: index 3
    // of "a b" gives "a b  x". A negative index reads as empty and changes nothing.
    expectScriptResults({
        {{"getWord", "a  b", "1"}, ""},
        {{"getWord", "a  b", "2"}, "b"},
        {{"getWord", "a  b", "5"}, ""},
        {{"getWord", "a b", "-1"}, ""},
        {{"getWord", " a", "0"}, ""},
        {{"getWord", "a\tb\nc", "2"}, "c"},
        {{"getField", "a b\tc", "0"}, "a b"},
        {{"getField", "a\t\tc", "1"}, ""},
        {{"getField", "a\nb", "1"}, "b"},
        {{"getRecord", "a\tb\nc", "0"}, "a\tb"},
        {{"getRecord", "a\r\nb", "0"}, "a\r"},
        {{"setWord", "a b c", "1", "x"}, "a x c"},
        {{"setWord", "a b c", "2", "x"}, "a b x"},
        {{"setWord", "a b", "3", "x"}, "a b  x"},
        {{"setWord", "a ", "1", "x"}, "a x"},
        {{"setWord", "", "0", "x"}, "x"},
        {{"setWord", "a b", "-1", "x"}, "a b"},
        {{"setField", "a\tb", "1", "x y"}, "a\tx y"},
        {{"setField", "a", "2", "x"}, "a\t\tx"},
        {{"setRecord", "a", "1", "b"}, "a\nb"},
        {{"removeWord", "a b c", "1"}, "a c"},
        {{"removeWord", "a b c", "2"}, "a b"},
        {{"removeWord", "a b c", "3"}, "a b c"},
        {{"removeWord", "a b c", "-1"}, "a b c"},
        {{"removeWord", "a", "0"}, ""},
        {{"removeWord", "a  b", "1"}, "a b"},
        {{"removeWord", "a b ", "1"}, "a "},
        {{"removeField", "a\tb", "0"}, "b"},
        {{"removeRecord", "a\nb", "1"}, "a"},
        {{"getWordCount", ""}, "0"},
        {{"getWordCount", "a b "}, "2"},
        {{"getWordCount", "a  b"}, "3"},
        {{"getWordCount", " a"}, "2"},
        {{"getWordCount", "a\tb\nc"}, "3"},
        {{"getFieldCount", "a\tb\nc"}, "3"},
        {{"getFieldCount", "a b"}, "1"},
        {{"getRecordCount", "a\nb\n"}, "2"},
    });
}

TEST(ListFunctions, Ranges) {
    // Both ends are inclusive, and a missing end runs to the last item. An end past the list is
    // cut back, so 0 to 5 of "a b " gives "a b", while a negative start or a reversed range gives
    // an empty string. Separators inside the range keep their original characters.
    expectScriptResults({
        {{"getWords", "a b c d", "1", "2"}, "b c"},
        {{"getWords", "a b c d", "2"}, "c d"},
        {{"getWords", "a b c d", "3", "1"}, ""},
        {{"getWords", "a b c d", "-1", "1"}, ""},
        {{"getWords", "a b", "5"}, ""},
        {{"getWords", "a b ", "0", "5"}, "a b"},
        {{"getWords", "a  b", "0", "1"}, "a "},
        {{"getWords", "a\tb c", "0", "1"}, "a\tb"},
        {{"getFields", "a\tb c\td", "1", "2"}, "b c\td"},
        {{"getRecords", "a\nb\nc", "1"}, "b\nc"},
    });
}

TEST(ListFunctions, Searches) {
    // Searches ignore case unless the third argument is "1". Their indexes can differ from those
    // of the getters: in "a\tb c" findWord puts "c" at 1, where getWord would return "b".
    // findRecord splits at \r and \n separately, so "b" in "a\r\nb" is item 2, after an empty one.
    expectScriptResults({
        {{"findWord", "Apple pear", "apple"}, "0"},
        {{"findWord", "Apple pear", "apple", "1"}, "-1"},
        {{"findWord", "Apple pear", "Apple", "1"}, "0"},
        {{"findWord", "a\tb c", "c"}, "1"}, // searches split at spaces only
        {{"findWord", "ab a", "a"}, "1"},
        {{"findWord", "", "a"}, "-1"},
        {{"findWord", "a  b", ""}, "1"},
        {{"findWord", "a ", ""}, "-1"},
        {{"findField", "a b\tc", "c"}, "1"},
        {{"findField", "a\nb", "b"}, "-1"},
        {{"findRecord", "a\r\nb", "b"}, "2"},
        {{"findRecord", "a\nB", "b", "0", "ignored"}, "1"},
        {{"firstWord", "a b c"}, "a"},
        {{"firstWord", "a\tb c"}, "a\tb"},
        {{"firstWord", "abc"}, "abc"},
        {{"restWords", "a b c"}, "b c"},
        {{"restWords", "abc"}, ""},
    });
}

TEST(ListFunctions, TokenWalksStoreTheTokenAndReturnTheRest) {
    struct Case {
        const char* function;
        const char* text;
        const char* delimiters;
        std::string rest;
        std::string token;
    };
    // NextToken skips whole runs of delimiter characters before and after the token, so it yields
    // no empty token between them. GoodNextToken consumes a single delimiter, so ",,a,b" gives an
    // empty token and leaves ",a,b".
    const Case cases[] = {
        {"NextToken", ",,a,b", ",", "b", "a"},
        {"NextToken", "a, ,b", ", ", "b", "a"},
        {"NextToken", "a", ",", "", "a"},
        {"NextToken", ",,", ",", "", ""},
        {"GoodNextToken", ",,a,b", ",", ",a,b", ""},
        {"GoodNextToken", "a,,b", ",", ",b", "a"},
        {"GoodNextToken", "a,", ",", "", "a"},
        {"GoodNextToken", "a", "", "", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.text);
        // The marker proves that an expected empty token was really stored and not just left over
        // from the previous case.
        Con::setVariableValue("$token", "unset");
        EXPECT_EQ(callScriptFunction({c.function, c.text, "token", c.delimiters}), c.rest);
        EXPECT_EQ(std::string(Con::getVariableValue("$token")), c.token);
    }
}

TEST(ListFunctions, TokenWalkInsideAFunctionSetsALocal) {
    Con::setVariableValue("$token", "global");
    // With a frame on the stack, the bare name "token" resolves to the local %token instead of the
    // global $token.
    gEvalState.pushFrame(internString("walker"), nullptr);
    EXPECT_EQ(callScriptFunction({"NextToken", "x y", "token", " "}), "y");
    EXPECT_EQ(std::string(gEvalState.topFrame()->getVariable(internString("%token"))), "x");
    // The local has to be read before this pop. A frame left behind would also send the tokens of
    // later walks into locals.
    gEvalState.popFrame();
    EXPECT_EQ(std::string(Con::getVariableValue("$token")), "global");
}
