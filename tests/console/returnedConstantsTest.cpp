// Constants a function returns give their own text and number at every call, whether the
// constant is an integer's text (read once when the block is checked) or any other text or
// number; a block with more distinct integer constants than are read ahead still returns
// each one.
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

TEST(ReturnedConstants, EveryCallGivesTheConstantsTextAndNumber) {
    struct Case {
        const char* constant; // as written after return
        const char* text;
        const char* plusOne; // the result read as a number, plus one
    };
    const Case cases[] = {
        {"1", "1", "2"},
        {"0", "0", "1"},
        {"-5", "-5", "-4"},
        {"\"2147483647\"", "2147483647", "2.14748e+09"},
        {"\"-2147483648\"", "-2147483648", "-2.14748e+09"},
        // texts that are no integer's: they stay as written
        {"\"2147483648\"", "2147483648", "2.14748e+09"},
        {"\"007\"", "007", "8"},
        {"\"-0\"", "-0", "1"},
        {"\"12abc\"", "12abc", "13"},
        {"\" 1\"", " 1", "2"},
        {"\"\"", "", "1"},
        // floats: an integral one is written as its integer
        {"1.5", "1.5", "2.5"},
        {"3.0", "3", "4"},
        {"1 / 4", "0.25", "1.25"},
        {"1e7", "1e+07", "1e+07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.constant);
        run(std::string("function returnedConstant() { return ") + c.constant + "; }");
        std::string expected;
        std::string expectedSums;
        for (int i = 0; i < 4; ++i) {
            expected += std::string(c.text) + "|";
            expectedSums += std::string(c.plusOne) + "|";
        }
        run("function callConstant() { %t = \"\"; for (%i = 0; %i < 4; %i++) %t = %t @ "
            "returnedConstant() @ \"|\"; return %t; }");
        run("function addToConstant() { %t = \"\"; for (%i = 0; %i < 4; %i++) %t = %t @ "
            "(returnedConstant() + 1) @ \"|\"; return %t; }");
        EXPECT_EQ(run("return callConstant();"), expected);
        EXPECT_EQ(run("return addToConstant();"), expectedSums);
    }
}

// 300 distinct integers, and each of them again, in one block's functions.
TEST(ReturnedConstants, ABlockWithManyIntegerConstantsReturnsEach) {
    std::string script = "function manyConstants(%i) {";
    for (int i = 0; i < 300; ++i) {
        script += " if (%i == " + std::to_string(i) + ") return " + std::to_string(1000 + i) + ";";
    }
    script += " return -1; } function sameConstants(%i) {";
    for (int i = 299; i >= 0; --i) {
        script += " if (%i == " + std::to_string(i) + ") return " + std::to_string(1000 + i) + ";";
    }
    script += " return -1; }";
    run(script);
    for (const char* function : {"manyConstants", "sameConstants"}) {
        SCOPED_TRACE(function);
        run(std::string("function wrongConstants() { %wrong = \"\"; for (%i = 0; %i < 300; "
                        "%i++) if (") +
            function + "(%i) !$= 1000 + %i) %wrong = %wrong SPC %i; return %wrong; }");
        for (int turn = 0; turn < 2; ++turn) {
            EXPECT_EQ(run("return wrongConstants();"), "");
        }
    }
}
