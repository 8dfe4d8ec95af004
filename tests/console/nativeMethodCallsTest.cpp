// Native methods called from script with numbers and locals, the object named by a local:
// what the method sees and gives, and what it refuses, from the same call site call after
// call, as a call whose object is named any other way gets.
#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "console/scriptEvalState.h"
#include "console/scriptObject.h"
#include "console/simGroup.h"
#include "console/simSet.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string gMethodSeen;

// "i<integer>" for an argument passed as an integer, "t<text>" for any other.
std::string describeMethodArgument(ConsoleArguments& args, S32 index) {
    if (args.isInteger(index)) {
        return "i" + std::to_string(args.integer(index));
    }
    return "t" + std::string(args.text(index));
}

std::string idOf(const SimObject* object) {
    return std::to_string(object->getId());
}

} // namespace

// The count, each argument after the object's, and whether argv[1] is the object's id and
// the object the current one.
ConsoleMethodArguments(ScriptObject, nativeMethodShow, const char*, 2, 0,
                       "object.nativeMethodShow(...)") {
    gMethodSeen = std::to_string(args.count()) + ":";
    for (S32 i = 2; i < args.count(); ++i) {
        gMethodSeen += describeMethodArgument(args, i) + ",";
    }
    gMethodSeen += std::string(args.text(1)) == idOf(object) ? "id" : "not id";
    gMethodSeen += gEvalState.thisObject == object ? ",current" : ",not current";
    return "shown";
}

// Runs script (whose locals are the calling function's, as evaluated text's are), then
// writes a local of the calling function.
ConsoleMethodArguments(ScriptObject, nativeMethodRunScript, S32, 3, 3,
                       "object.nativeMethodRunScript(n)") {
    Con::evaluateScript("%inner = 5; return %inner @ \"x\";", false, nullptr);
    Con::setLocalVariable("%written", args.text(2));
    return args.integer(2) * 2;
}

// Deletes its own object and gives its id.
ConsoleMethodArguments(ScriptObject, nativeMethodDeleteSelf, S32, 2, 2,
                       "object.nativeMethodDeleteSelf()") {
    S32 id = static_cast<S32>(object->getId());
    object->deleteSelf();
    return id;
}

ConsoleMethodArguments(ScriptObject, nativeMethodNothing, void, 2, 2,
                       "object.nativeMethodNothing()") {}

ConsoleFunction(nativeMethodCurrent, S32, 1, 1, "nativeMethodCurrent()") {
    return gEvalState.thisObject ? static_cast<S32>(gEvalState.thisObject->getId()) : 0;
}

// Each body runs with %o a local holding the object's id, and again with the object named
// by a global: the two give the same result and the method sees the same.
TEST(NativeMethodCalls, ALocalsObjectGetsWhatAnyOtherGets) {
    std::string id = run("$nativeMethodObject = new ScriptObject(); return $nativeMethodObject;");
    struct Case {
        const char* body; // OBJECT stands for the object
        const char* value;
        const char* seen;
    };
    const Case cases[] = {
        {"%n = 3; %f = 1.5; %t = \"x y\"; return OBJECT.nativeMethodShow(%n, %n + 1, %f, %t);",
         "shown", "6:i3,i4,t1.5,tx y,id,current"},
        {"%n = -7; return OBJECT.nativeMethodShow(%n * 2, %n / 2, 0);", "shown",
         "5:i-14,t-3.5,i0,id,current"},
        {"return OBJECT.nativeMethodShow();", "shown", "2:id,current"},
        {"%n = 1; return OBJECT.nativeMethodShow(%neverSet, %n);",
         "shown", "4:t,i1,id,current"},
        // Float locals: integral ones go as integers, the rest (negative zero, a million
        // and over, fractions) as their texts.
        {"%k = 1; %a = %k * 2; %b = -%k * 0; %c = %k * 1000000; %d = %k * -999999; "
         "%e = %k / 4; %f = %k * 2147483648; "
         "return OBJECT.nativeMethodShow(%a, %b, %c, %d, %e, %f);",
         "shown", "8:i2,t-0,t1e+06,i-999999,t0.25,t2.14748e+09,id,current"},
        {"for (%i = 0; %i < 3; %i++) %seen = %seen @ OBJECT.nativeMethodShow(%i); "
         "return %seen;", "shownshownshown", "3:i2,id,current"},
        {"%n = 4; %written = \"before\"; %r = OBJECT.nativeMethodRunScript(%n + 1); "
         "return %r @ \"|\" @ %written @ \"|\" @ %inner;",
         "10|5|5", nullptr},
        {"%n = 4; %r = OBJECT.nativeMethodRunScript(%n) + 1; return %r;", "9", nullptr},
        {"%n = 4; return \"<\" @ OBJECT.nativeMethodRunScript(%n * 3) @ \">\";", "<24>",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        for (const char* object : {"%o", "$nativeMethodObject"}) {
            SCOPED_TRACE(object);
            std::string body = c.body;
            for (size_t at; (at = body.find("OBJECT")) != std::string::npos;) {
                body.replace(at, 6, object);
            }
            run("function nativeMethodCase() { %o = $nativeMethodObject; " + body + " }");
            for (int turn = 0; turn < 2; ++turn) {
                gMethodSeen.clear();
                EXPECT_EQ(run("return nativeMethodCase();"), c.value);
                if (c.seen) {
                    EXPECT_EQ(gMethodSeen, c.seen);
                }
            }
        }
    }
    EXPECT_EQ(run("function nativeMethodIn(%o, %n) { return %o.nativeMethodShow(%n); }"
                  "return nativeMethodIn($nativeMethodObject, 8) @ nativeMethodIn(" +
                  id + ", 9);"),
              "shownshown");
    EXPECT_EQ(gMethodSeen, "3:i9,id,current");
    run("$nativeMethodObject.delete();");
}

// An integer result saved in a local takes the local as the save would: defined before or
// not, written by the native itself, saved on into a second variable, read back by name;
// other results are saved as their texts.
TEST(NativeMethodCalls, ResultsSavedInLocalsAreTheSaves) {
    run("$nativeMethodObject = new ScriptObject();");
    struct Case {
        const char* body;
        const char* value;
    };
    const Case cases[] = {
        {"%r = %o.nativeMethodRunScript(4); return %r @ \"|\" @ %written;", "8|4"},
        {"%written = 1; %written = %o.nativeMethodRunScript(3); return %written;", "6"},
        {"%a = 0; %b = 0; %a = %b = %o.nativeMethodRunScript(3); return %a @ \"|\" @ %b;",
         "6|6"},
        {"%r = \"text\"; %r = %o.nativeMethodRunScript(-5); return %r + 1;", "-9"},
        {"for (%i = 0; %i < 3; %i++) { %r = %o.nativeMethodRunScript(%i); %s = %s @ %r; } "
         "return %s @ \"|\" @ eval(\"return %r;\");",
         "024|4"},
        {"%r = 1; %r = %o.nativeMethodShow(%r); return %r;", "shown"},
        {"$nativeMethodSaved = 0; $nativeMethodSaved = %o.nativeMethodRunScript(7); "
         "return $nativeMethodSaved;",
         "14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        run(std::string("function nativeMethodSave() { %o = $nativeMethodObject; ") + c.body +
            " }");
        for (int turn = 0; turn < 3; ++turn) {
            EXPECT_EQ(run("return nativeMethodSave();"), c.value);
        }
    }
    run("$nativeMethodObject.delete();");
}

// A native is handed the object's text as the call wrote it: a name stays a name, from a
// local or a field, while an id, however held, is the id.
TEST(NativeMethodCalls, TheObjectTextGoesAsWritten) {
    std::string id = run("$nativeMethodNamed = new ScriptObject(NativeMethodNamed);"
                         "return $nativeMethodNamed;");
    run("function nativeMethodByLocal(%o) { %n = 1; return %o.nativeMethodShow(%n); }"
        "function nativeMethodByField(%target) {"
        "   %h = new ScriptObject() { target = %target; };"
        "   %n = 2; %r = %h.target.nativeMethodShow(%n); %h.delete(); return %r; }");
    struct Case {
        const char* call;
        const char* seen;
    };
    const Case cases[] = {
        {"nativeMethodByLocal(\"NativeMethodNamed\")", "3:i1,not id,current"},
        {"nativeMethodByLocal($nativeMethodNamed)", "3:i1,id,current"},
        {"nativeMethodByField(\"NativeMethodNamed\")", "3:i2,not id,current"},
        {"nativeMethodByField($nativeMethodNamed)", "3:i2,id,current"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        for (int turn = 0; turn < 2; ++turn) {
            gMethodSeen.clear();
            EXPECT_EQ(run(std::string("return ") + c.call + ";"), "shown");
            EXPECT_EQ(gMethodSeen, c.seen);
        }
    }
    EXPECT_EQ(run("return nativeMethodByLocal(" + id + ");"), "shown");
    EXPECT_EQ(gMethodSeen, "3:i1,id,current");
    run("$nativeMethodNamed.delete();");
}

// The object current around the call comes back after it, also when the method deleted its
// own object; a void result used is reported at every call.
TEST(NativeMethodCalls, TheCallersObjectComesBack) {
    run("function NativeMethodHolder::onDelete(%this) {"
        "   %o = new ScriptObject(); %id = %o;"
        "   %r = %o.nativeMethodDeleteSelf();"
        "   return (%r == %id) @ isObject(%id) @ (nativeMethodCurrent() == %this);"
        "}"
        "function NativeMethodHolder::onNothing(%this) {"
        "   %o = new ScriptObject(); %r = %o.nativeMethodNothing() @ \"|\"; %o.delete();"
        "   return %r @ (nativeMethodCurrent() == %this);"
        "}"
        "$nativeMethodHolder = new ScriptObject() { class = \"NativeMethodHolder\"; };");
    CapturedLog log;
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(run("return $nativeMethodHolder.onDelete();"), "101");
        EXPECT_EQ(run("return $nativeMethodHolder.onNothing();"), "|1");
    }
    EXPECT_EQ(log.containing("Call to nativeMethodNothing in onNothing uses result of void "
                             "function call.")
                  .size(),
              2u);
    run("$nativeMethodHolder.delete();");
}

// One call site meets sets, a group (a subclass) and an object of another class whose
// namespace is the sets': the last is refused at every call, the others answer.
TEST(NativeMethodCalls, TheClassCheckFollowsTheObjectAtEachCall) {
    SimSet* set = registered(new SimSet);
    SimSet* group = registered(new SimGroup);
    SimObject* other = registered(new SimObject);
    SimObject* member = registered(new SimObject);
    ASSERT_TRUE(set && group && other && member);
    set->addObject(member);
    Namespace* own = other->getNamespace();
    other->setNamespace(set->getNamespace());
    run("function nativeMethodCountOf(%o) { return %o.getCount(); }"
        "function nativeMethodFirstOf(%o) { %i = 0; return %o.getObject(%i); }");
    std::string calls = "return ";
    for (int turn = 0; turn < 2; ++turn) {
        for (SimObject* object : {static_cast<SimObject*>(set), static_cast<SimObject*>(group),
                                  other}) {
            calls += "nativeMethodCountOf(" + idOf(object) + ") @ \",\" @ nativeMethodFirstOf(" +
                     idOf(object) + ") @ \";\" @ ";
        }
    }
    calls += "\"\";";
    CapturedLog log;
    std::string each = "1," + idOf(member) + ";0,-1;,;";
    EXPECT_EQ(run(calls), each + each);
    EXPECT_EQ(log.containing("SimSet::getCount needs an object of class SimSet; not called.")
                  .size(),
              2u);
    EXPECT_EQ(log.containing("SimSet::getObject needs an object of class SimSet; not called.")
                  .size(),
              2u);
    EXPECT_EQ(log.containing("Set::getObject index 0 out of range").size(), 2u);
    other->setNamespace(own);
    other->deleteSelf();
    group->deleteSelf();
    set->deleteSelf();
    member->deleteSelf();
}

// Wrong argument counts, unknown methods and deleted objects at a site that also meets a
// good call: each is refused or reported at every call, as before.
TEST(NativeMethodCalls, RefusalsAtEveryCall) {
    run("function nativeMethodGet(%o, %n) {"
        "   if (%n == 0) return %o.getObject();"
        "   if (%n == 1) return %o.getObject(%n, %n);"
        "   return %o.getObject(%n - 2);"
        "}"
        "function nativeMethodUnknown(%o, %n) { return %o.nativeMethodNoSuch(%n); }"
        "function nativeMethodGone() { %s = new SimSet(); %id = %s.getId(); %s.delete();"
        "   return nativeMethodGet(%id, 2); }"
        "$nativeMethodSet = new SimSet(); $nativeMethodSet.add(new ScriptObject());");
    struct Case {
        const char* script;
        const char* value;
        const char* logged;
    };
    const Case cases[] = {
        {"return nativeMethodGet($nativeMethodSet, 0);", "",
         "SimSet::getObject - wrong number of arguments."},
        {"return nativeMethodGet($nativeMethodSet, 1);", "",
         "SimSet::getObject - wrong number of arguments."},
        {"return nativeMethodGet($nativeMethodSet, 2) == $nativeMethodSet.getObject(0);", "1",
         nullptr},
        {"return nativeMethodUnknown($nativeMethodSet, 1);", "",
         "Unknown command nativeMethodNoSuch."},
        {"return nativeMethodGone();", "", "Unable to find object: '"},
    };
    for (int turn = 0; turn < 2; ++turn) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.script);
            CapturedLog log;
            EXPECT_EQ(run(c.script), c.value);
            if (c.logged) {
                EXPECT_EQ(log.containing(c.logged).size(), 1u);
            } else {
                EXPECT_TRUE(log.lines().empty());
            }
        }
    }
    run("$nativeMethodSet.getObject(0).delete(); $nativeMethodSet.delete();");
}
