// Script functions run from native code ("call", Con::executeFunction) bind their
// parameters as a script call binds them, and their results reach the caller as the texts
// they are, numbers and natives' return buffers alike.
#include "console/consoleCall.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void defineRunFunctions() {
    run("function runFromPair(%a, %b) { return %a @ \":\" @ %b @ \":\" @ (%a + %b) @ \":\" @ "
        "strlen(%a); }"
        "function runFromTwice(%a, %a) { return %a; }"
        "function runFromNone() { return \"none\"; }"
        "function runFromNumber(%x) { return (%x + 1) % 1009; }"
        "function runFromQuarter(%x) { return %x / 4; }"
        "function runFromByName(%a, %b) { isDefined(\"%made\", %a); eval(\"%b = %b + 1;\");"
        "   return %made @ \"|\" @ %a @ \"|\" @ %b; }");
}

} // namespace

// Each call as "call" makes it from a script function, the function's name a constant and
// again a local (a call of numbers then), each twice from the same site.
TEST(ScriptRunsFromNative, CallBindsAndHandsOnAsAScriptCall) {
    defineRunFunctions();
    struct Case {
        const char* body; // CALL stands for call(NAME and NAME for the function's name
        const char* value;
    };
    const Case cases[] = {
        {"return CALL(runFromPair), 3, 4);", "3:4:7:1"},
        {"%n = 20; %t = \"x y\"; return CALL(runFromPair), %n * 5, %t);", "100:x y:100:3"},
        {"return CALL(runFromPair), 1);", "1::1:1"},
        {"return CALL(runFromPair), 1, 2, 3);", "1:2:3:1"},
        {"%f = 1.5; return CALL(runFromPair), %f, -%f);", "1.5:-1.5:0:3"},
        {"return CALL(runFromTwice), 1, 2);", "2"},
        {"return CALL(runFromTwice), 1);", "1"},
        {"return CALL(runFromNone), 5);", "none"},
        {"%n = 4; %r = CALL(runFromNumber), %n) + 1; return %r;", "6"},
        {"return CALL(runFromNumber), 1008) @ \"|\" @ CALL(runFromNumber), -3);", "0|381"},
        {"%n = 3; return strlen(CALL(runFromNumber), %n * 100));", "3"},
        {"%n = 3; %r = CALL(runFromNumber), %n); %r = %r @ %r; return %r;", "44"},
        {"return CALL(runFromQuarter), 3) @ \"|\" @ CALL(runFromQuarter), 8);", "0.75|2"},
        {"%n = 5; return CALL(runFromByName), %n, %n * 2);", "5|5|11"},
        {"%t = \"abc\"; return CALL(strupr), %t) @ \"|\" @ strlen(CALL(strupr), %t));",
         "ABC|3"},
        {"%n = 12345; return CALL(strupr), %n) @ \"|\" @ (CALL(strupr), %n) + 1);",
         "12345|12346"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        for (bool nameInLocal : {false, true}) {
            std::string body = c.body;
            for (size_t at; (at = body.find("CALL(")) != std::string::npos;) {
                size_t end = body.find(')', at);
                std::string name = body.substr(at + 5, end - at - 5);
                std::string replacement = nameInLocal ? "call(%name_" + name
                                                      : "call(\"" + name + "\"";
                body.replace(at, end - at + 1, replacement);
                if (nameInLocal && body.find("%name_" + name + " = ") == std::string::npos) {
                    body = "%name_" + name + " = \"" + name + "\"; " + body;
                }
            }
            SCOPED_TRACE(body);
            run("function runFromCase() { " + body + " }");
            for (int turn = 0; turn < 2; ++turn) {
                EXPECT_EQ(run("return runFromCase();"), c.value);
            }
        }
    }
}

// Script calls whose arguments are texts on the string stack (globals, constants) bind them
// as "call" does.
TEST(ScriptRunsFromNative, ScriptCallsOfTextsBindAsCallDoes) {
    defineRunFunctions();
    struct Case {
        const char* body;
        const char* value;
    };
    const Case cases[] = {
        {"$runFromA = 1; $runFromB = 2; return runFromTwice($runFromA, $runFromB);", "2"},
        {"$runFromA = 5; return runFromPair($runFromA, \"x\");", "5:x:5:1"},
        {"$runFromA = \" 7\"; return runFromPair($runFromA);", " 7::7:2"},
        {"$runFromA = 1; return runFromPair($runFromA, 2, $runFromA);", "1:2:3:1"},
        {"$runFromA = 3; return runFromNumber($runFromA) @ call(\"runFromTwice\", $runFromA);",
         "43"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        run(std::string("function runFromTexts() { ") + c.body + " }");
        for (int turn = 0; turn < 2; ++turn) {
            EXPECT_EQ(run("return runFromTexts();"), c.value);
        }
    }
}

// A function named by an object's field, as a callback's command is.
TEST(ScriptRunsFromNative, CallOfAFieldsCommand) {
    defineRunFunctions();
    run("function RunFromWindow::click(%this, %x) { return call(%this.command, %x) + 1; }"
        "$runFromWindow = new ScriptObject() { class = \"RunFromWindow\"; command = "
        "\"runFromNumber\"; };");
    run("function runFromClicks() { %x = 0; for (%i = 0; %i < 3; %i++) "
        "%x = $runFromWindow.click(%x); return %x; }");
    EXPECT_EQ(run("return runFromClicks();"), "6");
    run("$runFromWindow.command = \"runFromQuarter\";");
    EXPECT_EQ(run("return $runFromWindow.click(2) @ \"|\" @ $runFromWindow.click(2);"),
              "1.5|1.5");
    run("$runFromWindow.delete();");
}

// A callee's result of each kind, handed on by "call" as the current text, read as a text
// (joined, its length, stored and joined) and as a number (added, compared) at each site,
// each case run twice; the callee's name in a local, as a callback's command is.
TEST(ScriptRunsFromNative, CallResultsOfEveryKindReadAsTextAndNumber) {
    run("function runFromWhole(%x) { return %x * 3; }"
        "function runFromFloat(%x) { return %x / 8; }"
        "function runFromIntegralFloat(%x) { return %x / 2; }"
        "function runFromText(%x) { return \"t\" @ %x; }"
        "function runFromEmpty(%x) { }"
        "function runFromNegative(%x) { return -%x; }");
    struct Case {
        const char* name;
        const char* asText; // call(...) @ "|", its length, and stored then joined twice
        const char* asNumber; // call(...) + 1, and whether it equals 12
    };
    const Case cases[] = {
        {"runFromWhole", "12|2|1212", "13 1"},
        {"runFromFloat", "0.5|3|0.50.5", "1.5 0"},
        {"runFromIntegralFloat", "2|1|22", "3 0"},
        {"runFromText", "t4|2|t4t4", "1 0"},
        {"runFromEmpty", "|0|", "1 0"},
        {"runFromNegative", "-4|2|-4-4", "-3 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string("$runFromKind = \"") + c.name + "\";");
        run("function runFromKindText(%n) { %f = $runFromKind; %a = call(%f, %n) @ \"|\";"
            "   %b = strlen(call(%f, %n)); %r = call(%f, %n); return %a @ %b @ \"|\" @ %r @ %r; }"
            "function runFromKindNumber(%n) { %f = $runFromKind; %a = call(%f, %n) + 1;"
            "   return %a SPC (call(%f, %n) == 12); }");
        for (int turn = 0; turn < 2; ++turn) {
            EXPECT_EQ(run("return runFromKindText(4);"), c.asText);
            EXPECT_EQ(run("return runFromKindNumber(4);"), c.asNumber);
        }
    }
}

// "call" finds the function as it stands at each call: redefined, overridden by a package
// activated and given back when it is deactivated; a missing one gives the empty text and
// says so.
TEST(ScriptRunsFromNative, CallFindsTheFunctionAsItStands) {
    run("function runFromChanging(%x) { return %x + 1; }"
        "function runFromCallChanging(%x) { %f = \"runFromChanging\"; return call(%f, %x); }"
        "package RunFromOverride { function runFromChanging(%x) { return %x + 100; } };");
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(run("return runFromCallChanging(1);"), "2");
    }
    run("function runFromChanging(%x) { return %x + 10; }");
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(run("return runFromCallChanging(1);"), "11");
    }
    run("activatePackage(RunFromOverride);");
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(run("return runFromCallChanging(1);"), "101");
    }
    run("deactivatePackage(RunFromOverride);");
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(run("return runFromCallChanging(1);"), "11");
    }
    CapturedLog log;
    run("function runFromCallMissing(%x) { %f = \"runFromNoSuchFunction\";"
        "   return call(%f, %x) @ \"|\" @ (call(%f, %x) + 1); }");
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(run("return runFromCallMissing(3);"), "|1");
    }
    EXPECT_EQ(log.containing("runFromNoSuchFunction: Unknown command.").size(), 4u);
}

TEST(ScriptRunsFromNative, NativeCallersBindTexts) {
    defineRunFunctions();
    struct Case {
        std::string value;
        const char* expected;
    };
    for (int turn = 0; turn < 2; ++turn) {
        const Case cases[] = {
            {Con::executeFunction(3, "runFromPair", "3", "4"), "3:4:7:1"},
            {Con::executeFunction(3, "runFromPair", " 3", "x"), " 3:x:3:2"},
            {Con::executeFunction(2, "runFromPair", "-2"), "-2::-2:2"},
            {Con::executeFunction(3, "runFromTwice", "1", "2"), "2"},
            {Con::executeFunction(2, "runFromNumber", "1008"), "0"},
            {Con::executeFunction(1, "runFromNone"), "none"},
            {Con::executeFunction(3, "runFromByName", "x", "1"), "x|x|2"},
        };
        for (const Case& c : cases) {
            EXPECT_EQ(c.value, c.expected);
        }
    }
}

// Traced, the calls show the arguments' texts.
TEST(ScriptRunsFromNative, TracedCallsShowTheTexts) {
    defineRunFunctions();
    CapturedLog log;
    run("function runFromTraced(%n) { return call(\"runFromPair\", %n * 2, %n); }"
        "trace(1); runFromTraced(21); runFromTraced(21); trace(0);");
    EXPECT_EQ(log.containing("Entering runFromPair(42, 21)").size(), 2u);
    EXPECT_EQ(log.containing("Leaving runFromPair() - return 42:21:63:2").size(), 2u);
}
