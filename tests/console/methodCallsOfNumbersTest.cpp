// Method calls whose object is a field's text, or whose arguments read fields as numbers,
// and parent calls, taken as calls of numbers: each gives what the same call made with its
// arguments' texts gives, by result and by the lines it logs, at its first run and at
// later ones, whatever the field holds and however the classes and packages change.
#include "console/scriptEvalState.h"
#include "console/stringStack.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A field's text naming an object (or none) by each way a script may have stored it.
const char* const gOwnerTexts[] = {
    "%target",                        // the id, kept as an integer
    "\"\" @ %target.getId()",         // the id's text
    "\"MethNumTarget\"",              // the name
    "\"methnumtarget\"",              // the name in another case
    "\"MethNumTargetWithANameLongerThanTheTextKeptAsideForACallOfNumbers\"",
    "\"/MethNumGroup/MethNumTarget\"", // a path
    "0",
    "\"\"",
    "%target.getId() + 0.5",
    "\" \" @ %target.getId()",
    "methNumDeletedId()",
    "%plain",                         // an object without the method
};

void expectStacksEmpty() {
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(gStringStack.frameCount(), 0u);
    EXPECT_EQ(gEvalState.frameCount(), 0u);
}

struct Outcome {
    std::string result;
    size_t notFound;
    size_t unknown;
};

Outcome runCounted(const std::string& script) {
    CapturedLog log;
    std::string result = run(script);
    return {result, log.containing("Unable to find object").size(),
            log.containing("Unknown command").size()};
}

class MethodCallsOfNumbers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        run("new SimGroup(MethNumGroup);"
            "MethNumGroup.add(new ScriptObject(MethNumTarget) { class = \"MethNumTargetClass\"; });"
            "new ScriptObject(MethNumTargetWithANameLongerThanTheTextKeptAsideForACallOfNumbers) {"
            " class = \"MethNumTargetClass\"; };"
            "new ScriptObject(MethNumPlain);"
            "new ScriptObject(MethNumHolder) { class = \"MethNumHolderClass\"; offset = 3; };"
            "new SimSet(MethNumSet);"
            "function methNumDeletedId() { %o = new ScriptObject(); %id = %o.getId(); "
            "%o.delete(); return %id; }"
            "function MethNumTargetClass::describe(%this, %x, %y) { return %this @ \":\" @ "
            "%this.getName() @ \":\" @ %x @ \":\" @ %y; }");
        defineCalls();
    }
    // The call of numbers, and the same call with texts; defined again, its sites are new.
    static void defineCalls() {
        run("function MethNumHolderClass::viaNumbers(%this, %x) { return "
            "%this.owner.describe(%x + %this.offset, %this); }"
            "function MethNumHolderClass::viaTexts(%this, %x) { return "
            "%this.owner.describe((%x + %this.offset) @ \"\", %this @ \"\"); }");
    }
    // The script scriptFor(via) gives, with via the call of numbers, what it gives with via
    // the same call with texts: the same result and the same warnings.
    template <class Script> static void expectAsWithTexts(Script scriptFor) {
        defineCalls();
        Outcome texts = runCounted(scriptFor("viaTexts"));
        Outcome numbers = runCounted(scriptFor("viaNumbers"));
        EXPECT_EQ(numbers.result, texts.result);
        EXPECT_EQ(numbers.notFound, texts.notFound);
        EXPECT_EQ(numbers.unknown, texts.unknown);
    }
    static void TearDownTestSuite() {
        run("MethNumGroup.delete(); MethNumPlain.delete(); MethNumHolder.delete();"
            "MethNumTargetWithANameLongerThanTheTextKeptAsideForACallOfNumbers.delete();"
            "MethNumSet.delete();");
    }
};

// Whatever the field holds, the method finds its object as the call with texts does: the
// same result (the object's text bound as the method's %this), the same warnings for a
// field naming no object and for an object without the method.
TEST_F(MethodCallsOfNumbers, AnObjectFromAFieldIsFoundAsFromItsText) {
    for (const char* owner : gOwnerTexts) {
        SCOPED_TRACE(owner);
        std::string setUp = std::string("%target = MethNumTarget.getId(); "
                                        "%plain = MethNumPlain.getId(); "
                                        "MethNumHolder.owner = ") +
                            owner + "; %h = MethNumHolder.getId(); ";
        expectAsWithTexts([&](const std::string& via) {
            return "function methNumCase() { " + setUp + "return %h." + via + "(1) @ \"|\" @ %h." +
                   via + "(2); } return methNumCase() @ \"#\" @ methNumCase();";
        });
    }
    EXPECT_NE(runCounted("MethNumHolder.owner = MethNumTarget; "
                         "return MethNumHolder.viaNumbers(1);")
                  .result.find("MethNumTarget:MethNumTarget:4:"),
              std::string::npos);
    expectStacksEmpty();
}

// A field never set, and a holder named by a local's text, an id's text, a name, or the
// id of an object deleted.
TEST_F(MethodCallsOfNumbers, AHolderNamedAnyWayCallsAsWithTexts) {
    run("new ScriptObject(MethNumBare) { class = \"MethNumHolderClass\"; offset = 1; };");
    const char* const holders[] = {
        "\"MethNumHolder\"", "\"\" @ MethNumHolder.getId()", "MethNumHolder.getId()",
        "\"MethNumBare\"",   "\"methNumNoSuchHolder\"",      "\"\"",
        "methNumDeletedId()",
    };
    run("MethNumHolder.owner = MethNumTarget;");
    for (const char* holder : holders) {
        SCOPED_TRACE(holder);
        expectAsWithTexts([&](const std::string& via) {
            return std::string("function methNumHolderCase() { %h = ") + holder + "; return %h." +
                   via + "(5) @ \"|\" @ %h." + via + "(6); } return methNumHolderCase() @ \"#\" @ "
                   "methNumHolderCase();";
        });
    }
    run("MethNumBare.delete();");
    expectStacksEmpty();
}

// A script function or a native given a field's text as its first argument takes the text
// the field holds, kept as it is however long, as the call with texts does.
TEST_F(MethodCallsOfNumbers, AFunctionTakesAFieldsTextAsItsFirstArgument) {
    run("function methNumJoin(%a, %b) { return %a @ \"/\" @ %b; }"
        "function MethNumHolderClass::joinNumbers(%this, %x) { "
        "return methNumJoin(%this.label, %x * 2) @ strlen(%this.label); }"
        "function MethNumHolderClass::joinTexts(%this, %x) { "
        "return methNumJoin(%this.label @ \"\", %x * 2) @ strlen(%this.label @ \"\"); }");
    const char* const labels[] = {
        "7", "\"007\"", "\"-3\"", "\"\"", "1.25", "\"MethNumTarget\"",
        "\"a label longer than the sixty-four bytes a text is kept aside in, and more\"",
    };
    for (const char* label : labels) {
        SCOPED_TRACE(label);
        run(std::string("MethNumHolder.label = ") + label + ";");
        auto script = [](const char* via) {
            return std::string("function methNumJoinCase() { %h = MethNumHolder.getId(); return "
                               "%h.") +
                   via + "(1) @ \"|\" @ %h." + via + "(2); } return methNumJoinCase() @ \"#\" @ "
                   "methNumJoinCase();";
        };
        std::string texts = run(script("joinTexts"));
        EXPECT_EQ(run(script("joinNumbers")), texts);
    }
    expectStacksEmpty();
}

// One site reaching objects of other classes through the field, and the definitions and
// packages changing between its runs: each run calls the method the object has then, as
// the call with texts does.
TEST_F(MethodCallsOfNumbers, AFieldsObjectsMethodFollowsClassesAndPackages) {
    run("new ScriptObject(MethNumOther) { class = \"MethNumOtherClass\"; "
        "superClass = \"MethNumOtherBase\"; };"
        "function MethNumOtherBase::describe(%this, %x, %y) { return \"base\" @ %x; }"
        "function methNumTurns(%numbers) { %r = \"\"; for (%i = 0; %i < 4; %i++) { "
        "if (%i % 2) MethNumHolder.owner = MethNumOther; else MethNumHolder.owner = "
        "MethNumTarget.getId(); %h = MethNumHolder.getId(); if (%numbers) %r = %r @ "
        "%h.viaNumbers(%i) @ \",\"; else %r = %r @ %h.viaTexts(%i) @ \",\"; } return %r; }");
    const std::string target = run("return MethNumTarget.getId();");
    const std::string holder = run("return MethNumHolder.getId();");
    const std::string first = target + ":MethNumTarget:3:" + holder + ",base4," + target +
                              ":MethNumTarget:5:" + holder + ",base6,";
    const char* const changes[] = {
        "",
        "function MethNumOtherClass::describe(%this, %x, %y) { return \"other\" @ %x; }",
        "package MethNumPackage { function MethNumTargetClass::describe(%this, %x, %y) { "
        "return \"p\" @ %x; } function MethNumOtherClass::describe(%this, %x, %y) { "
        "return \"q\" @ Parent::describe(%this, %x + 1, %y); } }; "
        "activatePackage(MethNumPackage);",
        "deactivatePackage(MethNumPackage);",
        "function MethNumOtherBase::describe(%this, %x, %y) { return \"again\" @ %x; }",
    };
    EXPECT_EQ(run("return methNumTurns(1);"), first);
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        run(change);
        std::string texts = run("return methNumTurns(0);");
        EXPECT_EQ(run("return methNumTurns(1);"), texts);
        EXPECT_EQ(run("return methNumTurns(1);"), texts);
    }
    run("MethNumOther.delete();");
    expectStacksEmpty();
}

// A function ending without a return gives back the current text: a native method or
// function whose result is taken as a number, called with a field's text (also one too
// long to keep aside) or with fields read as numbers, leaves the text current before the
// call, as the call with texts does.
TEST_F(MethodCallsOfNumbers, ANativeCalleeLeavesTheTextBeforeTheCall) {
    run("new SimSet(MethNumSetWithANameLongerThanTheTextKeptAsideForAnyCallOfNumbersAtAll);"
        "MethNumHolder.set = MethNumSet;"
        "MethNumHolder.longSet = \"MethNumSetWithANameLongerThanTheTextKeptAsideForAnyCallOfNumbersAtAll\";"
        "function MethNumHolderClass::countNumbers(%this) { %a = \"before\"; "
        "%n = %this.set.getCount() + 1; }"
        "function MethNumHolderClass::countLong(%this) { %a = \"long\"; "
        "%n = %this.longSet.getCount() + 1; }"
        "function MethNumHolderClass::absNumbers(%this) { %a = \"ahead\"; "
        "%n = mAbs(%this.offset * -1) + 1; }"
        "function MethNumHolderClass::absTexts(%this) { %a = \"ahead\"; "
        "%n = mAbs((%this.offset * -1) @ \"\") + 1; }");
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(run("return MethNumHolder.countNumbers();"), "before");
        EXPECT_EQ(run("return MethNumHolder.countLong();"), "long");
        EXPECT_EQ(run("return MethNumHolder.absTexts();"), "ahead");
        EXPECT_EQ(run("return MethNumHolder.absNumbers();"), "ahead");
    }
    run("MethNumSetWithANameLongerThanTheTextKeptAsideForAnyCallOfNumbersAtAll.delete();");
    expectStacksEmpty();
}

// A parent call of numbers finds the parent's method of the running function's class at
// every run, as the call with texts does: redefined, replaced by a package and back, and
// from a package's own method; a parent without it is an unknown command.
TEST_F(MethodCallsOfNumbers, AParentCallFollowsDefinitionsAndPackages) {
    run("new ScriptObject(MethNumLeaf) { class = \"MethNumLeafClass\"; "
        "superClass = \"MethNumMiddle\"; };"
        "function MethNumLeafClass::stepNumbers(%this, %x) { return Parent::step(%this, %x + 1) "
        "@ \"leaf\"; }"
        "function MethNumLeafClass::stepTexts(%this, %x) { return Parent::step(%this, (%x + 1) "
        "@ \"\") @ \"leaf\"; }"
        "function methNumSteps(%numbers) { %o = MethNumLeaf; %r = \"\"; for (%i = 0; %i < 2; "
        "%i++) { if (%numbers) %r = %r @ %o.stepNumbers(%i) @ \",\"; else %r = %r @ "
        "%o.stepTexts(%i) @ \",\"; } return %r; }");
    struct Case {
        const char* before;
        const char* steps;
    };
    // A parent without the method: an unknown command at each call.
    run("function MethNumLeafClass::missingNumbers(%this, %x) { return "
        "Parent::methNumMissing(%this, %x + 1) @ \"leaf\"; }"
        "function MethNumLeafClass::missingTexts(%this, %x) { return "
        "Parent::methNumMissing(%this, (%x + 1) @ \"\") @ \"leaf\"; }");
    Outcome missingTexts = runCounted("return MethNumLeaf.missingTexts(1) @ MethNumLeaf.missingTexts(2);");
    for (int turn = 0; turn < 2; ++turn) {
        Outcome missing = runCounted("return MethNumLeaf.missingNumbers(1) @ "
                                     "MethNumLeaf.missingNumbers(2);");
        EXPECT_EQ(missing.result, "leafleaf");
        EXPECT_EQ(missing.unknown, missingTexts.unknown);
    }
    const Case cases[] = {
        {"function MethNumMiddle::step(%this, %x) { return \"middle\" @ %x; }",
         "middle1leaf,middle2leaf,"},
        {"function MethNumMiddle::step(%this, %x) { return \"again\" @ %x * 2; }",
         "again2leaf,again4leaf,"},
        {"package MethNumParents { function MethNumMiddle::step(%this, %x) { return \"pkg\" @ "
         "Parent::step(%this, %x * 10); } function ScriptObject::step(%this, %x) { return "
         "\"root\" @ %x; } }; activatePackage(MethNumParents);",
         nullptr},
        {"deactivatePackage(MethNumParents);", "again2leaf,again4leaf,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        run(c.before);
        Outcome texts = runCounted("return methNumSteps(0);");
        Outcome first = runCounted("return methNumSteps(1);");
        Outcome second = runCounted("return methNumSteps(1);");
        if (c.steps) {
            EXPECT_EQ(texts.result, c.steps);
        }
        EXPECT_EQ(first.result, texts.result);
        EXPECT_EQ(second.result, texts.result);
        EXPECT_EQ(first.unknown, texts.unknown);
        EXPECT_EQ(second.unknown, texts.unknown);
    }
    run("MethNumLeaf.delete();");
    expectStacksEmpty();
}

} // namespace
