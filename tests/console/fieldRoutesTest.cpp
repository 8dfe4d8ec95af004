// Fields of objects that locals name by their ids, read and written by script: a field found
// once is then read and written through its entry, and every such read and write must give
// what the field's name gives: texts that are not an integer's digits, numbers written as
// texts, fields emptied, objects deleted, locals naming no object or an object by its name,
// declared fields with their validators, datablocks, indices, fields changed by natives
// between reads and dynamic fields turned off.
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/scriptEvalState.h"
#include "console/simDatablock.h"
#include "console/simFieldDictionary.h"
#include "console/simTestSupport.h"
#include "console/stringStack.h"
#include "console/validators.h"
#include "core/stringTable.h"
#include "platform/platformString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

IRangeValidatorScaled gRouteTicksValidator(1, 0, 100);

} // namespace

class FieldRouteThing : public SimObject {
public:
    DECLARE_CONOBJECT(FieldRouteThing, SimObject);
    static void registerFields() {
        Parent::registerFields();
        declareValidatedField("routeTicks", TypeS32, Offset(mTicks, FieldRouteThing),
                              &gRouteTicksValidator);
        declareScalarField("routeCount", TypeS32, Offset(mCount, FieldRouteThing));
    }

    S32 mTicks = 0;
    S32 mCount = 0;
};

IMPLEMENT_CONOBJECT(FieldRouteThing);

class FieldRouteData : public SimDataBlock {
public:
    DECLARE_CONOBJECT(FieldRouteData, SimDataBlock);
    static void registerFields() {
        Parent::registerFields();
        declareScalarField("routeSpeed", TypeF32, Offset(mSpeed, FieldRouteData));
    }

    F32 mSpeed = 0.0f;
};

IMPLEMENT_CO_DATABLOCK(FieldRouteData);

// fieldRouteSetEntry(object, field, value): the value set straight in the object's
// dynamic-field dictionary, as the editor's inspector sets it.
ConsoleFunction(fieldRouteSetEntry, void, 4, 4, "") {
    SimObject* object = Sim::lookupObject(argv[1]);
    if (object && object->getFieldDictionary()) {
        object->getFieldDictionary()->setValue(internString(argv[2], false), argv[3]);
    }
}

// fieldRouteReach(object, dynamic): turns the object's dynamic fields on or off.
ConsoleFunction(fieldRouteReach, void, 3, 3, "") {
    if (SimObject* object = Sim::lookupObject(argv[1])) {
        object->setModDynamicFields(stringToBool(argv[2]));
    }
}

namespace {

struct FieldRouteCase {
    const char* body;
    const char* value;
};

// Each body runs as a function three times: its first reads find the fields by name, and
// later ones (within the run and in the next) through the entries found. The second form
// has the function's frame asked by name first, so that its locals are found by name.
void expectRoutesGive(const char* prefix, const FieldRouteCase* cases, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        const FieldRouteCase& c = cases[i];
        SCOPED_TRACE(c.body);
        std::string name = prefix + std::to_string(i);
        run("function " + name + "() { " + c.body + " }");
        run("function " + name + "Named() { isDefined(\"%fieldRouteNone\"); " + c.body + " }");
        for (U32 turn = 0; turn < 3; ++turn) {
            EXPECT_EQ(callFunction(name.c_str()), c.value);
            EXPECT_EQ(callFunction((name + "Named").c_str()), c.value);
        }
    }
    EXPECT_EQ(gStringStack.startCount(), 0u);
    EXPECT_EQ(gStringStack.frameCount(), 0u);
    EXPECT_EQ(gEvalState.frameCount(), 0u);
}

} // namespace

TEST(FieldRoutes, ReadsAndStoresGiveWhatTheFieldsNamesGive) {
    const FieldRouteCase cases[] = {
        // a text, a number written with leading zeros, a negative and a too large integer's
        // text: read as texts, numbers and integers
        {"%o = new ScriptObject(); %o.t = \"2.5x\"; %o.z = \"007\"; %o.m = \"-5\"; %o.b = "
         "\"2147483648\"; for (%i = 0; %i < 2; %i++) %r = %r @ %o.t @ \",\" @ (%o.t + 1) @ \",\" "
         "@ (%o.t | 0) @ \",\" @ %o.z @ \",\" @ (%o.z + 1) @ \",\" @ %o.m @ \",\" @ (%o.m - 1) @ "
         "\",\" @ %o.b @ \",\" @ (%o.b + 0) @ \";\"; %o.delete(); return %r;",
         "2.5x,3.5,2,007,8,-5,-6,2147483648,2.14748e+09;"
         "2.5x,3.5,2,007,8,-5,-6,2147483648,2.14748e+09;"},
        // numbers, texts, the empty text, a long text and a fraction stored over a field
        // read in between
        {"%o = new ScriptObject(); for (%i = 0; %i < 3; %i++) { %o.n = %o.n + 1; %r = %r @ "
         "%o.n; %o.n = \"x\" @ %o.n; %r = %r @ %o.n @ (%o.n + 0); %o.n = \"\"; %r = %r @ \"[\" @ "
         "%o.n @ %o.hasFieldValue(n) @ \"]\"; %o.n = \"a text longer than any number's digits "
         "\" @ %i; %r = %r @ %o.n; %o.n = %i / 4; %r = %r @ %o.n @ (%o.n * 2) @ \";\"; %o.n = "
         "%i; } %o.delete(); return %r;",
         "1x10[0]a text longer than any number's digits 000;"
         "1x10[0]a text longer than any number's digits 10.250.5;"
         "2x20[0]a text longer than any number's digits 20.51;"},
        // counters stored from their own reads, then read by name
        {"%o = new ScriptObject(); %o.h = 0; for (%i = 0; %i < 5; %i++) { %o.h = %o.h + 1; "
         "%o.k = %o.h * 2 - 0.5; %o.c = (%o.c + 3) % 7; } %r = %o.h SPC %o.k SPC %o.c SPC "
         "%o.getFieldValue(h) SPC %o.getFieldValue(k) SPC %o.getFieldValue(c) SPC "
         "%o.hasFieldValue(h); %o.delete(); return %r;",
         "5 9.5 1 5 9.5 1 1"},
        // arithmetic results stored in the field read, in another field of the object and
        // in one of another object: integers, fractions, negative zero, numbers past a
        // million
        {"%o = new ScriptObject(); %p = new ScriptObject(); %o.n = 1; %o.z = 0; %o.big = 999; "
         "%o.f = 0.5; %x = 2; for (%i = 0; %i < 3; %i++) { %o.n = %o.n + 1; %o.m = %o.n + 0.5; "
         "%p.n = %o.n * 2; %o.s = %o.s + %o.n; %o.s = %o.n + %o.s; %o.z = %o.z * -1; %o.big = "
         "%o.big * 1000; %o.q = %i - %o.n; %o.f = %o.f * %x; %o.g = 1 - %o.g; %o.t = %o.t - "
         "0.25; %r = %r @ %o.n SPC %o.m SPC %p.n SPC %o.s SPC %o.z SPC %o.big SPC %o.q SPC %o.f "
         "SPC %o.g SPC %o.t @ \";\"; } %r = %r @ %o.getFieldValue(s) @ (%o.s $= \"10\"); "
         "%o.delete(); %p.delete(); return %r;",
         "2 2.5 4 4 -0 999000 -2 1 1 -0.25;3 3.5 6 10 0 9.99e+08 -2 2 0 -0.5;"
         "4 4.5 8 18 -0 9.99e+11 -2 4 1 -0.75;180"},
        // a deleted object; locals holding 0, the empty text and an id of no object; an
        // object named by a text
        {"%o = new ScriptObject(FieldRouteNamed); %o.n = 3; %id = %o; %n = \"FieldRouteNamed\"; "
         "for (%i = 0; %i < 2; %i++) { %r = %r @ %o.n @ %n.n @ (%n.n + 1); %n.n = %n.n + 1; } "
         "%o.delete(); for (%i = 0; %i < 2; %i++) { %r = %r @ \"|\" @ %id.n @ (%id.n + 1); "
         "%id.n = 5; %r = %r @ %id.n; } %z = 0; %e = \"\"; %big = 99999999; for (%i = 0; %i < "
         "2; %i++) { %z.n = 4; %e.n = 4; %big.n = 4; %r = %r @ \"|\" @ %z.n @ %e.n @ %big.n @ "
         "(%z.n + 1); } return %r;",
         "334445|1|1|1|1"},
        // indexed fields beside the plain field of the same name
        {"%o = new ScriptObject(); for (%i = 0; %i < 3; %i++) { %o.a[1] = %i + 4; %r = %r @ "
         "%o.a1 @ %o.a[1]; %o.a1 = %o.a1 + 10; %r = %r @ %o.a[1] @ %o.a @ \",\"; %o.a = "
         "%o.a[1] + 1; %r = %r @ %o.a @ \";\"; } %o.delete(); return %r;",
         "4414,15;551515,16;661616,17;"},
        // an object's id kept in a field: called on, compared, read as a text, its object
        // deleted
        {"%w = new ScriptObject() { n = 5; }; %b = new ScriptObject() { owner = %w; }; for (%i = "
         "0; %i < 2; %i++) { %r = %r @ %b.owner.n @ (%b.owner == %w) @ (%b.owner.getId() - %w) "
         "@ (%b.owner $= %w) @ \",\"; %b.owner = %b.owner; } %w.delete(); %r = %r @ %b.owner.n "
         "@ \"x\"; %b.delete(); return %r;",
         "5101,5101,x"},
        // fields copied from a parent object, then written
        {"%p = new ScriptObject(FieldRouteBase) { n = 2; t = \"007\"; }; for (%i = 0; %i < 2; "
         "%i++) { %c = new ScriptObject(FieldRouteCopy : FieldRouteBase) {}; %r = %r @ %c.n @ "
         "%c.t @ (%c.n + %c.t); %c.n = %c.n + 1; %r = %r @ %c.n @ %p.n @ \",\"; %c.delete(); } "
         "%p.delete(); return %r;",
         "2007932,2007932,"},
        // many objects in turn, as a server's tick works on them, one deleted midway
        {"%set = new SimSet(); for (%i = 0; %i < 4; %i++) %set.add(new ScriptObject() { p = %i; "
         "s = %i + 1; h = 0; }); for (%t = 0; %t < 3; %t++) for (%i = 0; %i < %set.getCount(); "
         "%i++) { %o = %set.getObject(%i); %o.p = (%o.p + %o.s) % 7; if (%o.p > 3) %o.h = %o.h "
         "+ 1; if (%t == 1 && %i == 2) %o.delete(); } while (%set.getCount()) { %o = "
         "%set.getObject(0); %r = %r @ %o.p @ %o.h @ \",\"; %o.delete(); } %set.delete(); "
         "return %r;",
         "30,01,41,"},
    };
    expectRoutesGive("fieldRouteCase", cases, sizeof(cases) / sizeof(cases[0]));
}

// Natives that change a field between the reads of a run: through the object's field
// methods, straight in its dictionary, or by turning its dynamic fields off and on.
TEST(FieldRoutes, FieldsChangedByNativesAreReadAnew) {
    const FieldRouteCase cases[] = {
        {"%o = new ScriptObject(); %o.n = 1; for (%i = 0; %i < 3; %i++) { %a = %o.n; "
         "%o.setFieldValue(n, %i * 10 + 5); %b = %o.n + 1; %o.setFieldValue(n, \"t\" @ %i); %c "
         "= %o.n; %o.setFieldValue(n, \"\"); %d = %o.n; %o.n = 7; %r = %r @ %a @ \",\" @ %b @ "
         "\",\" @ %c @ \",\" @ %d @ \";\"; } %o.delete(); return %r;",
         "1,6,t0,;7,16,t1,;7,26,t2,;"},
        {"%o = new ScriptObject(); %o.n = 1; for (%i = 0; %i < 3; %i++) { %o.n = (%o.n + 1) % "
         "10; fieldRouteSetEntry(%o, n, \"0\" @ %o.n); %r = %r @ %o.n @ (%o.n + 1) @ \",\"; "
         "fieldRouteSetEntry(%o, n, 40 + %i); %o.n = %o.n + 1; %r = %r @ %o.n @ \";\"; } "
         "%o.delete(); return %r;",
         "023,41;023,42;034,43;"},
        // a text read as numbers, then changed by every kind of writer
        {"%o = new ScriptObject(); %o.f = \"2.5\"; for (%i = 0; %i < 2; %i++) { %r = %r @ (%o.f "
         "* 2) @ (%o.f | 0) @ \",\"; %o.f = \"1.25\"; %r = %r @ (%o.f * 2) @ (%o.f | 0) @ \",\"; "
         "%o.setFieldValue(f, \"7.5\"); %r = %r @ (%o.f * 2) @ (%o.f | 0) @ \",\"; "
         "fieldRouteSetEntry(%o, f, \"-0.5\"); %r = %r @ (%o.f * 2) @ (%o.f | 0) @ \",\"; %o.f = "
         "\"\"; %r = %r @ (%o.f * 2) @ \",\"; %o.f = 3; %r = %r @ (%o.f * 2) @ \",\"; %o.f = (%o.f "
         "+ 1) % 10; %o.f = %o.f / 8; %r = %r @ (%o.f * 2) @ \";\"; %o.f = \"2.5\"; } %o.delete(); "
         "return %r;",
         "52,2.51,157,-10,0,6,1;52,2.51,157,-10,0,6,1;"},
        {"%o = new ScriptObject(); %o.n = 4; for (%i = 0; %i < 2; %i++) { %a = %o.n; "
         "fieldRouteReach(%o, 0); %o.n = (%o.n + 1) % 10; %b = %o.n @ (%o.n + 1); "
         "fieldRouteReach(%o, 1); %c = %o.n; %o.n = (%o.n + 1) % 10; %r = %r @ %a @ \",\" @ %b "
         "@ \",\" @ %c @ \";\"; } %o.delete(); return %r;",
         "4,1,4;5,1,5;"},
    };
    expectRoutesGive("fieldRouteNative", cases, sizeof(cases) / sizeof(cases[0]));
}

// Declared fields take their values through their types and validators whatever way the
// instructions go, beside dynamic fields of the same object; so do a datablock's.
TEST(FieldRoutes, DeclaredFieldsKeepTheirTypesAndValidators) {
    const FieldRouteCase cases[] = {
        {"%t = new FieldRouteThing(); for (%i = 0; %i < 3; %i++) { %t.routeTicks = "
         "%t.routeTicks + 60; %t.routeCount = \"7x\"; %t.extra = %t.extra + 1; %t.routeCount = "
         "(%t.routeCount + %t.extra) % 10; %r = %r @ %t.routeTicks @ \",\" @ %t.routeCount @ "
         "\",\" @ %t.extra @ \";\"; } %t.delete(); return %r;",
         "60,8,1;100,9,2;100,0,3;"},
        {"datablock FieldRouteData(FieldRouteDb) { routeSpeed = 2.5; }; %d = "
         "FieldRouteDb.getId(); %d.extra = 1; for (%i = 0; %i < 3; %i++) { %d.extra = "
         "(%d.extra + %d.routeSpeed) % 10; %d.routeSpeed = %d.routeSpeed + 1; %r = %r @ "
         "%d.extra @ \",\" @ %d.routeSpeed @ \";\"; } return %r;",
         "3,3.5;6,4.5;0,5.5;"},
    };
    expectRoutesGive("fieldRouteDeclared", cases, sizeof(cases) / sizeof(cases[0]));
    deleteNamed("FieldRouteDb");
}

// A field stored as a number through its entry gives its digits to every reader by name:
// the object's field methods and the dictionary's own entries.
TEST(FieldRoutes, NumbersStoredThroughEntriesReadByName) {
    run("function fieldRouteStore(%o) { for (%i = 0; %i < 3; %i++) { %o.n = (%o.n + 4) % 10; "
        "%o.m = %o.m + 1; } }");
    SimObject* object = registered(new SimObject, "FieldRouteStored");
    ASSERT_TRUE(object);
    std::string id = idText(object);
    for (U32 turn = 0; turn < 2; ++turn) {
        callFunction("fieldRouteStore", {id.c_str()});
        const char* n = turn == 0 ? "2" : "4";
        const char* m = turn == 0 ? "3" : "6";
        EXPECT_STREQ(object->getFieldByName(internString("n", false), nullptr), n);
        EXPECT_EQ(run("return FieldRouteStored.getFieldValue(m);"), m);
        EXPECT_EQ(run("return FieldRouteStored.hasFieldValue(n);"), "1");
        const SimFieldDictionary::Entry* entry =
            object->getFieldDictionary()->getEntry(internString("n", false));
        ASSERT_TRUE(entry);
        EXPECT_STREQ(entry->value, n);
    }
    object->deleteSelf();
}
