// The interpreter's text workspace: concatenation, compares, argument frames and results.
#include "console/stringStack.h"

#include "console/scriptInterrupts.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(StringStack, ConcatenatesAndCompares) {
    StringStack stack;
    stack.setStringValue("a");
    stack.advance();
    stack.setStringValue("b");
    stack.rewind();
    EXPECT_STREQ(stack.getStringValue(), "ab");

    stack.setStringValue("a");
    stack.advanceChar(' ');
    stack.setStringValue("b");
    stack.rewind();
    EXPECT_STREQ(stack.getStringValue(), "a b");

    stack.setStringValue("abc");
    stack.push();
    stack.setStringValue("ABC");
    EXPECT_EQ(stack.compare(), 1u);
    stack.setStringValue("abc");
    stack.push();
    stack.setStringValue("abd");
    EXPECT_EQ(stack.compare(), 0u);

    // $a[1, 2] names the variable $a1_2.
    stack.setStringValue("$a");
    stack.advance();
    stack.setStringValue("1");
    stack.advanceChar('_');
    stack.setStringValue("2");
    stack.rewind();
    stack.rewind();
    EXPECT_STREQ(stack.getStringValue(), "$a1_2");
}

// A name built on an identifier is interned as the whole text, also when the bytes at the
// identifier's place were written over since (each result must be the one entry a fresh
// lookup of its text finds).
TEST(StringStack, NamesBuiltOnIdentifiersInternTheirWholeText) {
    StringStack stack;
    StringTable::createGlobal();
    StringTable* table = StringTable::global();
    struct Case {
        const char* ident;
        const char* over; // written over the identifier before the index, or null
        const char* index;
        const char* name;
    };
    const Case cases[] = {
        {"$stkArray", nullptr, "12", "$stkArray12"},
        {"$STKARRAY", nullptr, "12", "$stkArray12"},     // the name of the first spelling
        {"$stkArray", "$stkArrax", "12", "$stkArrax12"}, // same length, other bytes
        {"$stkArray", "$stk", "5", "$stk5"},             // shorter than the identifier
        {"$stkArray", nullptr, "", "$stkArray"},
        {"", nullptr, "7", "7"},
        {"$stkArray", nullptr, "12", "$stkArray12"}, // after the others, the same again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ident) + " " + c.index);
        stack.setIdentText(internString(c.ident));
        if (c.over) {
            stack.setStringValue(c.over);
        }
        stack.advance();
        stack.setStringValue(c.index);
        stack.rewind();
        StringTableEntry name = stack.getSTValue();
        EXPECT_STRCASEEQ(name, c.name);
        EXPECT_EQ(table->findExisting(c.name, false), name);
        EXPECT_EQ(table->intern(stack.getStringValue(), false), name);
    }
    // A text taken whole, with no identifier written at its place.
    stack.setStringValue("$stkOther3");
    StringTableEntry whole = stack.getSTValue();
    EXPECT_EQ(table->findExisting("$STKOTHER3", false), whole);
}

TEST(StringStack, LongTextsKeepBothParts) {
    StringStack stack;
    std::string big(5000, 'x');
    stack.setStringValue(big.c_str());
    stack.advance();
    stack.setStringValue(big.c_str());
    stack.rewind();
    EXPECT_EQ(std::string(stack.getStringValue()), big + big);
}

TEST(StringStack, ArgumentFramesPassTwentyArgumentsAndRestoreTheText) {
    StringStack stack;
    stack.setStringValue("before");
    stack.pushFrame();
    for (int i = 0; i < 25; ++i) {
        stack.setStringValue(std::to_string(i).c_str());
        stack.push();
    }
    U32 argc = 0;
    const char** argv = nullptr;
    stack.getArgcArgv(internString("f"), &argc, &argv);
    ASSERT_EQ(argc, 21u);
    EXPECT_STREQ(argv[0], "f");
    EXPECT_STREQ(argv[20], "19");
    stack.endCall();
    EXPECT_EQ(stack.frameCount(), 0u);
    EXPECT_EQ(stack.startCount(), 0u);
    EXPECT_STREQ(stack.getStringValue(), "before");
}

TEST(StringStack, ArgumentsSurviveNestedCallsAndGrowth) {
    StringStack stack;
    stack.pushFrame();
    stack.setStringValue("outer argument");
    stack.push();
    U32 argc = 0;
    const char** argv = nullptr;
    stack.getArgcArgv(internString("outer"), &argc, &argv);
    const char* held = argv[1];

    // The native function calls script again, which pushes far more text.
    std::string big(200000, 'n');
    for (int depth = 0; depth < 10; ++depth) {
        stack.pushFrame();
        stack.setStringValue(big.c_str());
        stack.push();
    }
    for (int depth = 0; depth < 10; ++depth) {
        U32 innerArgc = 0;
        const char** innerArgv = nullptr;
        stack.getArgcArgv(internString("inner"), &innerArgc, &innerArgv);
        EXPECT_EQ(std::string(innerArgv[1]), big);
        stack.endCall();
    }
    EXPECT_STREQ(held, "outer argument");
    stack.endCall();
}

TEST(StringStack, LargeResultsUseTheReturnBuffer) {
    StringStack stack;
    char* small = stack.getReturnBuffer(100);
    EXPECT_EQ(small, stack.getStringValue());
    char* large = stack.getReturnBuffer(600);
    EXPECT_NE(large, stack.getStringValue());
    std::string text(599, 'r');
    std::copy(text.begin(), text.end(), large);
    large[599] = '\0';
    stack.setStringValue(large);
    EXPECT_EQ(std::string(stack.getStringValue()), text);
}

// Only the script system's own workspace stops the running scripts when it overflows.
TEST(StringStack, TableOverflowIsReportedNotWrittenPast) {
    StringStack stack;
    for (U32 i = 0; i < StringStack::TableSize + 10; ++i) {
        stack.setStringValue("x");
        stack.push();
    }
    EXPECT_TRUE(stack.overflowed());
    EXPECT_EQ(stack.startCount(), StringStack::TableSize);
    EXPECT_EQ(GameInterface::scriptInterrupts().load() & ScriptInterrupts::TextsExhausted, 0u);
}

// A rewind or compare never takes the start of an open argument frame; unwinding to a mark
// drops everything pushed since, whatever was left open.
TEST(StringStack, FramesAreNotRewoundAndMarksUnwind) {
    StringStack stack;
    stack.setStringValue("kept");
    StringStack::Mark mark = stack.mark();
    stack.advance();
    stack.pushFrame();
    stack.rewind();
    EXPECT_EQ(stack.compare(), 0u);
    EXPECT_TRUE(stack.overflowed());
    EXPECT_EQ(stack.frameCount(), 1u);
    stack.setStringValue("arg");
    stack.push();
    stack.unwind(mark);
    EXPECT_EQ(stack.startCount(), 0u);
    EXPECT_EQ(stack.frameCount(), 0u);
    EXPECT_STREQ(stack.getStringValue(), "");
}

// A number written as the current text is known beside it until the text changes; texts
// built behind it leave it once they are cut off again.
TEST(StringStack, KnowsTheIntegerOfAnUnchangedNumberText) {
    StringStack stack;
    stack.setIntValue(-12);
    ASSERT_NE(stack.currentInteger(), nullptr);
    EXPECT_EQ(*stack.currentInteger(), -12);

    stack.advance();
    stack.setStringValue("object");
    EXPECT_EQ(stack.currentInteger(), nullptr);
    stack.rewindTerminate();
    EXPECT_STREQ(stack.getStringValue(), "-12");
    ASSERT_NE(stack.currentInteger(), nullptr);
    EXPECT_EQ(*stack.currentInteger(), -12);

    stack.advance();
    stack.setStringValue("3");
    stack.rewind();
    EXPECT_STREQ(stack.getStringValue(), "-123");
    EXPECT_EQ(stack.currentInteger(), nullptr);

    stack.setFloatText(7.0);
    ASSERT_NE(stack.currentInteger(), nullptr);
    EXPECT_EQ(*stack.currentInteger(), 7);
    stack.setFloatText(-0.0);
    EXPECT_EQ(stack.currentInteger(), nullptr);
    stack.setFloatText(0.5);
    EXPECT_EQ(stack.currentInteger(), nullptr);
    stack.setFloatText(1e6);
    EXPECT_EQ(stack.currentInteger(), nullptr);

    stack.setIntValue(5);
    stack.setStringValue("5");
    EXPECT_EQ(stack.currentInteger(), nullptr);

    stack.setIntValue(5);
    stack.push();
    stack.setStringValue("5");
    EXPECT_EQ(stack.compare(), 1u);
    EXPECT_EQ(stack.currentInteger(), nullptr);

    stack.setIntValue(8);
    stack.getReturnBuffer(16)[0] = '9';
    EXPECT_EQ(stack.currentInteger(), nullptr);

    // A value behind which an object's id is written keeps its mark for its store; a call's
    // arguments take the mark, each ended by push keeping its own.
    stack.setIntValue(12);
    stack.advance();
    stack.setIntValue(3400);
    stack.rewindTerminate();
    ASSERT_NE(stack.currentInteger(), nullptr);
    EXPECT_EQ(*stack.currentInteger(), 12);
    stack.pushFrame();
    stack.setIntValue(1);
    stack.push();
    stack.setIntValue(2);
    ASSERT_NE(stack.currentInteger(), nullptr);
    EXPECT_EQ(*stack.currentInteger(), 2);
    stack.push();
    stack.setStringValue("3");
    stack.push();
    U32 argc = 0;
    const char** argv = nullptr;
    stack.getArgcArgv(nullptr, &argc, &argv);
    ASSERT_EQ(argc, 4u);
    EXPECT_EQ(stack.argumentIntegers().mask, 0x6u);
    EXPECT_EQ(stack.argumentIntegers().values[1], 1);
    EXPECT_EQ(stack.argumentIntegers().values[2], 2);
    stack.endCall();
}

// Random concatenations, pushes and rewinds against a model of the texts: every current
// text has the model's contents and length.
TEST(StringStack, RewindsGiveTheModelsTexts) {
    struct Pushed {
        std::string text;
        char separator; // '\0': ended by a NUL; 1: joined directly
    };
    StringStack stack;
    std::vector<Pushed> model;
    std::string current;
    stack.setStringValue("");
    U32 seed = 12345;
    auto next = [&seed](U32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const char* const texts[] = {"", "a", "bc", "def", "0123456789abcdef0123"};
    for (int step = 0; step < 5000; ++step) {
        U32 op = next(8);
        if (model.size() > 40 || (op >= 5 && model.empty())) {
            op = model.empty() ? 0 : 5;
        }
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        switch (op) {
        case 0:
            current = texts[next(5)];
            stack.setStringValue(current.c_str());
            break;
        case 1: {
            S32 value = S32(next(200000)) - 100000;
            current = std::to_string(value);
            if (next(2)) {
                stack.setIntValueDeferred(value);
            } else {
                stack.setIntValue(value);
            }
            break;
        }
        case 2:
            model.push_back({current, 1});
            current.clear();
            stack.advance();
            break;
        case 3: {
            char separator = next(2) ? ' ' : '_';
            model.push_back({current, separator});
            current.clear();
            stack.advanceChar(separator);
            break;
        }
        case 4:
            model.push_back({current, '\0'});
            current.clear();
            stack.push();
            break;
        case 5:
        case 6:
        case 7: {
            if (op == 7) {
                current.clear();
            }
            Pushed pushed = model.back();
            model.pop_back();
            if (pushed.separator == '\0') {
                current = pushed.text;
            } else {
                std::string separator = pushed.separator == 1 ? "" : std::string(1, pushed.separator);
                current = pushed.text + separator + current;
            }
            if (op == 7) {
                stack.rewindTerminate();
            } else {
                stack.rewind();
            }
            break;
        }
        }
        // Reading the text writes a deferred one, so most steps leave it unread.
        ASSERT_EQ(stack.length(), current.size());
        if (next(3) == 0) {
            ASSERT_EQ(std::string(stack.getStringValue()), current);
        }
    }
    EXPECT_EQ(std::string(stack.getStringValue()), current);
}

// A deferred integer text reads, concatenates, passes as an argument and comes back after
// a call as if written at once; scratch space goes behind it.
TEST(StringStack, DeferredIntegerTextsActAsWritten) {
    StringStack stack;
    stack.setIntValueDeferred(-4096);
    EXPECT_EQ(stack.length(), 5u);
    ASSERT_NE(stack.currentInteger(), nullptr);
    EXPECT_EQ(*stack.currentInteger(), -4096);
    EXPECT_EQ(stack.getIntValue(), -4096);
    EXPECT_STREQ(stack.getStringValue(), "-4096");

    stack.setIntValueDeferred(77);
    stack.pushFrame();
    stack.setIntValueDeferred(1234567);
    stack.push();
    stack.setStringValue("x");
    stack.push();
    U32 argc = 0;
    const char** argv = nullptr;
    stack.getArgcArgv(internString("f", false), &argc, &argv);
    ASSERT_EQ(argc, 3u);
    EXPECT_STREQ(argv[1], "1234567");
    EXPECT_STREQ(argv[2], "x");
    EXPECT_EQ(stack.argumentIntegers().mask, 1u << 1);
    stack.setIntValueDeferred(5); // a result dropped unread
    stack.endCall();
    EXPECT_STREQ(stack.getStringValue(), "77");

    stack.setIntValueDeferred(31);
    char* scratch = stack.getArgBuffer(8);
    scratch[0] = 'z';
    scratch[1] = '\0';
    EXPECT_STREQ(stack.getStringValue(), "31");

    stack.setStringValue("id ");
    stack.advance();
    stack.setIntValueDeferred(8);
    stack.advance();
    stack.setIntValueDeferred(9);
    stack.rewindTerminate();
    stack.rewind();
    EXPECT_STREQ(stack.getStringValue(), "id 8");

    stack.setIntValueDeferred(12);
    stack.push();
    stack.setStringValue("12");
    EXPECT_EQ(stack.compare(), 1u);

    StringStack::Mark mark = stack.mark();
    stack.setStringValue("kept");
    stack.advance();
    stack.setIntValueDeferred(3);
    stack.unwind(mark);
    EXPECT_STREQ(stack.getStringValue(), "");
}

// Integer texts ended by push keep their digits unwritten: popped again they read whole,
// and a call's arguments taken without texts are written on request, in place.
TEST(StringStack, PushedIntegersAreWrittenWhenRead) {
    StringStack stack;
    stack.setIntValue(-250);
    stack.push();
    stack.setStringValue("-250");
    EXPECT_EQ(stack.compare(), 1u);
    stack.setIntValue(42);
    stack.push();
    stack.setIntValue(7);
    stack.rewind();
    EXPECT_STREQ(stack.getStringValue(), "42");
    EXPECT_EQ(stack.getIntValue(), 42);

    stack.setStringValue("below");
    stack.pushFrame();
    stack.setIntValue(2147483647);
    stack.push();
    stack.setStringValue("text");
    stack.push();
    stack.setIntValue(-2147483647 - 1);
    stack.push();
    U32 argc = 0;
    const char** argv = nullptr;
    stack.getArgcArgv(internString("f", false), &argc, &argv, false);
    ASSERT_EQ(argc, 4u);
    StringStack::ArgumentIntegers integers = stack.argumentIntegers();
    EXPECT_EQ(integers.mask, 0xAu);
    EXPECT_EQ(integers.unwritten, 0xAu);
    EXPECT_EQ(integers.values[1], 2147483647);
    EXPECT_EQ(integers.values[3], -2147483647 - 1);
    EXPECT_STREQ(argv[2], "text");
    // Texts and calls behind the arguments leave them in place.
    stack.setIntValue(5);
    stack.pushFrame();
    stack.setStringValue("nested");
    stack.push();
    U32 innerArgc = 0;
    const char** innerArgv = nullptr;
    stack.getArgcArgv(internString("g", false), &innerArgc, &innerArgv);
    EXPECT_STREQ(innerArgv[1], "nested");
    stack.endCall();
    StringStack::writeArgumentTexts(argv, integers);
    EXPECT_EQ(integers.unwritten, 0u);
    EXPECT_STREQ(argv[1], "2147483647");
    EXPECT_STREQ(argv[2], "text");
    EXPECT_STREQ(argv[3], "-2147483648");
    stack.endCall();
    EXPECT_STREQ(stack.getStringValue(), "below");

    // Taken with their texts, the arguments read at once.
    stack.pushFrame();
    stack.setIntValue(-9);
    stack.push();
    stack.getArgcArgv(nullptr, &argc, &argv);
    EXPECT_STREQ(argv[1], "-9");
    EXPECT_EQ(stack.argumentIntegers().unwritten, 0u);
    stack.endCall();
}

// An element's name made in one step leaves the stack as its four steps do: two stacks,
// one using each, take the same random texts, numbers, concatenations and calls around the
// names and agree on every text, length and integer mark.
TEST(StringStack, ElementNamesLeaveTheStateOfTheirSteps) {
    StringStack inOneStep;
    StringStack stepByStep;
    StringTable::createGlobal();
    StringTableEntry bases[] = {internString("$stkElem"), internString("%x"),
                                internString(std::string(60, 'b').c_str())};
    U32 seed = 777;
    auto next = [&seed](U32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    U32 depth = 0;
    for (int step = 0; step < 6000; ++step) {
        U32 op = next(12);
        if (op >= 6 && op <= 8 && depth == 0) {
            op = next(6);
        }
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        S32 value = S32(next(4000)) - 1000;
        auto both = [&](auto action) {
            action(inOneStep);
            action(stepByStep);
        };
        switch (op) {
        case 0: {
            StringTableEntry base = bases[next(3)];
            ASSERT_TRUE(inOneStep.setElementName(base, value));
            stepByStep.setIdentText(base);
            stepByStep.advance();
            stepByStep.setIntValue(value);
            stepByStep.rewind();
            break;
        }
        case 1:
            both([&](StringStack& stack) { stack.setIntValue(value); });
            break;
        case 2:
            both([&](StringStack& stack) { stack.setStringValue(value < 0 ? "neg" : "pos"); });
            break;
        case 3:
            both([](StringStack& stack) { stack.getStringValue(); });
            break;
        case 4:
        case 5:
            ++depth;
            both([&](StringStack& stack) { op == 4 ? stack.advance() : stack.push(); });
            break;
        case 6:
            --depth;
            both([](StringStack& stack) { stack.rewind(); });
            break;
        case 7:
            --depth;
            both([](StringStack& stack) { stack.rewindTerminate(); });
            break;
        case 8:
            --depth;
            both([](StringStack& stack) { stack.compare(); });
            break;
        case 9:
            ++depth;
            both([](StringStack& stack) { stack.advanceChar('_'); });
            break;
        case 10:
            // a call whose arguments are a number and an element's name
            both([&](StringStack& stack) {
                stack.pushFrame();
                stack.setIntValue(value);
                stack.push();
                if (&stack == &inOneStep) {
                    stack.setElementName(bases[0], 3);
                } else {
                    stack.setIdentText(bases[0]);
                    stack.advance();
                    stack.setIntValue(3);
                    stack.rewind();
                }
                stack.push();
                U32 argc = 0;
                const char** argv = nullptr;
                stack.getArgcArgv(nullptr, &argc, &argv);
                ASSERT_EQ(argc, 3u);
                EXPECT_EQ(std::string(argv[1]) + argv[2], std::to_string(value) + "$stkElem3");
                stack.endCall();
            });
            break;
        case 11:
            both([](StringStack& stack) { stack.getReturnBuffer(8)[0] = 'r'; });
            break;
        }
        ASSERT_EQ(inOneStep.length(), stepByStep.length());
        ASSERT_EQ(inOneStep.currentInteger() != nullptr, stepByStep.currentInteger() != nullptr);
        if (inOneStep.currentInteger()) {
            ASSERT_EQ(*inOneStep.currentInteger(), *stepByStep.currentInteger());
        }
        ASSERT_EQ(inOneStep.getIntValue(), stepByStep.getIntValue());
        if (next(4) == 0) {
            ASSERT_STREQ(inOneStep.getStringValue(), stepByStep.getStringValue());
        }
    }
}

namespace {

// The current text of a number as the stack made it before it held numbers: an integral
// float's or an integer's digits with their mark (setIntValue), any other float's written.
void setWrittenNumber(StringStack& stack, bool integer, S32 whole, F64 value) {
    S32 digits = whole;
    if (integer || floatTextIsInteger(value, &digits)) {
        stack.setIntValue(digits);
        return;
    }
    char text[NumberTextBytes];
    formatFloatText(text, value);
    stack.setStringValue(text);
}

void setHeldNumber(StringStack& stack, bool integer, S32 whole, F64 value) {
    if (integer) {
        stack.setIntegerNumber(whole);
    } else {
        stack.setFloatText(value);
    }
}

std::string markOf(StringStack& stack) {
    const S32* integer = stack.currentInteger();
    return integer ? std::to_string(*integer) : "-";
}

} // namespace

// A number held as the current text meets every step as its written text does: read as
// numbers, as a text, measured, pushed and taken as an argument, below a frame, with texts
// behind it, compared, stored from (its number kept) and written over unread. Each step
// runs from a fresh stack of each kind, twice, and both give the same.
TEST(StringStack, HeldNumbersActAsTheirWrittenTexts) {
    struct Number {
        bool integer;
        S32 whole;
        F64 value;
    };
    const Number numbers[] = {
        {false, 0, 7.0},         {false, 0, -3.0},    {false, 0, 0.0},
        {false, 0, -0.0},        {false, 0, 0.1},     {false, 0, 1.0 / 3.0},
        {false, 0, 999999.0},    {false, 0, 1e6},     {false, 0, 16777217.0},
        {false, 0, 1e7},         {false, 0, -2.5},    {false, 0, 6e38},
        {false, 0, 1e300},       {false, 0, 4.9e-324}, {false, 0, std::nan("")},
        {false, 0, -HUGE_VAL},   {true, 0, 0},        {true, 16777217, 0.0},
        {true, -1, 0.0},         {true, 2147483647, 0.0}, {true, -2147483647 - 1, 0.0},
    };
    using Step = std::string (*)(StringStack&);
    const Step steps[] = {
        [](StringStack& s) { return std::to_string(s.getIntValue()) + "|" +
                                    std::to_string(s.getFloatValue()) + "|" +
                                    s.getStringValue(); },
        [](StringStack& s) { return std::to_string(s.getFloatValue()) + "|" + markOf(s) + "|" +
                                    std::to_string(s.length()) + "|" + s.getStringValue(); },
        [](StringStack& s) { return std::to_string(s.length()) + "|" + markOf(s); },
        [](StringStack& s) {
            s.push();
            s.setStringValue("x");
            s.rewind();
            return std::string(s.getStringValue()) + "|" + std::to_string(s.length()) + "|" +
                   markOf(s);
        },
        [](StringStack& s) {
            s.push();
            s.setStringValue("x");
            U32 equal = s.compare();
            return std::to_string(equal);
        },
        [](StringStack& s) {
            s.pushFrame();
            s.push();
            U32 argc = 0;
            const char** argv = nullptr;
            s.getArgcArgv(nullptr, &argc, &argv, false);
            StringStack::ArgumentIntegers integers = s.argumentIntegers();
            std::string mask = std::to_string(integers.mask) + "/" +
                               std::to_string(integers.mask ? integers.values[1] : 0);
            StringStack::writeArgumentTexts(argv, integers);
            std::string text = argv[1];
            s.endCall();
            return mask + "|" + text + "|" + s.getStringValue();
        },
        [](StringStack& s) {
            s.pushFrame();
            s.setStringValue("argument");
            s.push();
            U32 argc = 0;
            const char** argv = nullptr;
            s.getArgcArgv(nullptr, &argc, &argv);
            s.endCall();
            return std::string(s.getStringValue()) + "|" + markOf(s);
        },
        [](StringStack& s) {
            s.advance();
            s.setStringValue("tail");
            s.rewind();
            return std::string(s.getStringValue()) + "|" + std::to_string(s.length());
        },
        [](StringStack& s) {
            s.advanceChar('_');
            s.setIntValue(12);
            s.rewindTerminate();
            return std::string(s.getStringValue()) + "|" + markOf(s);
        },
        [](StringStack& s) {
            // What a variable's store takes: an integer, a float kept as its number (whose
            // text is its integer's or its "%g" digits), or the text.
            if (const S32* integer = s.heldOrMarkedInteger()) {
                return "i" + std::to_string(*integer);
            }
            if (const F64* number = s.heldFloat()) {
                S32 whole = 0;
                if (floatTextIsInteger(*number, &whole)) {
                    return "i" + std::to_string(whole);
                }
                char text[NumberTextBytes];
                formatFloatText(text, *number);
                return "t" + std::string(text);
            }
            return "t" + std::string(s.getStringValue());
        },
        [](StringStack& s) {
            s.setStringValue("over");
            return std::string(s.getStringValue()) + "|" + markOf(s);
        },
        [](StringStack& s) {
            char* buffer = s.getReturnBuffer(8);
            buffer[0] = 'r';
            buffer[1] = '\0';
            s.setLen(1);
            return std::string(s.getStringValue()) + "|" + markOf(s);
        },
    };
    for (const Number& number : numbers) {
        for (U32 i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
            for (int run = 0; run < 2; ++run) {
                StringStack written;
                StringStack held;
                setWrittenNumber(written, number.integer, number.whole, number.value);
                setHeldNumber(held, number.integer, number.whole, number.value);
                std::string expected = steps[i](written);
                EXPECT_EQ(steps[i](held), expected)
                    << "step " << i << " of " << (number.integer ? number.whole : number.value);
            }
        }
    }
}
