// The interpreter: expressions and their defined results, variables and array names,
// calls with their messages and native results, and the ways a script ends early (deep
// recursion, exhausted stacks, unsound code, the stop flag).
#include "console/codeBlock.h"

#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/scriptEvalState.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/gameInterface.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The result of body run as a script function's body (its locals are a frame's own).
std::string runAsFunction(const std::string& body) {
    return run("function interpBodyCase() { " + body + " } return interpBodyCase();");
}

std::string gLongResult(600, 'x');
U32 gVoidCalls = 0;

// The string stack and the call frames hold nothing once a script has ended.
void expectStacksEmpty() {
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(gStringStack.frameCount(), 0u);
    EXPECT_EQ(gEvalState.frameCount(), 0u);
    EXPECT_FALSE(gStringStack.overflowed());
}

} // namespace

ConsoleFunction(interpInt, S32, 1, 1, "") {
    return -5;
}

ConsoleFunction(interpFloat, F32, 1, 1, "") {
    return 2.75f;
}

ConsoleFunction(interpBool, bool, 1, 1, "") {
    return true;
}

ConsoleFunction(interpVoid, void, 1, 1, "") {
    ++gVoidCalls;
}

ConsoleFunction(interpLong, const char*, 1, 1, "") {
    char* buffer = Con::allocReturnString(U32(gLongResult.size() + 1));
    memcpy(buffer, gLongResult.c_str(), gLongResult.size() + 1);
    return buffer;
}

ConsoleFunction(interpTwoArgs, const char*, 3, 3, "interpTwoArgs(a, b)") {
    return argv[1];
}

// Runs script between reading its arguments: they must still be its own afterwards.
ConsoleFunction(interpArgsAfterScript, const char*, 3, 3, "") {
    Con::evaluateScript("return interpTwoArgs(\"p\", \"q\") @ interpTwoArgs(\"r\", \"s\");", false,
                        nullptr);
    std::string joined = std::string(argv[1]) + argv[2];
    char* buffer = Con::allocReturnString(U32(joined.size() + 1));
    memcpy(buffer, joined.c_str(), joined.size() + 1);
    return buffer;
}

ConsoleFunction(interpSetLocal, void, 3, 3, "interpSetLocal(name, value)") {
    Con::setLocalVariable(argv[1], argv[2]);
}

ConsoleFunction(interpRequestStop, void, 1, 1, "") {
    GameInterface::get()->requestScriptStop();
}

TEST(Interpreter, ExpressionsGiveTheirValues) {
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"7 / 2", "3.5"},
        {"-(2 - 5)", "3"},
        {"7 % 3", "1"},
        {"6 & 3", "2"},
        {"6 | 3", "7"},
        {"6 ^ 3", "5"},
        {"~0", "-1"},
        {"!0", "1"},
        {"!\"abc\"", "1"}, // a text that is no number is 0
        {"1 << 31", "-2147483648"},
        {"-8 >> 1", "2147483644"}, // logical
        {"2 < 3", "1"},
        {"3 <= 2", "0"},
        {"1 != 1", "0"},
        {"0.1 + 0.2 == 0.3", "0"}, // 64-bit floats
        {"\"a\" @ \"b\"", "ab"},
        {"\"a\" SPC \"b\" TAB \"c\"", "a b\tc"},
        {"\"x\" NL \"y\"", "x\ny"},
        {"\"abc\" $= \"ABC\"", "1"},
        {"\"abc\" !$= \"abd\"", "1"},
        {"1 && 0", "0"},
        {"0 || 2", "2"}, // the deciding operand
        {"1 ? \"yes\" : \"no\"", "yes"},
        {"\"4\" + \"5\"", "9"},
        {"\"12abc\" * 2", "24"},
        {"1.5e3 | 0", "1500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(run(std::string("return ") + c.expression + ";"), c.value);
    }
    expectStacksEmpty();
}

// Remainders by 0 and shifts by 32 or more give 0; division by 0 gives IEEE infinities or
// NaN; a float becomes an integer through its 64-bit truncation (NaN: 0).
TEST(Interpreter, ArithmeticEdgesHaveDefinedResults) {
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"7 % 0", "0"},
        {"0 % 0", "0"},
        {"1 << 32", "0"},
        {"1 << 40", "0"},
        {"-1 >> 32", "0"},
        {"5 >> 31", "0"},
        {"1 / 0", "inf"},
        {"-1 / 0", "-inf"},
        {"0 / 0", "nan"},
        {"(0 / 0) | 0", "0"},
        {"(1 / 0) | 0", "-1"}, // the S64 maximum's low 32 bits
        {"(-1 / 0) | 0", "0"}, // the S64 minimum's low 32 bits
        {"-1.5 | 0", "-1"},
        {"(2e9 * 2) | 0", "-294967296"}, // 4000000000 read as signed
        {"(1e10 * 1e10) | 0", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(run(std::string("return ") + c.expression + ";"), c.value);
    }
}

TEST(Interpreter, VariablesArrayNamesAndPrecision) {
    struct Case {
        const char* script;
        const char* value;
    };
    const Case cases[] = {
        {"$interpA[1, 2] = 3; return $interpA1_2;", "3"},
        {"$interpB[\"x\"] = 4; return $interpBx;", "4"},
        {"$interpC = 1; $interpC += 2; $interpC *= 5; return $interpC;", "15"},
        {"$interpD = 7; $interpD %= 4; $interpD <<= 2; return $interpD;", "12"},
        {"$interpE = 1; $interpE++; $interpE++; return $interpE;", "3"},
        {"$interpF = 0.1; return $interpF == 0.1;", "0"}, // stored as a 32-bit float
        {"$interpG = \"0.5\"; return $interpG * 2;", "1"},
        {"return $interpNeverSet;", ""},
        {"function interpLocals(%a, %b) { %c = %a @ %b; return %c; }"
         "return interpLocals(\"x\", \"y\");",
         "xy"},
        {"function interpMissingArg(%a, %b) { return %b $= \"\"; }"
         "return interpMissingArg(1);",
         "1"},
        {"function interpExtraArgs(%a) { return %a; } return interpExtraArgs(1, 2, 3);", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.value);
    }
    expectStacksEmpty();
}

// However an element's name is built (index, spelling, nesting, text), it is one variable;
// many elements fill the tables past their growth, and deleted ones are gone.
TEST(Interpreter, ArrayElementsAreOneVariableByTheirName) {
    struct Case {
        const char* script;
        const char* value;
    };
    const Case cases[] = {
        {"$arrA[5] = 1; return $ARRA[5] @ $arra5 @ $ArrA[\"5\"] @ $arrA[2 + 3];", "1111"},
        {"$arrB1 = \"x\"; return $arr[\"B1\"] @ $arrB[1] @ $ARR[\"b\" @ 1];", "xxx"},
        {"$arrD2 = 7; $arrC7 = \"deep\"; return $arrC[$arrD[2]];", "deep"},
        {"$arrE[1, 2] = 3; return $arrE1_2 @ $arrE[\"1_2\"];", "33"},
        {"$arrH[\"Key\"] = 1; return $arrH[\"KEY\"] @ $arrHkey;", "11"},
        {"$arrI[\"05\"] = 1; $arrI[5] = 2; return $arrI05 @ $arrI5 @ $arrI[05];", "122"},
        {"function arrLocal() { %x[3] = 4; return %x3 @ %X[3] @ $x[3]; } return arrLocal();", "44"},
        {"function arrFill() { for (%i = 0; %i < 3000; %i++) $arrF[%i] = %i % 100;"
         "for (%i = 0; %i < 3000; %i++) %s += $arrF[%i] + $ARRF[%i];"
         "return %s @ \" \" @ $arrF2999; } return arrFill();",
         "297000 99"},
        {"$arrG[1] = 5; $arrG[2] = 6; deleteVariables(\"$arrG*\");"
         "%before = $arrG[1] @ $arrG[2]; $arrG[1] = 7; return %before @ $arrG1 @ $arrG[2];",
         "7"},
        {"function arrIndexes() { %k = 1.5; $arrL[%k] = 1; %t = \"05\"; $arrL[%t] = 2;"
         "%n = -2; $arrL[%n] = 3; %z = -0.0; $arrL[%z] = 4; return $arrL[\"1.5\"] @ $arrL05 @"
         "$arrL[\"-2\"] @ $arrL[\"-0\"] @ $arrL[0]; } return arrIndexes();",
         "1234"},
        {"$arrJ1[5] = 9; $arrJ[15] += 1; return $arrJ1[5] @ $arrJ[15] @ $arrJ15;", "101010"},
        {"$arrK[-1] = 1; $arrK[2147483647] = 2; $arrK[100000] = 3;"
         "return $arrK[-1] @ $arrK2147483647 @ $arrK[\"100000\"];",
         "123"},
        // Each call's frame has elements of its own, though the tables are used again.
        {"function arrNested(%n) { %v[1] = %n; if (%n > 0) arrNested(%n - 1); return %v[1]; }"
         "function arrFresh(%n) { %r = %w[1]; %w[1] = %n; return %r; }"
         "return arrNested(3) @ arrFresh(1) @ arrFresh(2);",
         "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.value);
    }
    expectStacksEmpty();
}

TEST(Interpreter, ControlFlowStatements) {
    struct Case {
        const char* script;
        const char* value;
    };
    const Case cases[] = {
        {"function interpSum(%n) { %s = 0; for (%i = 1; %i <= %n; %i++) %s += %i; return %s; }"
         "return interpSum(10);",
         "55"},
        {"function interpWhile() { %i = 0; while (true) { %i++; if (%i >= 5) break; } "
         "return %i; } return interpWhile();",
         "5"},
        {"function interpContinue() { %t = \"\"; for (%i = 0; %i < 5; %i++) { if (%i % 2) "
         "continue; %t = %t @ %i; } return %t; } return interpContinue();",
         "024"},
        {"function interpSwitch(%v) { switch (%v) { case 1: return \"one\"; case 2 or 3: "
         "return \"few\"; default: return \"many\"; } } "
         "return interpSwitch(1) SPC interpSwitch(3) SPC interpSwitch(9);",
         "one few many"},
        {"function interpSwitchText(%v) { switch$ (%v) { case \"a\": return 1; default: "
         "return 0; } } return interpSwitchText(\"A\") @ interpSwitchText(\"b\");",
         "10"},
        {"function interpFib(%n) { if (%n < 2) return %n; "
         "return interpFib(%n - 1) + interpFib(%n - 2); } return interpFib(20);",
         "6765"},
        {"function interpNoValue() { return; } return \"before\" @ interpNoValue();", "before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.value);
    }
    expectStacksEmpty();
}

TEST(Interpreter, FailuresAreLoggedAndTheScriptGoesOn) {
    struct Case {
        const char* script;
        const char* message;
        const char* value;
    };
    const Case cases[] = {
        {"%x = 5; return %x;", "Accessing local variable in global scope... failed: %x", ""},
        {"return \"a\" @ interpNoSuchFunction(1) @ \"b\";",
         "<input> (0): Unable to find function interpNoSuchFunction - (no scope)", "ab"},
        {"return interpNoSpace::f();", "Unable to find function interpNoSpace::f - ", ""},
        {"return InterpNoSuchObject.interpFooMethod();",
         "Unable to find object: 'InterpNoSuchObject' attempting to call function "
         "'interpFooMethod'",
         ""},
        {"return RootGroup.interpNoSuchMethod();", "Unknown command interpNoSuchMethod.", ""},
        {"return RootGroup.interpNoSuchMethod();", "  Object RootGroup(-1) SimGroup -> SimSet", ""},
        {"return interpTwoArgs(1);",
         "::interpTwoArgs - wrong number of arguments. (no scope)() <- (no scope)()", ""},
        {"return interpTwoArgs(1);", "usage: interpTwoArgs(a, b)", ""},
        {"$interpV = interpVoid(); return $interpV;",
         "Call to interpVoid in  uses result of void function call.", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        CapturedLog log;
        EXPECT_EQ(run(c.script), c.value);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
    }
    CapturedLog log;
    U32 before = gVoidCalls;
    run("interpVoid();");
    EXPECT_EQ(gVoidCalls, before + 1);
    EXPECT_TRUE(log.lines().empty());
    expectStacksEmpty();
}

TEST(Interpreter, MessagesNameTheFileAndLine) {
    CapturedLog log;
    run("function interpWhere() {\n   $x = 1;\n   interpNowhere();\n   $y = 2;\n}\n"
        "interpWhere();\n",
        "scripts/where.cs");
    EXPECT_EQ(log.containing("scripts/where.cs (3): Unable to find function interpNowhere").size(),
              1u);
}

// An undefined function warns at every run; once defined, the same code calls it.
TEST(Interpreter, CallsResolveOnceTheFunctionExists) {
    run("function interpCallLater() { return interpDefinedLater(); }");
    CapturedLog log;
    EXPECT_EQ(run("return interpCallLater();"), "");
    EXPECT_EQ(run("return interpCallLater();"), "");
    EXPECT_EQ(log.containing("Unable to find function interpDefinedLater").size(), 2u);
    run("function interpDefinedLater() { return \"now\"; }");
    EXPECT_EQ(run("return interpCallLater();"), "now");
    run("function interpDefinedLater() { return \"redefined\"; }");
    EXPECT_EQ(run("return interpCallLater();"), "redefined");
}

TEST(Interpreter, NativeResultsAsNumbersAndTexts) {
    struct Case {
        const char* expression;
        const char* value;
    };
    const Case cases[] = {
        {"interpInt()", "-5"},
        {"interpInt() + 0.5", "-4.5"},
        {"interpInt() | 0", "-5"},
        {"interpFloat()", "2.75"},
        {"interpFloat() | 0", "2"},
        {"interpFloat() * 2", "5.5"},
        {"interpBool()", "1"},
        {"interpBool() + interpBool()", "2"},
        {"interpInt() @ interpFloat()", "-52.75"},
        {"\"<\" @ interpTwoArgs(\"a\", \"b\") @ \">\"", "<a>"},
        {"interpArgsAfterScript(\"one\", \"two\")", "onetwo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(run(std::string("return ") + c.expression + ";"), c.value);
    }
    EXPECT_EQ(run("return interpLong();"), gLongResult);
    EXPECT_EQ(run("return \"[\" @ interpLong() @ \"]\";"), "[" + gLongResult + "]");
    expectStacksEmpty();
}

// Calls nested too deep end the whole script with one error line; the program and later
// scripts go on.
TEST(Interpreter, DeepRecursionEndsTheScriptCleanly) {
    run("function interpDeep(%n) { $interpDepth = %n; return interpDeep(%n + 1) @ \"x\"; }");
    CapturedLog log;
    EXPECT_EQ(run("$interpAfter = 0; interpDeep(1); $interpAfter = 1; return \"end\";"), "");
    EXPECT_EQ(log.containing("calls nested deeper than").size(), 1u);
    EXPECT_EQ(log.containing("the script ends").size(), 1u);
    EXPECT_GT(Con::getVariableInt("$interpDepth", 0), 900);
    EXPECT_EQ(Con::getVariableInt("$interpAfter", -1), 0);
    expectStacksEmpty();
    EXPECT_EQ(run("return 1 + 1;"), "2");
}

// A call of more texts than the string stack can take ends the script.
TEST(Interpreter, AnExhaustedStringStackEndsTheScript) {
    std::string call = "return interpTwoArgs(1";
    for (U32 i = 0; i < StringStack::TableSize + 8; ++i) {
        call += ", " + std::to_string(i);
    }
    call += ");";
    CapturedLog log;
    EXPECT_EQ(run(call), "");
    EXPECT_EQ(log.containing("the string stack overflowed; the script ends").size(), 1u);
    expectStacksEmpty();
    EXPECT_EQ(run("return \"still\" @ \"running\";"), "stillrunning");
}

// Code is outside input once compiled files load: words that are no instruction, jumps out
// of the code, constants outside their tables and stack underflows end the script.
TEST(Interpreter, UnsoundCodeEndsTheScript) {
    struct Patch {
        U32 ip;
        CodeWord word;
    };
    struct Case {
        const char* name;
        Patch patches[2];
        const char* message;
    };
    // "$x = 1;": OpLoadImmUInt 1, OpSetCurVarCreate $x, OpSaveVarUInt, OpUIntToNone, OpReturn
    const Case cases[] = {
        {"no opcode", {{0, 200}, {0, 200}}, "a word that is no whole instruction"},
        {"jump out", {{0, OpJump}, {1, 1000}}, "the code ended without a return"},
        {"underflow", {{0, OpUIntToNone}, {1, OpUIntToNone}}, "the integer stack underflowed"},
        {"overflow", {{2, OpJump}, {3, 0}}, "the integer stack overflowed"},
        {"float constant", {{0, OpLoadImmFloat}, {1, 99}}, "a float constant outside its table"},
        {"string constant", {{0, OpLoadImmString}, {1, 99}}, "a string constant outside its table"},
        {"rewind", {{0, OpRewindString}, {1, OpRewindString}}, "a text was popped that the run"},
        {"no frame", {{0, OpCreateObject}, {3, 0}}, "a call without its argument frame"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeBlock* block = new CodeBlock;
        ASSERT_TRUE(block->compileText(nullptr, "$x = 1;"));
        ASSERT_EQ(block->codeSize(), 7u);
        CodeWord* code = const_cast<CodeWord*>(block->code());
        for (const Patch& patch : c.patches) {
            code[patch.ip] = patch.word;
        }
        CapturedLog log;
        block->runFrom(0, nullptr, nullptr, 0, nullptr, false, nullptr);
        EXPECT_EQ(log.containing(c.message).size(), 1u);
        expectStacksEmpty();
    }
    EXPECT_EQ(run("return 3 * 3;"), "9");
}

// The stop flag ends a running loop at its next instruction, in every nested call, and
// every later script at once.
TEST(Interpreter, TheStopFlagEndsRunningAndLaterScripts) {
    run("function interpSpin() { while (true) { $interpSpins++; if ($interpSpins == 50) "
        "interpRequestStop(); } }");
    Con::setVariableInt("$interpSpins", 0);
    Con::setVariableInt("$interpAfterStop", 0);
    EXPECT_EQ(run("interpSpin(); $interpAfterStop = 1; return \"done\";"), "");
    EXPECT_EQ(Con::getVariableInt("$interpSpins", 0), 50);
    EXPECT_EQ(Con::getVariableInt("$interpAfterStop", -1), 0);
    EXPECT_EQ(run("$interpAfterStop = 2; return 1;"), "");
    EXPECT_EQ(Con::getVariableInt("$interpAfterStop", -1), 0);
    expectStacksEmpty();
    GameInterface::destroy();
    EXPECT_EQ(run("return 1;"), "1");
}

// Without a tagged-string table the constant reads as written.
TEST(Interpreter, TaggedStringsWithoutATableStayPlain) {
    CapturedLog log;
    EXPECT_EQ(run("return 'plain tag';"), "plain tag");
    EXPECT_EQ(log.containing("no tagged-string table; \"plain tag\" stays untagged").size(), 1u);
}

TEST(Interpreter, EvaluatedTextsEchoAndFormat) {
    CapturedLog log;
    Con::setVariableValue("$Con::Prompt", "% ");
    Con::evaluateScript("$interpEcho = 1;", true, nullptr);
    EXPECT_EQ(log.containing("% $interpEcho = 1;").size(), 1u);
    std::string half(3000, 'y');
    EXPECT_EQ(
        std::string(Con::evaluateFormatted("return \"%s\" @ \"%s\";", half.c_str(), half.c_str())),
        half + half);
}

// Integer arguments are passed without their digits until something reads them as texts:
// script parameters, native arguments, method objects found by id, comparisons, object
// names, surplus arguments and the warning naming a missing object all see the digits.
TEST(Interpreter, IntegerArgumentsReadAsTheirTexts) {
    run("function interpEcho(%a, %b) { return \"<\" @ %a @ \"|\" @ %b @ \">\"; }"
        "function interpSum(%a, %b) { return %a + %b; }"
        "function interpFirst(%a) { return %a; }"
        "function interpPassOn(%a) { return interpEcho(%a, strlen(%a)); }"
        "function interpLength(%a) { return strlen(%a) @ \":\" @ %a @ \":\" @ (%a $= 100000); }"
        "function InterpArgClass::show(%this, %n) { return %this.getId() @ \":\" @ %n; }");
    std::string object =
        run("$interpArgObject = new ScriptObject() { class = \"InterpArgClass\"; };"
            "return $interpArgObject;");
    struct Case {
        const char* script;
        std::string value;
    };
    const Case cases[] = {
        {"%n = 6; return interpEcho(%n - 1, %n * 2);", "<5|12>"},
        // locals passed as they are: an integer's, a parameter's, texts and a float
        {"%n = 7 % 4; return interpEcho(%n, strlen(%n));", "<3|1>"},
        {"%n = \"-2147483648\"; return interpEcho(%n, strlen(%n));", "<-2147483648|11>"},
        {"%n = 7 % 4; return interpPassOn(%n) @ interpPassOn(-%n);", "<3|1><-3|2>"},
        {"%n = \"05\"; return interpEcho(%n, %n + 0);", "<05|5>"},
        {"%n = 1.5; return interpEcho(%n, %n * 2);", "<1.5|3>"},
        {"%n = -3; return interpEcho(%n, %n - 1000);", "<-3|-1003>"},
        {"%n = 7; return interpSum(%n - 1, %n + 1);", "14"},
        {"%n = 7; return interpFirst(interpFirst(%n - 2)) @ \"x\";", "5x"},
        {"%n = 7; return interpFirst(%n - 2) + 1;", "6"},
        {"%n = 7; return interpFirst(%n - 2) $= \"5\";", "1"},
        {"%n = 7; return interpTwoArgs(%n - 2, %n + 2);", "5"},
        {"%n = 2; return strlen(%n * 50000);", "6"},
        {"%n = 2; return interpLength(%n * 50000);", "6:100000:1"},
        {"%n = -2; return interpLength(%n * 5);", "3:-10:0"},
        {"%n = 2; return interpEcho(%n + 1, %n + 2, %n + 3);", "<3|4>"},
        {"%n = 4; return (%n + 1) $= \"5\";", "1"},
        {"%n = 4; return ((%n + 1) @ \"\") $= \"5\";", "1"},
        {"%n = 9; return interpFirst(%n - 9) @ interpFirst(-0.0 + %n - 9);", "00"},
        {"%id = $interpArgObject + 0; return %id.show(%id - %id + 3);", object + ":3"},
        {"%id = $interpArgObject + 0; return (%id * 1).show(4);", object + ":4"},
        {"%id = -$interpArgObject; return (-%id).show(-4);", object + ":-4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(runAsFunction(c.script), c.value);
    }
    {
        CapturedLog log;
        EXPECT_EQ(run("function interpArgMissing(%n) { return (%n + 900000).show(1); }"
                      "return interpArgMissing(99);"),
                  "");
        EXPECT_EQ(log.containing("Unable to find object: '900099' attempting to call function "
                                 "'show'")
                      .size(),
                  1u);
    }
    {
        CapturedLog log;
        run("trace(1); function interpArgTraced(%a, %b) { return %a; }"
            "function interpArgTracer(%n) { return interpArgTraced(%n + 1, %n * 3); }"
            "interpArgTracer(10); trace(0);");
        EXPECT_EQ(log.containing("Entering interpArgTraced(11, 30)").size(), 1u);
        EXPECT_EQ(log.containing("Leaving interpArgTraced() - return 11").size(), 1u);
    }
    run("$interpArgObject.delete();");
    expectStacksEmpty();
}

// Calls whose arguments are numbers or locals pass them without an argument frame to
// script functions, and with one to natives: every callee sees the texts they would have
// been pushed as (integers, integral floats, "%g" texts, signed zero, locals of every
// kind), with missing arguments empty, surplus ones ignored and more than eight framed.
TEST(Interpreter, CallsOfNumbersPassWhatTheirTextsWould) {
    run("function interpNumShow(%a, %b, %c) { return \"[\" @ %a @ \"|\" @ %b @ \"|\" @ %c @ "
        "\"]\" @ strlen(%a); }"
        "function interpNumFirst(%a) { return %a; }"
        "function interpNumNothing(%a) { }"
        "function interpNumNine(%a, %b, %c, %d, %e, %f, %g, %h, %i) { return %a @ %b @ %c @ %d "
        "@ %e @ %f @ %g @ %h @ %i; }"
        "function InterpNumBase::pair(%this, %a, %b) { return %a SPC %b SPC (%this.getId() == "
        "%this); }"
        "function InterpNumLeaf::pair(%this, %a, %b) { return Parent::pair(%this, %a + 1, %b) @ "
        "\"!\"; }"
        "function InterpNumSome::getObject(%this, %i) { return \"s\" @ %i; }"
        "function interpNumFill(%a, %b) { %c = %a @ %a; %d[1] = 5; interpSetLocal(\"%e\", %b); "
        "return %c @ %e; }"
        "function interpNumSeen(%x, %y, %z) { return isDefined(\"%y\") @ isDefined(\"%c\") @ "
        "isDefined(\"%e\") @ isDefined(\"%d1\") @ \"|\" @ %y @ \"|\" @ %z @ \"|\" @ %x; }"
        "function interpNumTwice(%a, %a) { return %a; }");
    struct Case {
        const char* body;
        const char* value;
    };
    const Case cases[] = {
        {"%h = 1.5; return interpNumShow(%h * 1, %h * 2, %h + 0.25);", "[1.5|3|1.75]3"},
        {"%a = 1000000; return interpNumShow(%a * 4, %a - 1, -%a);", "[4e+06|999999|-1e+06]5"},
        {"%z = 0; return interpNumShow(%z * -1, %z / %z, 1 / %z);", "[-0|nan|inf]2"},
        {"%n = 7; %m = -5; return interpNumShow(%n % 4, %m | 0, %n << 29);",
         "[3|-5|-536870912]1"},
        {"%i = 7 % 4; %f = 2.5; %t = \"010\"; return interpNumShow(%i, %f, %t);", "[3|2.5|010]1"},
        {"%long = \"abcdefghijklmnopqrstuvwxyz0123456789\"; return interpNumShow(%undefined, "
         "%long, %long);",
         "[|abcdefghijklmnopqrstuvwxyz0123456789|abcdefghijklmnopqrstuvwxyz0123456789]0"},
        {"%n = 1; return interpNumShow(%n + 1) @ interpNumFirst(%n, %n + 1, %n + 2);", "[2||]11"},
        {"%k = \"keep\"; %j = %k; return interpNumNothing(%j) @ \"|\" @ interpNumNothing(1 + 1);",
         "|"},
        {"%n = 0; return interpNumNine(%n + 1, %n + 2, %n + 3, %n + 4, %n + 5, %n + 6, %n + 7, "
         "%n + 8, %n + 9);",
         "123456789"},
        {"%n = 1; %o = new ScriptObject() { class = \"InterpNumLeaf\"; superClass = "
         "\"InterpNumBase\"; }; %r = %o.pair(%n + 1, %n * 2.5) SPC (%o.getId() == %o); "
         "%o.delete(); return %r;",
         "3 2.5 1! 1"},
        {"%n = 12; return strlen(%n * 1000) + strlen(%n);", "7"},
        {"%x = 3; %x = interpNumFirst(%x + 1) + interpNumFirst(%x); return %x;", "7"},
        // one call meeting a script method, then a native one, then the script one again
        {"%a = new ScriptObject() { class = \"InterpNumSome\"; }; %set = new SimSet(); "
         "%set.add(%a); %r = \"\"; for (%i = 0; %i < 4; %i++) { %o = %i % 2 ? %set : %a; %x = "
         "%o.getObject(%i - %i); %r = %r @ (%x $= %a ? \"id\" : %x) @ \",\"; } %set.delete(); "
         "%a.delete(); return %r;",
         "s0,id,s0,id,"},
        // a frame used again holds nothing of its last call: texts, numbers, elements and a
        // local a native set by name
        {"%long = \"abcdefghijklmnopqrstuvwxyz0123456789\"; %n = 3; %r = "
         "strlen(interpNumFill(%long, %n * 7)) SPC interpNumSeen(%n - 2); return %r SPC "
         "interpNumFill(%n, %n + 1) SPC interpNumSeen(%n, %n);",
         "74 0000|||1 334 1000|3||3"},
        {"interpSetLocal(\"%w\", \"set\"); %v = %w; %n = 4; %w = %w @ %n; return %v SPC %w SPC "
         "isDefined(\"%w\");",
         "set set4 1"},
        // a name bound twice is one local, holding the last argument
        {"%n = 1; return interpNumTwice(%n, %n + 1) @ interpNumTwice(\"x\", \"y\") @ "
         "interpNumTwice(%n);",
         "2y1"},
        // frames of more parameters than a frame lists, beside ones of a few
        {"%n = 0; %r = interpNumNine(%n + 1, 2, 3, 4, 5, 6, 7, 8, 9) SPC interpNumShow(%n + 5); "
         "return %r SPC interpNumNine(%n, %n, %n, %n, %n, %n, %n, %n, %n) SPC interpNumFirst(%n);",
         "123456789 [5||]1 000000000 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(runAsFunction(c.body), c.value);
    }
    expectStacksEmpty();
}

// Calls of numbers bind a script callee's parameters straight from the number stacks and
// the caller's locals once their call site is resolved: each case runs twice, the second
// time that way. Callees, natives and by-name reads see the texts the arguments would have
// been pushed as (a name given twice holds the last one, missing ones are empty, surplus
// ones ignored, a function without return gives the empty text); a method of an object a
// local names runs with that object current (or, named otherwise, as any method call does),
// and its parent call takes numbers the same way; an object deleted during the call reads as
// gone afterwards; natives calling back into script leave every frame's locals intact.
TEST(Interpreter, CallsOfNumbersBindCalleesAsTheirTextsWould) {
    run("function interpDirectPair(%a, %b) { return %a @ \"/\" @ %b; }"
        "function interpDirectTwice(%a, %a) { return %a; }"
        "function interpDirectSet(%a) { interpSetLocal(\"%a\", %a + 1); return %a; }"
        "function interpDirectNothing(%a) { }"
        "function InterpDirect::step(%this, %a) { return \"base\" @ %a; }"
        "function InterpDirectLeaf::step(%this, %a) { return Parent::step(%this, %a + 1) @ "
        "\"leaf\"; }"
        "function InterpDirect::twice(%this, %x) { return %this.getName() @ %x * 2; }"
        "function InterpDirect::drop(%this, %n) { %this.delete(); return %n + isObject(%this); }"
        "function InterpDirect::killOther(%this, %other) { %other.delete(); return 1; }"
        "function InterpDirect::outer(%this, %victim) { %r = %victim.killOther(%this); "
        "return %r SPC isObject(%this) SPC isObject(%victim); }"
        "function interpDirectEval(%a, %b) { return eval(\"return %a @ \\\"-\\\" @ %b;\"); }"
        "function interpDirectMix(%n) { if (%n <= 0) return 0; %keep = %n * 2; if (%n % 2) "
        "return interpDirectMix(%n - 1) + 1 + (%keep - %n * 2); return call(\"interpDirectMix\", "
        "%n - 1) + 1 + (%keep - %n * 2); }"
        "function interpDirectLocals(%a, %b) { %c = %a * 10; %d = interpDirectMix(%b - 1); "
        "return %a SPC %b SPC %c SPC %d; }");
    struct Case {
        const char* body;
        std::string value;
    };
    const Case cases[] = {
        {"%n = 1; return interpDirectTwice(%n, %n + 1) @ interpDirectTwice(%n);", "21"},
        {"%n = 1; return interpDirectPair(%n) @ \",\" @ interpDirectPair(%n, %n + 1, %n + 2);",
         "1/,1/2"},
        {"%h = 1.5; return interpDirectPair(%h * 2, %h + 0.25) @ \",\" @ "
         "interpDirectPair(1234567.8 * %h / %h, -%h * 0);",
         "3/1.75,1.23457e+06/-0"},
        {"%i = 7 % 4; %f = 2.5; %t = \"010\"; return interpDirectPair(%i, %f) @ "
         "interpDirectPair(%t, %undefinedLocal);",
         "3/2.5010/"},
        {"%n = 3; return interpDirectEval(%n + 1, %n * 0.5) @ \"|\" @ interpDirectEval(%n);",
         "4-1.5|3-"},
        {"%n = 4; return interpDirectSet(%n * 1) SPC %n;", "5 4"},
        {"%k = \"keep\"; %j = %k; return interpDirectNothing(%j) @ \"|\" @ "
         "interpDirectNothing(%j + 1);",
         "|"},
        {"%o = new ScriptObject() { class = \"InterpDirectLeaf\"; superClass = "
         "\"InterpDirect\"; }; %n = 1; %r = %o.step(%n * 2); %o.delete(); return %r;",
         "base3leaf"},
        {"%o = new ScriptObject(InterpDirectNamed) { class = \"InterpDirect\"; }; %n = 2; "
         "%name = \"InterpDirectNamed\"; %r = %o.twice(%n) SPC %name.twice(%n + 1); "
         "%o.delete(); return %r;",
         "InterpDirectNamed4 InterpDirectNamed6"},
        {"%o = new ScriptObject() { class = \"InterpDirect\"; }; %n = 2; "
         "return %o.drop(%n * 1) SPC isObject(%o);",
         "2 0"},
        {"%a = new ScriptObject() { class = \"InterpDirect\"; }; %b = new ScriptObject() { "
         "class = \"InterpDirect\"; }; %r = %b.outer(%a); %s = isObject(%a) SPC isObject(%b); "
         "%a.delete(); return %r SPC %s;",
         "1 0 1 1 0"},
        {"%n = 30; return interpDirectMix(%n);", "30"},
        {"%n = 5; %m = 7; return interpDirectLocals(%n - 1, %m * 1) SPC %n SPC %m;",
         "4 7 40 6 5 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(run(std::string("function interpDirectCase() { ") + c.body +
                      " } return interpDirectCase() @ \"#\" @ interpDirectCase();"),
                  c.value + "#" + c.value);
    }
    expectStacksEmpty();
}

// A native method called with numbers finds its object as a call with the arguments' texts
// would: by an integer id in a local, by a float or a text holding the id, by a name; a
// deleted object, an id of no object, an object of another class and a negative id give
// the empty text with the same warning. Each case runs twice (the second time with its
// call site resolved) and beside the same call made with texts.
TEST(Interpreter, NativeMethodCallsOfNumbersFindTheirObject) {
    run("new SimSet(InterpNativeSet);");
    run("InterpNativeSet.add(new ScriptObject(InterpNativeMember));");
    run("function interpNativeCase(%object) { %i = 0; %n = 0; for (%turn = 0; %turn < 2; "
        "%turn++) { %r = %r @ %object.getObject(%i) @ \",\" @ %object.getObject(%n * 1) @ "
        "\",\"; %r = %r @ %object.getObject(\"\" @ %i) @ \";\"; } return %r; }");
    struct Case {
        const char* object; // what the argument of interpNativeCase is
        bool found;
        const char* warning; // logged at each call when not found
    };
    const Case cases[] = {
        {"InterpNativeSet.getId()", true, ""},
        {"InterpNativeSet.getId() * 1", true, ""},
        {"InterpNativeSet.getId() + 0.25 - 0.25", true, ""},
        {"\"\" @ InterpNativeSet.getId()", true, ""},
        {"\"InterpNativeSet\"", true, ""},
        {"999999", false, "Unable to find object: '999999'"},
        {"-1", false, "Unable to find object: '-1'"},
        {"\"interpNativeNoName\"", false, "Unable to find object: 'interpNativeNoName'"},
        {"InterpNativeMember.getId()", false, "Unknown command getObject."},
        {"interpNativeDeleted()", false, "Unable to find object: '"},
    };
    run("function interpNativeDeleted() { %o = new SimSet(); %id = %o.getId(); %o.delete(); "
        "return %id; }");
    std::string member = run("return InterpNativeMember.getId();");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        CapturedLog log;
        std::string each = c.found ? member : "";
        std::string once = each + "," + each + "," + each + ";";
        EXPECT_EQ(run(std::string("return interpNativeCase(") + c.object + ");"), once + once);
        if (!c.found) {
            EXPECT_EQ(log.containing(c.warning).size(), 6u);
        }
    }
    run("InterpNativeMember.delete(); InterpNativeSet.delete();");
    expectStacksEmpty();
}

// One call site of a method, called on objects of two classes in turn, finds each object's
// own method at every call, also after a definition, a redefinition or a package changed
// what a class's method is between two runs of the site; a native method the other class lacks is an
// unknown command there and stays the native for the class that has it.
TEST(Interpreter, AMethodCallSiteFollowsTheClassAndDefinitionsOfEachObject) {
    run("function InterpSiteA::interpSiteName(%this, %n) { return \"a\" @ %n; }"
        "function InterpSiteBase::interpSiteName(%this, %n) { return \"base\" @ %n; }"
        "new ScriptObject(InterpSiteFirst) { class = InterpSiteA; };"
        "new ScriptObject(InterpSiteSecond) { class = InterpSiteB; superClass = InterpSiteBase; };"
        "new SimSet(InterpSiteSet);"
        "InterpSiteSet.add(InterpSiteFirst);");
    run("function interpSiteCalls(%first, %second) { %r = \"\"; for (%i = 0; %i < 4; %i++) { "
        "if (%i % 2) %o = %second; else %o = %first; %r = %r @ %o.interpSiteName(%i) @ \",\"; "
        "} return %r; }"
        "function interpSiteSame(%o) { %r = \"\"; for (%i = 0; %i < 2; %i++) { "
        "%r = %r @ %o.interpSiteName(%i) @ \",\"; } return %r; }"
        "function interpSiteCounts(%first, %second) { %r = \"\"; for (%i = 0; %i < 4; %i++) { "
        "if (%i % 2) %o = %second; else %o = %first; %r = %r @ %o.getCount() @ \",\"; } "
        "return %r; }");
    const std::string calls =
        "return interpSiteCalls(InterpSiteFirst.getId(), InterpSiteSecond.getId());";
    const std::string same = "return interpSiteSame(InterpSiteSecond.getId());";
    struct Case {
        const char* before; // run between two runs of the sites
        const char* names;  // of both objects in turn
        const char* second; // of a site only ever calling the second object
    };
    const Case cases[] = {
        {"", "a0,base1,a2,base3,", "base0,base1,"},
        {"function InterpSiteB::interpSiteName(%this, %n) { return \"b\" @ %n; }", "a0,b1,a2,b3,",
         "b0,b1,"},
        {"function InterpSiteB::interpSiteName(%this, %n) { return \"B\" @ %n; }", "a0,B1,a2,B3,",
         "B0,B1,"},
        {"package InterpSitePackage { function InterpSiteA::interpSiteName(%this, %n) { "
         "return \"p\" @ %n; } function InterpSiteB::interpSiteName(%this, %n) { "
         "return \"q\" @ %n; } }; activatePackage(InterpSitePackage);",
         "p0,q1,p2,q3,", "q0,q1,"},
        {"deactivatePackage(InterpSitePackage);", "a0,B1,a2,B3,", "B0,B1,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        run(c.before);
        for (int turn = 0; turn < 2; ++turn) {
            EXPECT_EQ(run(calls), c.names);
            EXPECT_EQ(run(same), c.second);
        }
    }
    CapturedLog log;
    EXPECT_EQ(run("return interpSiteCounts(InterpSiteSet.getId(), InterpSiteSecond.getId());"),
              "1,,1,,");
    EXPECT_EQ(log.containing("Unknown command getCount.").size(), 2u);
    run("InterpSiteSet.delete(); InterpSiteFirst.delete(); InterpSiteSecond.delete();");
    expectStacksEmpty();
}

// A script function's result is the current text also when the caller takes it as a number
// or passes it on at once; a function ending without a return gives back the current text,
// which may be the one before a native call whose number went straight to a number stack.
TEST(Interpreter, ScriptResultsStayTheCurrentText) {
    run("function interpFive() { return 5; }"
        "function interpHalf(%x) { return %x / 2; }"
        "function interpSame(%x) { return %x; }"
        "function interpFib(%n) { if (%n < 2) return %n; "
        "return interpFib(%n - 1) + interpFib(%n - 2); }");
    struct Case {
        const char* body;
        const char* value;
    };
    const Case cases[] = {
        {"%x = interpFive() + 1;", "5"},
        {"%x = interpFive() | 0;", "5"},
        {"%x = interpHalf(3) * 2;", "1.5"},
        {"%x = interpFive() + 1; return %x;", "6"},
        {"return interpSame(interpHalf(7) + 1);", "4.5"},
        {"%z = 0; return interpSame(%z * -1);", "-0"},
        {"%a = 2; return interpSame(%a) @ interpSame(%a - 1) @ interpSame(\"a\" @ %a);", "21a2"},
        {"%a = 1000000; return interpSame(%a + 1) SPC interpSame(%a * 4);", "1e+06 4e+06"},
        {"return interpFib(15);", "610"},
        // the text current before a call whose result is taken as a number
        {"%a = interpSame(7); %b = %a; %c = strlen(\"abc\") + 1;", "7"},
        {"%a = interpSame(1234); %b = %a; %c = strlen(%b) + strlen(\"x\" @ %b);", "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(runAsFunction(c.body), c.value);
    }
    expectStacksEmpty();
}

// A text constant that is an integer's text reads as that text and that number wherever it
// goes; one that only looks like a number stays the text it is.
TEST(Interpreter, ConstantsOfIntegerTextsReadAsWritten) {
    run("function interpBigConstant() { return \"16777217\"; }");
    struct Case {
        const char* body;
        const char* value;
    };
    const Case cases[] = {
        {"%a = \"12\"; return %a @ \"|\" @ (%a + 1) @ \"|\" @ strlen(%a) @ \"|\" @ (%a $= \"12\");",
         "12|13|2|1"},
        {"%a = \"007\"; %b = \"-0\"; %c = \"2147483648\"; return %a + 1 @ \"|\" @ %b * 1 @ "
         "\"|\" @ %c @ \"|\" @ %c + 0;",
         "8|-0|2147483648|2.14748e+09"},
        {"return interpBigConstant() + 0 @ \"|\" @ interpBigConstant() @ \"|\" @ "
         "(interpBigConstant() | 0);",
         "1.67772e+07|16777217|16777217"},
        {"%x = \"-5\"; return (%x % 3) @ \"|\" @ -%x @ \"|\" @ strlen(\"-5\" @ \"\");", "2|5|2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(runAsFunction(c.body), c.value);
    }
    expectStacksEmpty();
}

// "$Con::File" names the running file at every call, also after the variable was deleted
// or bound to other program data.
TEST(Interpreter, RunningFileSurvivesDeletedAndRebound) {
    Dictionary::Entry* bound = gEvalState.globalVars.lookup(internString("$Con::File", false));
    ASSERT_NE(bound, nullptr);
    void* boundData = bound->nativeData;
    run("function interpFileOf() { return $Con::File; }", "scripts/fileOf.cs");
    EXPECT_EQ(run("return interpFileOf();", "scripts/caller.cs"), "scripts/fileOf.cs");
    run("deleteVariables(\"$Con::File\");");
    EXPECT_EQ(run("return interpFileOf();", "scripts/caller.cs"), "scripts/fileOf.cs");
    EXPECT_EQ(run("interpFileOf(); return $Con::File;", "scripts/caller.cs"), "scripts/caller.cs");
    StringTableEntry rebound = nullptr;
    Con::bindNativeVariable("Con::File", TypeString, &rebound);
    EXPECT_EQ(run("return interpFileOf();", "scripts/caller.cs"), "scripts/fileOf.cs");
    EXPECT_STREQ(rebound, "scripts/caller.cs");
    Con::bindNativeVariable("Con::File", TypeString, boundData);
    EXPECT_EQ(run("return interpFileOf();", "scripts/caller.cs"), "scripts/fileOf.cs");
    EXPECT_STREQ(rebound, "scripts/caller.cs");
    // a callee deleting the variable still leaves the caller its own file when it returns
    run("function interpFileDrop() { deleteVariables(\"$Con::File\"); return 1; }",
        "scripts/drop.cs");
    EXPECT_EQ(run("interpFileDrop(); return $Con::File;", "scripts/caller.cs"),
              "scripts/caller.cs");
    Con::bindNativeVariable("Con::File", TypeString, boundData);
    EXPECT_EQ(run("return interpFileOf();", "scripts/caller.cs"), "scripts/fileOf.cs");
}

// Calls of functions of the caller's own file name the file again as they begin and end, as
// calls between files do: script overwriting "$Con::File" or deleting it in between changes
// neither what a callee nor what its caller reads after the call. Each run twice: the
// calls take their straight route from their second run on.
TEST(Interpreter, RunningFileNamedAgainByCallsWithinOneFile) {
    Dictionary::Entry* bound = gEvalState.globalVars.lookup(internString("$Con::File", false));
    ASSERT_NE(bound, nullptr);
    void* boundData = bound->nativeData;
    run("function interpSameFileOf(%n) { return $Con::File; }\n"
        "function interpSameFileScribble(%n) { $Con::File = \"scribbled\"; return %n; }\n"
        "function interpSameFileDrop(%n) { deleteVariables(\"$Con::File\"); return %n; }\n"
        "function interpSameFileCaller(%n) {\n"
        "   $Con::File = \"caller\";\n"
        "   %seen = interpSameFileOf(%n + 1);\n"
        "   interpSameFileScribble(%n - 1);\n"
        "   %seen = %seen SPC $Con::File;\n"
        "   interpSameFileDrop(%n * 2);\n"
        "   return %seen SPC $Con::File SPC interpSameFileOf(%n);\n"
        "}\n",
        "scripts/same.cs");
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(run("return interpSameFileCaller(3);", "scripts/top.cs"),
                  "scripts/same.cs scripts/same.cs scripts/same.cs scripts/same.cs");
        Con::bindNativeVariable("Con::File", TypeString, boundData);
    }
    EXPECT_EQ(run("interpSameFileOf(1); return $Con::File;", "scripts/top.cs"), "scripts/top.cs");
}

// An element found by its number before is read and written by number through the program
// data it is bound to later.
TEST(Interpreter, ArrayElementsBoundLaterUseTheirData) {
    static S32 native = 42;
    EXPECT_EQ(run("$interpBoundArray[3] = 1; return $interpBoundArray[3];"), "1");
    Con::bindNativeVariable("interpBoundArray3", TypeS32, &native);
    EXPECT_EQ(run("return $interpBoundArray[3];"), "42");
    run("$interpBoundArray[3] = 7;");
    EXPECT_EQ(native, 7);
}

// A run on an element or a field leaves the current text its instructions leave, which a
// function ending without a return gives back: the element's name, the object's id.
TEST(Interpreter, RunsOnElementsAndFieldsLeaveTheirTexts) {
    const char* loop = "for (%k = 0; %k < 2; %k++) { %s = \"other\" @ %k; ";
    EXPECT_EQ(runAsFunction(std::string("$interpRunsEl[3] = 4; %i = 3; ") + loop +
                            "%x = ($interpRunsEl[%i] + 1) % 7; }"),
              "$interpRunsEl3");
    std::string id = run("$interpRunsObject = new ScriptObject(); $interpRunsObject.a = 5;"
                         "$interpRunsObject.b = 2; return $interpRunsObject;");
    EXPECT_EQ(runAsFunction(std::string("%o = $interpRunsObject | 0; ") + loop +
                            "%x = (%o.a + 1) % 7; }"),
              id);
    EXPECT_EQ(runAsFunction(std::string("%o = $interpRunsObject | 0; ") + loop +
                            "%x = %o.a * %o.b; }"),
              id);
    run("$interpRunsObject.delete();");
}
