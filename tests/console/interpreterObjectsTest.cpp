// Objects and datablocks declared in script: creation with fields and nested members,
// placement, the failures of each step, fields by slot, and method calls through class
// namespaces and "Parent::".
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/scriptEvalState.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "console/simFieldDictionary.h"
#include "console/simGroup.h"
#include "console/simTestSupport.h"
#include "console/stringStack.h"
#include "core/stringTable.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

// Runs small scripts that declare objects and datablocks, then looks at the resulting C++ objects,
// the returned text and the log. The classes declared first each serve a purpose: one has typed
// fields, one refuses to be added, one is no SimObject, one is a datablock whose preload can fail,
// and two form a base and a derived class for method lookup. All tests share one simulation, so
// each deletes the objects it names. Several also check that the interpreter's stacks are empty at
// the end, since a step that fails halfway could leave entries behind.
class InterpThing : public SimObject {
public:
    DECLARE_CONOBJECT(InterpThing, SimObject);
    static void registerFields();

    S32 mCount = 0;
    StringTableEntry mLabel = nullptr;
    S32 mSlots[3] = {};
};

IMPLEMENT_CONOBJECT(InterpThing);

void InterpThing::registerFields() {
    // Adds the inherited fields first, so that the class has these as well as its own.
    Parent::registerFields();
    declareScalarField("thingCount", TypeS32, Offset(mCount, InterpThing));
    declareScalarField("thingLabel", TypeString, Offset(mLabel, InterpThing));
    // The count of 3 makes this an array field, which script reads and writes with an index.
    declareField("thingSlots", TypeS32, Offset(mSlots, InterpThing), 3);
}

// Returns false from onAdd, so the object can be created but its registration always fails.
class InterpRefusing : public SimObject {
public:
    DECLARE_CONOBJECT(InterpRefusing, SimObject);
    bool onAdd() override { return false; }
};

IMPLEMENT_CONOBJECT(InterpRefusing);

// Derives from ConsoleObject directly: the class can be created by name but is no SimObject, a
// case that "new" has to refuse.
class InterpPlain : public ConsoleObject {
public:
    DECLARE_CONOBJECT(InterpPlain, ConsoleObject);
};

IMPLEMENT_CONOBJECT(InterpPlain);

// A datablock whose preload fails when a script sets dataFailPreload, so one class serves both the
// good and the failing declarations.
class InterpData : public SimDataBlock {
public:
    DECLARE_CONOBJECT(InterpData, SimDataBlock);
    static void registerFields();
    bool preloadResources(bool server, char* errorText, U32 errorTextSize) override {
        if (mFailPreload) {
            // The reason written here comes back in the logged line, "preload failed for
            // InterpBroken: asked to fail."
            formatBuffer(errorText, errorTextSize, "asked to fail");
        }
        return !mFailPreload;
    }

    F32 mSpeed = 0.0f;
    bool mFailPreload = false;
};

IMPLEMENT_CO_DATABLOCK(InterpData);

void InterpData::registerFields() {
    Parent::registerFields();
    declareScalarField("dataSpeed", TypeF32, Offset(mSpeed, InterpData));
    declareScalarField("dataFailPreload", TypeBool, Offset(mFailPreload, InterpData));
}

// Base of InterpDog. Script functions are added to the namespaces of both classes, so that lookup
// from the derived class to the base can be followed.
class InterpAnimal : public SimObject {
public:
    DECLARE_CONOBJECT(InterpAnimal, SimObject);
};

IMPLEMENT_CONOBJECT(InterpAnimal);

class InterpDog : public InterpAnimal {
public:
    DECLARE_CONOBJECT(InterpDog, InterpAnimal);
};

IMPLEMENT_CONOBJECT(InterpDog);

// A native method on the base class. It needs exactly two arguments, its name and the object, and
// it can be reached from a dog by inheritance or through "Parent::".
ConsoleMethod(InterpAnimal, interpClassOf, const char*, 2, 2, "") {
    // Gives the class of the object itself, not the one that the method is declared on, so a dog
    // answers "InterpDog".
    return object->getClassRep()->className();
}

namespace {

// Every script call and object declaration must take off what it put on these stacks, also when
// one of its steps fails.
void expectObjectStacksEmpty() {
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(gStringStack.frameCount(), 0u);
    EXPECT_EQ(gEvalState.frameCount(), 0u);
}

} // namespace

TEST(ScriptObjects, CreatedWithFieldsAndNestedMembers) {
    // The declaration is an expression whose value is the id of the outermost object, which
    // "return" hands back as text.
    std::string id = run(R"(
        return new SimGroup(InterpOuter) {
            new InterpThing(InterpInner) {
                thingCount = 3;
                thingLabel = "thingHello";
                thingSlots[1] = 7;
                interpExtra = "dynamic";
                interpExtra[2] = "indexed";
            };
            new SimSet(InterpInnerSet) {
                new SimObject(InterpDeepest) {};
            };
        };)");
    SimGroup* outer = find<SimGroup>("InterpOuter");
    ASSERT_TRUE(outer);
    EXPECT_EQ(id, std::to_string(outer->getId()));
    EXPECT_EQ(outer->getGroup(), Sim::rootGroup());
    ASSERT_EQ(outer->size(), 2u);
    InterpThing* inner = find<InterpThing>("InterpInner");
    // Members are placed in the order of declaration, so the thing comes first and the set second.
    ASSERT_EQ(outer->at(0), inner);
    EXPECT_EQ(inner->mCount, 3);
    EXPECT_STREQ(inner->mLabel, "thingHello");
    EXPECT_EQ(inner->mSlots[1], 7);
    EXPECT_EQ(inner->getFlags() & 0xC0u, 0xC0u);
    EXPECT_STREQ(inner->getFieldByName(internString("interpExtra"), nullptr), "dynamic");
    // An index on a dynamic field becomes part of its name, so interpExtra[2] is stored as
    // "interpExtra2", apart from "interpExtra".
    EXPECT_STREQ(inner->getFieldByName(internString("interpExtra2"), nullptr), "indexed");
    // A member of a plain set lives in "RootGroup" and in the set.
    SimObject* deepest = find<SimObject>("InterpDeepest");
    SimSet* innerSet = find<SimSet>("InterpInnerSet");
    EXPECT_EQ(deepest->getGroup(), Sim::rootGroup());
    EXPECT_TRUE(innerSet->isMember(deepest));
    // Its group is "RootGroup", not InterpOuter, so it has to be deleted by itself.
    deleteNamed("InterpDeepest");
    deleteNamed("InterpOuter");
    expectObjectStacksEmpty();
}

TEST(ScriptObjects, FieldsBySlot) {
    run("$interpT = new InterpThing(InterpSlots) { thingCount = 1; };");
    struct Case {
        const char* script;
        const char* value;
    };
    // The cases share one object and depend on their order: the first sets thingCount to 4, so
    // adding 10 in the second gives 14. An array field read without an index is empty, so the
    // third gives "9" and not "90". Several indices are joined with an underscore, which turns
    // ["a", 1] into "a_1". A missing object or field reads as the empty text.
    const Case cases[] = {
        {"$interpT.thingCount = 4; return $interpT.thingCount + 1;", "5"},
        {"InterpSlots.thingCount += 10; return InterpSlots.thingCount;", "14"},
        {"InterpSlots.thingSlots[2] = 9; return InterpSlots.thingSlots[2] @ "
         "InterpSlots.thingSlots;",
         "9"},
        {"InterpSlots.interpTag[\"a\", 1] = \"t\"; return InterpSlots.interpTaga_1;", "t"},
        {"InterpSlots.interpRatio = 0.25; return InterpSlots.interpRatio * 4;", "1"},
        {"return InterpNoObject.thingCount;", ""},
        {"return InterpSlots.interpNoSuchField;", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.value);
    }
    deleteNamed("InterpSlots");
}

// Fields of objects held in locals, read and written as numbers and texts: what is stored
// and read back is the same text whichever way the instructions take.
TEST(ScriptObjects, FieldsOfObjectsInLocals) {
    struct Case {
        const char* body;
        const char* value;
    };
    // In the case with declared fields, 42 is stored as a number and 5 % 3 = 2 as a text, so (42 +
    // 1) joined with 2 reads "432". The loop at the end has "0 *" as a marker in place of its sum,
    // which is worked out below.
    const Case cases[] = {
        {"%o = new ScriptObject(); %o.n = (40 + 2) % 1000;"
         "%r = %o.n @ \"|\" @ (%o.n + 1) @ \"|\" @ %o.getFieldValue(\"n\"); %o.delete();"
         "return %r;",
         "42|43|42"},
        // The value of a store is the stored text.
        {"%o = new ScriptObject(); %r = (%o.n = 19 % 10) @ \"z\" @ %o.n; %o.delete(); return %r;",
         "9z9"},
        {"%o = new ScriptObject(); %o.Count = (0 - 5) | 0; %r = %o.count; %o.delete(); return %r;",
         "-5"},
        {"%o = new ScriptObject(); %o.f = 1 / 4; %o.g = %o.f * 8; %r = %o.f @ \" \" @ %o.g;"
         "%o.delete(); return %r;",
         "0.25 2"},
        // A declared field takes the value through its type.
        {"%t = new InterpThing(); %t.thingCount = (6 * 7) % 100; %t.thingLabel = 5 % 3;"
         "%r = (%t.thingCount + 1) @ %t.thingLabel; %t.delete(); return %r;",
         "432"},
        // A local that holds the object's name rather than its id.
        {"%n = new ScriptObject(InterpByName); %o = \"InterpByName\"; %o.n = 8 % 5;"
         "%r = InterpByName.n; %n.delete(); return %r;",
         "3"},
        // A number stored over a field's short and long texts, read back as text and number.
        {"%o = new ScriptObject(); %o.n = \"7\"; %a = %o.n; %o.n = (123456 * 1000) | 0;"
         "%b = %o.getFieldValue(\"n\"); %o.n = \"a text longer than any number's digits\";"
         "%c = %o.n; %o.n = (0 - 2147483647) | 0; %r = %b @ \"|\" @ %o.n @ \"|\" @ (%o.n < 0);"
         "%o.delete(); return %r;",
         "123456000|-2147483647|1"},
        // Locals that name no object: nothing is stored, and reads are empty.
        {"%o = 0; %o.n = 3 % 5; return %o.n @ \"x\";", "x"},
        {"%o = 99999999; %o.n = 3 % 5; %o.n = %o.n + 1; return %o.n @ \"x\";", "x"},
        // An emptied field is gone; a deleted object's fields read empty, as do a new one's.
        {"%o = new ScriptObject(); %o.n = 3 % 5; %a = %o.n; %o.n = \"\";"
         "%r = %a @ %o.n @ %o.hasFieldValue(\"n\"); %o.delete(); return %r;",
         "30"},
        {"%o = new ScriptObject(); %o.n = 3 % 5; %a = %o.n; %id = %o; %o.delete();"
         "%o = new ScriptObject(); %r = %a @ %id.n @ \"|\" @ %o.n; %o.delete(); return %r;",
         "3|"},
        // Two fields of one object updated in turn, many times.
        {"%o = new ScriptObject(); %o.count = 0; %o.sum = 0;"
         "for (%i = 0; %i < 3000; %i++) {"
         "   %o.count = (%o.count + 1) % 1000;"
         "   %o.sum = (%o.sum + %o.count) % 997;"
         "}"
         "%r = %o.count @ \" \" @ %o.sum; %o.delete(); return %r;",
         "0 *"},
    };
    U32 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Locals need a function around them, and a new name for each case keeps it from replacing
        // the function of the case before.
        std::string name = "interpFieldCase" + std::to_string(number++);
        run("function " + name + "() {" + c.body + "}");
        std::string expected = c.value;
        // The same two recurrences are run in C++ to get the expected sum. The count returns to 0
        // after every 1000 steps, so after 3000 it is 0, as the marker says.
        if (expected == "0 *") {
            U32 count = 0;
            U32 sum = 0;
            for (U32 i = 0; i < 3000; ++i) {
                count = (count + 1) % 1000;
                sum = (sum + count) % 997;
            }
            expected = std::to_string(count) + " " + std::to_string(sum);
        }
        EXPECT_EQ(callFunction(name.c_str()), expected);
        // Checked after each case, so an entry left behind is reported with the script that left
        // it.
        expectObjectStacksEmpty();
    }
}

TEST(ScriptObjects, FailedStepsAreLoggedAndLeaveNoObject) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Each case stops at a different step: the class is unknown, it is no SimObject, it is no
    // datablock, onAdd refuses, or the object does not accept its argument. The last has no
    // message to look for, so only its outcome is checked.
    const Case cases[] = {
        {"$interpR = new InterpNoSuchClass(InterpX);",
         "<input> (0): Unable to instantiate non-conobject class InterpNoSuchClass."},
        {"$interpR = new InterpPlain(InterpX);",
         "Unable to instantiate non-SimObject class InterpPlain."},
        {"datablock InterpThing(InterpX) { thingCount = 1; };",
         "Unable to instantiate non-datablock class InterpThing."},
        {"$interpR = new InterpRefusing(InterpX) {};",
         "Register object failed for object InterpX of class InterpRefusing."},
        {"$interpR = new SimObject(InterpX, \"unwanted argument\");", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Starts from a text that no case expects, so that "0" proves the failed expression was
        // assigned rather than skipped.
        Con::setVariableValue("$interpR", "unset");
        CapturedLog log;
        run(c.script);
        if (c.message) {
            EXPECT_EQ(log.containing(c.message).size(), 1u);
        }
        // An object that fails only at registration must not stay behind under its name either.
        EXPECT_EQ(Sim::lookupObject("InterpX"), nullptr);
        // The datablock case is a statement that assigns nothing, so the variable would still hold
        // "unset" there.
        if (c.script[0] == '$') {
            EXPECT_STREQ(Con::getVariableValue("$interpR"), "0");
        }
    }
    // Left set by the refused registration in the table; it reports to scripts that at least one
    // object failed.
    EXPECT_EQ(Con::getVariableInt("$RegisterObjectFailFlag", 0), 1);
    // Each failure adds a line break, the class and the object's name to this list, so one search
    // covers all three parts.
    EXPECT_NE(std::string(Con::getVariableValue("$gRegisterObjectFailList"))
                  .find("\nInterpRefusing InterpX"),
              std::string::npos);
    expectObjectStacksEmpty();
}

TEST(ScriptObjects, ParentsGiveTheirFields) {
    // The fields of the named parent are copied before the object's own body runs, so InterpCopy
    // takes thingCount from InterpBase but keeps its own thingLabel.
    run("new InterpThing(InterpBase) { thingCount = 5; thingLabel = \"thingBase\"; interpNote = "
        "\"n\"; };"
        "new InterpThing(InterpCopy : InterpBase) { thingLabel = \"thingCopy\"; };"
        "new SimObject(InterpOtherClass : InterpBase) {};");
    InterpThing* copy = find<InterpThing>("InterpCopy");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->mCount, 5);
    EXPECT_STREQ(copy->mLabel, "thingCopy");
    EXPECT_STREQ(copy->getFieldByName(internString("interpNote"), nullptr), "n");
    // Another class takes only the dynamic fields.
    SimObject* other = find<SimObject>("InterpOtherClass");
    EXPECT_STREQ(other->getFieldByName(internString("interpNote"), nullptr), "n");
    CapturedLog log;
    run("new InterpThing(InterpOrphan : InterpNoParent) {};");
    EXPECT_EQ(log.containing("Unable to find parent object InterpNoParent for InterpThing.").size(),
              1u);
    // A missing parent is only reported: the object is still made, just without copied fields.
    EXPECT_TRUE(find<InterpThing>("InterpOrphan"));
    for (const char* name : {"InterpBase", "InterpCopy", "InterpOtherClass", "InterpOrphan"}) {
        deleteNamed(name);
    }
}

// Declaring a datablock again updates it; another class is refused; a failed preload
// deletes it.
TEST(ScriptObjects, DatablocksAreDeclaredOnceAndUpdated) {
    run("datablock InterpData(InterpSpeedy) { dataSpeed = 2; };");
    InterpData* data = find<InterpData>("InterpSpeedy");
    ASSERT_TRUE(data);
    // Datablocks take their ids from a range of their own, and both of its ends are valid.
    EXPECT_TRUE(data->getId() >= SimDataBlock::FirstId && data->getId() <= SimDataBlock::LastId);
    EXPECT_EQ(data->getGroup(), Sim::dataBlockGroup());
    run("datablock InterpData(InterpSpeedy) { dataSpeed = 3; };");
    // The second declaration must change the existing object in place, since pointers and ids that
    // refer to it would otherwise go stale.
    EXPECT_EQ(find<InterpData>("InterpSpeedy"), data);
    EXPECT_EQ(data->mSpeed, 3.0f);
    {
        CapturedLog log;
        run("datablock SimDataBlock(InterpSpeedy) { dataSpeed = 4; };");
        EXPECT_EQ(log.containing("Cannot re-declare data block InterpSpeedy with a different "
                                 "class.")
                      .size(),
                  1u);
        // The refusal covers the whole declaration, so the body that sets the speed to 4 has no
        // effect on the existing datablock.
        EXPECT_EQ(data->mSpeed, 3.0f);
    }
    {
        CapturedLog log;
        run("datablock InterpData(InterpBroken) { dataFailPreload = true; };");
        EXPECT_EQ(log.containing("preload failed for InterpBroken: asked to fail.").size(), 1u);
        // Preload runs after the fields are set, and its failure takes the half-made datablock
        // away again.
        EXPECT_EQ(Sim::lookupObject("InterpBroken"), nullptr);
    }
    {
        // The value of a field deletes the datablock being declared.
        CapturedLog log;
        // The name refers to the existing datablock, which is being updated when the value is
        // worked out. By the time the value could be stored the object is gone, so the declaration
        // has to notice that rather than write to it.
        run("datablock InterpData(InterpSpeedy) { dataSpeed = InterpSpeedy.delete(); };");
        EXPECT_EQ(log.containing("the object being built was deleted before it was added.").size(),
                  1u);
        // This also leaves nothing of the test to clean up.
        EXPECT_EQ(Sim::lookupObject("InterpSpeedy"), nullptr);
    }
    expectObjectStacksEmpty();
}

TEST(ScriptObjects, RootObjectsGoToTheInstantGroup) {
    run("new SimGroup(InterpInstant);");
    // The variable applies only while it is set: the first object is placed in InterpInstant, and
    // after it is emptied the next one goes to the root group.
    run("$instantGroup = InterpInstant; new SimObject(InterpPlaced); $instantGroup = \"\";"
        "new SimObject(InterpAtRoot);");
    EXPECT_EQ(find<SimObject>("InterpPlaced")->getGroup(), find<SimGroup>("InterpInstant"));
    EXPECT_EQ(find<SimObject>("InterpAtRoot")->getGroup(), Sim::rootGroup());
    deleteNamed("InterpInstant");
    deleteNamed("InterpAtRoot");
}

// An object made in the value of a field while another is declared: both are made and
// placed, each with its own fields.
TEST(ScriptObjects, DeclarationsInsideFieldValues) {
    // The inner declaration begins while the outer one is still taking fields, so the interpreter
    // has to keep the outer object aside and return to it for interpLast.
    std::string id = run("return new SimObject(InterpHolder) { interpFirst = 1; interpInner = new "
                         "SimObject(InterpHeld) { interpMine = 2; }; interpLast = 3; };");
    SimObject* holder = find<SimObject>("InterpHolder");
    SimObject* held = find<SimObject>("InterpHeld");
    ASSERT_TRUE(holder && held);
    EXPECT_EQ(id, std::to_string(holder->getId()));
    // The value of the inner declaration is the new object's id, and that is what the holder's
    // field keeps.
    EXPECT_EQ(std::string(holder->getFieldByName(internString("interpInner"), nullptr)),
              std::to_string(held->getId()));
    EXPECT_STREQ(holder->getFieldByName(internString("interpLast"), nullptr), "3");
    EXPECT_STREQ(held->getFieldByName(internString("interpMine"), nullptr), "2");
    // A field set after the inner object is finished must not land on it; it belongs to the
    // holder.
    EXPECT_STREQ(held->getFieldByName(internString("interpLast"), nullptr), "");
    deleteNamed("InterpHolder");
    deleteNamed("InterpHeld");
}

TEST(ScriptObjects, MethodsResolveThroughClassNamespaces) {
    // The functions extend the namespaces of the classes above. InterpDog::interpClassOf hides the
    // native method of the same name, which it can still reach through "Parent::", and
    // interpWithoutObject makes the same call with a first argument that is no animal.
    run(R"(
        function InterpAnimal::interpSpeak(%this) { return "..."; }
        function InterpAnimal::interpLegs(%this) { return 4; }
        function InterpDog::interpSpeak(%this) { return "woof" @ Parent::interpSpeak(%this); }
        function InterpDog::interpClassOf(%this) { return "dog:" @ Parent::interpClassOf(%this); }
        function InterpDog::interpWithoutObject() { return Parent::interpClassOf(1); }
        function InterpDog::interpRemoveSelf(%this) { %this.delete(); return "gone"; }
        function InterpAnimal::interpRemoveOther(%this, %other) { %other.delete(); }
        function InterpDog::interpOutlived(%this) {
            InterpGeneric.interpRemoveOther(%this);
            return isObject(%this) @ InterpGeneric.interpSpeak();
        }
        function interpCallOn(%object) {
            return %object.interpSpeak() @ "/" @ %object.interpClassOf();
        }
    )");
    // The animal InterpGeneric stays until the end, since interpOutlived calls its methods both to
    // delete the dog and after the dog is gone.
    run("new InterpDog(InterpRex); new InterpAnimal(InterpGeneric);");
    struct Case {
        const char* script;
        const char* value;
    };
    // A dog's interpSpeak adds the base version's text to its own, "woof" and "...", while
    // interpLegs is found only in the base. For interpClassOf the script version puts "dog:"
    // before the answer of the native method. Calling through "InterpDog::" passes the object as
    // the first argument instead of before the dot.
    const Case cases[] = {
        {"return InterpRex.interpSpeak();", "woof..."},
        {"return InterpRex.interpLegs();", "4"},
        {"return InterpGeneric.interpSpeak();", "..."},
        {"return InterpRex.interpClassOf();", "dog:InterpDog"},
        {"return interpCallOn(InterpGeneric);", ".../InterpAnimal"},
        {"return InterpDog::interpSpeak(InterpRex);", "woof..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.value);
    }
    {
        CapturedLog log;
        // A native method needs a real object of its class, so the call is refused with one
        // message and its value is the empty text.
        EXPECT_EQ(run("return InterpDog::interpWithoutObject();"), "");
        EXPECT_EQ(log.containing("InterpAnimal::interpClassOf needs an object of class "
                                 "InterpAnimal; not called.")
                      .size(),
                  1u);
    }
    // A method that deletes its own object: the caller's object comes back as none.
    EXPECT_EQ(run("return InterpRex.interpRemoveSelf();"), "gone");
    EXPECT_EQ(Sim::lookupObject("InterpRex"), nullptr);
    // The interpreter must not put back a pointer to the deleted object when the method returns.
    EXPECT_EQ(gEvalState.thisObject, nullptr);
    // A method whose object another call deletes runs on without it.
    run("new InterpDog(InterpRex);");
    // "0" is isObject's answer for the deleted dog and "..." comes from InterpGeneric, so the
    // method ran to its end and could still call others.
    EXPECT_EQ(run("return InterpRex.interpOutlived();"), "0...");
    EXPECT_EQ(Sim::lookupObject("InterpRex"), nullptr);
    EXPECT_EQ(gEvalState.thisObject, nullptr);
    deleteNamed("InterpGeneric");
    expectObjectStacksEmpty();
}
