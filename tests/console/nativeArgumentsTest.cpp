// Natives of the Arguments forms: an integer the script passes reaches them as that
// integer, its text written only when asked for, and every other argument as its text;
// called from native code, they get texts only. Natives converted to the form (isObject,
// SimSet::getObject) answer as the text forms did.
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/namespace.h"
#include "console/scriptEvalState.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gSeen;

// "i<integer>" for an argument passed as an integer, "t<text>" for any other.
std::string describe(ConsoleArguments& args, S32 index) {
    if (args.isInteger(index)) {
        return "i" + std::to_string(args.integer(index));
    }
    return "t" + std::string(args.text(index));
}

} // namespace

// Each argument as describe gives it, then every text, then each read as an integer.
ConsoleFunctionArguments(argsFormShow, const char*, 1, 0, "argsFormShow(...)") {
    gSeen.clear();
    for (S32 i = 1; i < args.count(); ++i) {
        gSeen += describe(args, i) + ",";
    }
    const char** texts = args.texts();
    for (S32 i = 1; i < args.count(); ++i) {
        gSeen += std::string(texts[i]) + ",";
    }
    for (S32 i = 1; i < args.count(); ++i) {
        gSeen += std::to_string(args.integer(i)) + ",";
    }
    return "";
}

// The text of an integer argument, written before the integer is read.
ConsoleFunctionArguments(argsFormTextFirst, S32, 2, 2, "argsFormTextFirst(n)") {
    std::string text = args.text(1);
    return static_cast<S32>(text.size()) * 1000 + args.integer(1);
}

TEST(NativeArguments, IntegersArriveAsNumbersAndEverythingElseAsText) {
    struct Case {
        const char* script;
        const char* seen;
    };
    const Case cases[] = {
        {"%n = 4; argsFormShow(%n + 1, %n * 1.5, %n / 8);", "i5,i6,t0.5,5,6,0.5,5,6,0,"},
        // texts that are an integer's digits are known as that integer; " 3" is not
        {"%n = -7; argsFormShow(%n, %n @ \"\", \"12\", \" 3\");",
         "i-7,i-7,i12,t 3,-7,-7,12, 3,-7,-7,12,3,"},
        // a negated constant is a float's "%g" text, as a text callback reads it
        {"argsFormShow(2147483647, -2147483648, \"abc\", \"\");",
         "i2147483647,t-2.14748e+09,tabc,t,2147483647,-2.14748e+09,abc,,2147483647,-2,0,0,"},
        {"%a = 100; %b = 20; argsFormShow(%a, %b - 1, %a * %b);",
         "i100,i19,i2000,100,19,2000,100,19,2000,"},
        {"argsFormShow();", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        run(std::string("function argsFormCase() { ") + c.script + " } argsFormCase();");
        EXPECT_EQ(gSeen, c.seen);
    }
    EXPECT_EQ(run("function argsFormLength(%n) { return argsFormTextFirst(%n * 3); }"
                  "return argsFormLength(-41);"),
              "3877");
}

// The same native in both forms, running script before it answers: a call of numbers
// leaves the same current text and result with either.
ConsoleFunctionArguments(argsFormNested, S32, 2, 2, "argsFormNested(n)") {
    Con::evaluateScript("return \"nested\" @ 1;", false, nullptr);
    return args.integer(1) + 1;
}
ConsoleFunction(textFormNested, S32, 2, 2, "textFormNested(n)") {
    Con::evaluateScript("return \"nested\" @ 1;", false, nullptr);
    return stringToInt(argv[1]) + 1;
}

TEST(NativeArguments, CallsOfNumbersLeaveWhatTheTextFormLeaves) {
    // Bodies without return give back the text current at their end.
    const char* bodies[] = {
        "%t = \"before\" @ %n; %x = NESTED(%n);",
        "%t = \"before\" @ %n; %x = NESTED(%n) + 1;",
        "%t = \"before\" @ %n; NESTED(%n);",
        "%t = \"before\" @ %n; if (NESTED(%n) > 4) %t = 1;",
        "%t = \"before\" @ %n; %x = \"<\" @ NESTED(%n * 2) @ \">\";",
        "return NESTED(%n) @ \"|\" @ NESTED(%n - 9) @ \"|\" @ (NESTED(%n) * 2);",
        "%o = new ScriptObject(); %r = %o.getId() == %o; %o.delete(); return %r;",
    };
    int counter = 0;
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        std::string results[2];
        const char* names[2] = {"argsFormNested", "textFormNested"};
        for (int form = 0; form < 2; ++form) {
            std::string text = body;
            for (size_t at; (at = text.find("NESTED")) != std::string::npos;) {
                text.replace(at, 6, names[form]);
            }
            std::string function = "argsFormBody" + std::to_string(++counter);
            results[form] = run("function " + function + "(%n) { " + text + " } return " +
                                function + "(4) @ \"/\" @ " + function + "(4);");
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// A native of each result kind in both forms: a call of numbers whose result is taken as a
// text gives the text the text form gives, a void result the empty text and its error.
ConsoleFunctionArguments(argsFormHalf, F32, 2, 2, "argsFormHalf(n)") {
    return static_cast<F32>(args.integer(1)) / 2.0f;
}
ConsoleFunction(textFormHalf, F32, 2, 2, "textFormHalf(n)") {
    return static_cast<F32>(stringToInt(argv[1])) / 2.0f;
}
ConsoleFunctionArguments(argsFormOdd, bool, 2, 2, "argsFormOdd(n)") {
    return (args.integer(1) & 1) != 0;
}
ConsoleFunction(textFormOdd, bool, 2, 2, "textFormOdd(n)") {
    return (stringToInt(argv[1]) & 1) != 0;
}
ConsoleFunctionArguments(argsFormWord, const char*, 2, 2, "argsFormWord(n)") {
    return args.integer(1) > 3 ? "many" : "few";
}
ConsoleFunction(textFormWord, const char*, 2, 2, "textFormWord(n)") {
    return stringToInt(argv[1]) > 3 ? "many" : "few";
}
ConsoleFunctionArguments(argsFormNone, void, 2, 2, "argsFormNone(n)") {}
ConsoleFunction(textFormNone, void, 2, 2, "textFormNone(n)") {}

TEST(NativeArguments, EachResultKindBecomesTheTextTheTextFormGives) {
    struct Case {
        const char* kind; // the name after argsForm or textForm
        const char* value;
        U32 errors; // of a void result's use
    };
    const Case cases[] = {
        {"Half", "1.5|2|-0.5", 0}, {"Odd", "1|0|1", 0}, {"Word", "few|many|few", 0},
        {"None", "||", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        for (const char* form : {"argsForm", "textForm"}) {
            SCOPED_TRACE(form);
            std::string name = std::string(form) + c.kind;
            CapturedLog log;
            // the second turn calls the resolved functions
            EXPECT_EQ(run("function " + name + "Case(%n) { %r = \"\"; for (%i = 0; %i < 2; %i++) "
                          "%r = %r @ " + name + "(%n) @ \"|\" @ " + name + "(%n + 1) @ \"|\" @ " +
                          name + "(-1) @ \";\"; return %r; } return " + name + "Case(3);"),
                      std::string(c.value) + ";" + c.value + ";");
            EXPECT_EQ(log.containing("uses result of void function call.").size(), 2 * c.errors);
        }
    }
}

// call() passes integers on as integers: to a script function, which binds them as their
// texts, and to a native of an Arguments form; a text native and the trace get the texts.
TEST(NativeArguments, CallPassesIntegersOn) {
    run("function argsFormCallee(%a, %b) { return strlen(%a) @ \":\" @ %a @ \":\" @ (%a + 1) @ "
        "\":\" @ %b; }");
    struct Case {
        const char* body;
        const char* value;
    };
    const Case cases[] = {
        {"%n = 4; return call(\"argsFormCallee\", %n * 25, %n - 5);", "3:100:101:-1"},
        {"%n = 7; return call(\"argsFormCallee\", (%n % 4) - 10, \"x\");", "2:-7:-6:x"},
        {"%n = 1.5; return call(\"argsFormCallee\", %n * 3, %n);", "3:4.5:5.5:1.5"},
        {"%n = 4; return call(\"argsFormCallee\");", "0::1:"},
        {"%n = 4; call(\"argsFormShow\", %n + 1, \"x\"); return \"\";", ""},
        {"%n = 4; return call(\"strlen\", %n * 1000);", "4"},
        {"%n = 4; return call(\"argsFormTextFirst\", %n * 1000);", "8000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(run(std::string("function argsFormCaller() { ") + c.body +
                      " } return argsFormCaller();"),
                  c.value);
    }
    run("function argsFormCaller() { %n = 4; call(\"argsFormShow\", %n + 1, \"x\"); }"
        "argsFormCaller();");
    EXPECT_EQ(gSeen, "i5,tx,5,x,5,0,");
    {
        CapturedLog log;
        run("function argsFormTraced(%n) { return call(\"argsFormCallee\", %n * 2, %n); }"
            "trace(1); argsFormTraced(21); trace(0);");
        EXPECT_EQ(log.containing("Entering argsFormCallee(42, 21)").size(), 1u);
        EXPECT_EQ(log.containing("Leaving argsFormCallee() - return 2:42:43:21").size(), 1u);
    }
    {
        CapturedLog log;
        EXPECT_EQ(run("function argsFormNamed(%n) { return call(%n * 2); } return "
                      "argsFormNamed(21);"),
                  "");
        EXPECT_EQ(log.containing("42: Unknown command.").size(), 1u);
    }
}

TEST(NativeArguments, NativeCallersPassTexts) {
    Namespace::Entry* entry = Namespace::global()->lookupEntry(internString("argsFormShow"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->takesArguments);
    const char* argv[] = {"argsFormShow", "8", "x"};
    entry->invoke(3, argv, &gEvalState);
    EXPECT_EQ(gSeen, "t8,tx,8,x,8,0,");
    EXPECT_EQ(std::string(Con::executeFunction(2, "argsFormTextFirst", "-41")), "2959");
}

TEST(NativeArguments, WrongCountsAreRefusedAsBefore) {
    CapturedLog log;
    EXPECT_EQ(run("function argsFormRefused() { return argsFormTextFirst(1, 2); }"
                  "return argsFormRefused();"),
              "");
    EXPECT_EQ(log.containing("argsFormTextFirst - wrong number of arguments.").size(), 1u);
    EXPECT_EQ(log.containing("usage: argsFormTextFirst(n)").size(), 1u);
}

TEST(NativeArguments, ConvertedNativesAnswerAsBefore) {
    std::string id = run("$argsFormSet = new SimSet(); $argsFormMember = new ScriptObject("
                         "ArgsFormMember); $argsFormSet.add($argsFormMember);"
                         "return $argsFormMember.getId();");
    struct Case {
        const char* script;
        std::string value;
    };
    const Case cases[] = {
        {"return isObject($argsFormMember);", "1"},
        {"%o = $argsFormMember + 0; return isObject(%o) @ isObject(%o * 1) @ isObject(%o + "
         "1000000);",
         "110"},
        {"%z = 0; return isObject(%z) @ isObject(%z - 1) @ isObject(\"0\") @ isObject(\"\");",
         "0000"},
        {"return isObject(ArgsFormMember) @ isObject(\"ArgsFormMember\") @ isObject(\"nobody\");",
         "110"},
        {"%i = 0; return $argsFormSet.getObject(%i) @ \",\" @ $argsFormSet.getObject(\"0\") @ "
         "\",\" @ $argsFormSet.getCount();",
         id + "," + id + ",1"},
        {"%i = 1; return $argsFormSet.getObject(%i - 1) == $argsFormMember;", "1"},
        {"%i = 1; %t = \"a b\\tc d\\ne f\"; return getWord(%t, %i) @ \",\" @ getWord(%t, \" 2\") @ "
         "\",\" @ getField(%t, %i) @ \",\" @ getRecord(%t, %i) @ \",\" @ getWord(%t, %i - 2) @ "
         "\",\" @ getWord(%t, \"x\");",
         "b,c,c d,e f,,a"},
        {"%o = $argsFormMember + 0; $argsFormSet.remove(%o); %r = $argsFormSet.isMember(%o) @ "
         "$argsFormSet.getCount(); $argsFormSet.add(%o); return %r @ "
         "$argsFormSet.isMember(%o) @ $argsFormSet.isMember(ArgsFormMember) @ "
         "$argsFormSet.getCount();",
         "00111"},
        {"$argsFormSet.remove(ArgsFormMember); %r = $argsFormSet.getCount(); "
         "$argsFormSet.addWithField(\"ArgsFormMember\", \"argsFormTag\"); return %r @ "
         "$argsFormSet.getCount() @ $argsFormSet.argsFormTag;",
         "01ArgsFormMember"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(std::string("function argsFormObjects() { ") + c.script +
                      " } return argsFormObjects();"),
                  c.value);
        // The same at the top level, which has no locals.
        if (std::string(c.script).find('%') == std::string::npos) {
            EXPECT_EQ(run(c.script), c.value);
        }
    }
    {
        CapturedLog log;
        EXPECT_EQ(run("function argsFormOut(%i) { return $argsFormSet.getObject(%i + 1); }"
                      "return argsFormOut(0);"),
                  "-1");
        EXPECT_EQ(log.containing("Set::getObject index 1 out of range in set").size(), 1u);
    }
    {
        CapturedLog log;
        run("function argsFormMissing(%n) { $argsFormSet.add(%n + 900000); "
            "$argsFormSet.remove(%n + 900000); return $argsFormSet.isMember(%n + 900000); }"
            "argsFormMissing(1);");
        EXPECT_EQ(log.containing("Set::add: Object \"900001\" doesn't exist.").size(), 1u);
        EXPECT_EQ(log.containing("Set::remove: Object \"900001\" does not exist in set").size(),
                  1u);
        EXPECT_EQ(log.containing("SimSet::isMember: 900001 is not an object.").size(), 1u);
    }
    run("$argsFormSet.delete(); $argsFormMember.delete();");
}

// Method and parent calls find what the namespaces hold now, after every change of
// definitions and packages, from the same call sites.
TEST(NativeArguments, MethodCallsFollowRedefinitionAndPackages) {
    run("function ArgsFormLook::who(%this) { return \"first\"; }"
        "function ArgsFormBase::who(%this) { return \"base\"; }"
        "$argsFormLook = new ScriptObject() { class = \"ArgsFormLook\"; superClass = "
        "\"ArgsFormBase\"; };"
        "function argsFormWho() { %o = $argsFormLook; return %o.who() @ \",\" @ "
        "$argsFormLook.who(); }"
        "function ArgsFormLook::up(%this) { return Parent::who(%this); }"
        "function argsFormUp() { %o = $argsFormLook; return %o.up(); }");
    EXPECT_EQ(run("return argsFormWho() SPC argsFormUp();"), "first,first base");
    run("function ArgsFormLook::who(%this) { return \"second\"; }"
        "function ArgsFormBase::who(%this) { return \"base2\"; }");
    EXPECT_EQ(run("return argsFormWho() SPC argsFormUp();"), "second,second base2");
    run("package ArgsFormPackage { function ArgsFormLook::who(%this) { return \"packaged\"; }"
        "function ArgsFormBase::who(%this) { return \"packagedBase\"; } };"
        "activatePackage(ArgsFormPackage);");
    EXPECT_EQ(run("return argsFormWho() SPC argsFormUp();"), "packaged,packaged packagedBase");
    run("deactivatePackage(ArgsFormPackage);");
    EXPECT_EQ(run("return argsFormWho() SPC argsFormUp();"), "second,second base2");
    run("$argsFormLook.delete();");
}
