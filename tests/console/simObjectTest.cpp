// Objects: registration, ids and names, delete notifications, fields by name and the
// script functions over objects.
#include "console/simObject.h"

#include "console/consoleFunctions.h"
#include "console/sim.h"
#include "console/simDatablock.h"
#include "console/simFieldDictionary.h"
#include "console/simGroup.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the life of a SimObject from registration to deletion, its names and fields, and the
// script functions that work on it. Two sets that override onDeleteNotify() write to
// gNotifications, which shows the order in which watchers hear of a deletion, and the script
// callback for a lost name writes to gStompCalls. Tests clear these lists just before the step
// they observe. Objects are registered in dictionaries shared by the whole program, so tests
// delete what they create.
std::vector<std::string> gStompCalls;
std::vector<std::string> gNotifications;

// A set that records which member it is told about, under its own name.
class TestWatchSet : public SimSet {
public:
    DECLARE_CONOBJECT(TestWatchSet, SimSet);
    // Both the set and the object need a name here: getObjectName() returns null for a nameless
    // object, and a std::string cannot be built from null.
    void onDeleteNotify(SimObject* object) override {
        gNotifications.push_back(std::string(getObjectName()) + ":" + object->getObjectName());
        // The record is made first; the base class then takes the object out of the set.
        Parent::onDeleteNotify(object);
    }
};
IMPLEMENT_CONOBJECT(TestWatchSet);

// A set that, told of a deleted member, deletes its victim.
class TestKillerSet : public SimSet {
public:
    DECLARE_CONOBJECT(TestKillerSet, SimSet);
    void onDeleteNotify(SimObject* object) override {
        gNotifications.push_back(std::string(getObjectName()) + ":" + object->getObjectName());
        // The weak pointer turns null once the victim is deleted, so a further notification does
        // not delete it twice.
        if (SimObject* doomed = victim) {
            doomed->deleteSelf();
        }
        Parent::onDeleteNotify(object);
    }
    SimObjectPtr<SimObject> victim;
};
IMPLEMENT_CONOBJECT(TestKillerSet);

} // namespace

ConsoleFunction(onObjectNameStomped, void, 4, 4, "") {
    // argv[0] is the function's name; then come the contested name, the id of its earlier holder
    // and the id of the object taking it.
    gStompCalls.push_back(std::string(argv[1]) + " " + argv[2] + " " + argv[3]);
}

TEST(SimObject, RegistrationAssignsAnIdAndEntersTheDictionaries) {
    SimObject* object = new SimObject;
    EXPECT_EQ(object->getId(), 0u);
    // Before registration an object has id 0 and takes dynamic fields but not declared ones.
    // Registering adds the Added flag and leaves the rest alone.
    EXPECT_EQ(object->getFlags(), U32(SimObject::ModDynamicFields));
    ASSERT_TRUE(registered(object, "RegisteredThing"));
    EXPECT_GE(object->getId(), SimObject::FirstObjectId);
    EXPECT_EQ(object->getFlags(), U32(SimObject::ModDynamicFields | SimObject::Added));
    EXPECT_EQ(Sim::lookupObjectById(object->getId()), object);
    EXPECT_EQ(Sim::lookupObject("registeredTHING"), object);
    EXPECT_EQ(object->getNamespace(), SimObject::getStaticClassRep()->nameSpace());

    SimObjectId oldId = object->getId();
    // Changing the id of a registered object must also move its entry in the id dictionary, so the
    // old id finds nothing from here on.
    object->setId(oldId + 100000);
    EXPECT_EQ(Sim::lookupObjectById(oldId), nullptr);
    EXPECT_EQ(Sim::lookupObjectById(oldId + 100000), object);

    object->deleteSelf();
    EXPECT_EQ(Sim::lookupObjectById(oldId + 100000), nullptr);
    EXPECT_EQ(Sim::lookupObject("RegisteredThing"), nullptr);
}

TEST(SimObject, TheIdCounterSkipsIdsInUse) {
    SimObjectId next = Sim::peekNextObjectId();
    SimObject* squatter = new SimObject;
    // Takes the very id the counter would hand out next. Registration keeps an id set beforehand,
    // so the following object has to be given a different one.
    squatter->setId(next);
    ASSERT_TRUE(registered(squatter));
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    EXPECT_NE(object->getId(), next);
    EXPECT_EQ(Sim::lookupObjectById(next), squatter);
    object->deleteSelf();
    squatter->deleteSelf();
}

TEST(SimObject, NamingLogsRepeatsAndLeadingDigits) {
    SimObject* object = registered(new SimObject, "NamedOnce");
    ASSERT_TRUE(object);
    {
        CapturedLog log;
        // Differs from the current name only in case, which counts as the same name: the call is
        // logged and the old spelling stays.
        object->setObjectName("namedonce");
        EXPECT_EQ(log.containing("naming an object the same thing twice: ").size(), 1u);
        EXPECT_STREQ(object->getObjectName(), "NamedOnce");
    }
    {
        CapturedLog log;
        // A leading digit is only logged; the name is still taken and the old one is released.
        object->setObjectName("7up");
        EXPECT_EQ(log.containing("naming an object with a leading digit: \"7up\"").size(), 1u);
        EXPECT_STREQ(object->getObjectName(), "7up");
        EXPECT_EQ(Sim::lookupObject("NamedOnce"), nullptr);
    }
    // An empty name removes the name, which then reads as null and not as an empty string.
    object->setObjectName("");
    EXPECT_EQ(object->getObjectName(), nullptr);
    object->deleteSelf();
}

TEST(SimObject, OnlyADatablockNameStompIsReported) {
    // A datablock needs its datablock id before it is registered, unlike the plain object below.
    SimDataBlock* block = new SimDataBlock;
    ASSERT_TRUE(block->assignDataBlockId());
    ASSERT_TRUE(registered(block, "StompedBlock"));
    SimObject* plain = registered(new SimObject, "StompedPlain");
    ASSERT_TRUE(plain);

    struct Case {
        const char* name;
        SimObject* previous;
        bool reported;
    };
    // Both names are taken over in the same way; only the loss of the datablock's name is logged
    // and passed to the script callback.
    const Case cases[] = {{"StompedPlain", plain, false}, {"StompedBlock", block, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gStompCalls.clear();
        CapturedLog log;
        SimObject* stomper = registered(new SimObject, c.name);
        ASSERT_TRUE(stomper);
        // The newest holder of a name is the one found, whether or not the takeover was reported.
        EXPECT_EQ(Sim::lookupObject(c.name), stomper);
        EXPECT_EQ(log.containing("object name already existed").size(), c.reported ? 1u : 0u);
        std::vector<std::string> expected;
        if (c.reported) {
            // The next object id at naming time is the one the stomper then took.
            expected.push_back(std::string(c.name) + " " + idText(c.previous) + " " +
                               idText(stomper));
        }
        EXPECT_EQ(gStompCalls, expected);
        stomper->deleteSelf();
        // The earlier holder lost the name to the stomper and does not get it back.
        EXPECT_EQ(Sim::lookupObject(c.name), nullptr);
    }
    plain->deleteSelf();
    block->deleteSelf();
}

TEST(SimObject, DeletingTheEarlierHolderOfANameKeepsTheLaterOneFound) {
    SimObject* earlier = registered(new SimObject, "SharedName");
    SimObject* later = registered(new SimObject, "SharedName");
    ASSERT_TRUE(earlier && later);
    // The earlier object still carries the name but no longer owns the dictionary entry, so its
    // deletion must leave the later object's entry in place.
    earlier->deleteSelf();
    EXPECT_EQ(Sim::lookupObject("SharedName"), later);
    later->deleteSelf();
}

TEST(SimObject, DeletionTellsWatchersNewestFirstAndClearsWeakPointers) {
    SimObject* target = registered(new SimObject, "Watched");
    TestWatchSet* first = registered(new TestWatchSet, "First");
    TestWatchSet* second = registered(new TestWatchSet, "Second");
    ASSERT_TRUE(target && first && second);
    // The order of these two calls sets the order of the watches: Second is added last and so is
    // told first.
    first->addObject(target);
    second->addObject(target);
    // A weak pointer watches the same target as the sets do, and it must be cleared by the same
    // deletion without adding a notification of its own.
    SimObjectPtr<SimObject> weak(target);
    gNotifications.clear();
    target->deleteSelf();
    EXPECT_EQ(gNotifications, (std::vector<std::string>{"Second:Watched", "First:Watched"}));
    EXPECT_TRUE(first->empty());
    EXPECT_TRUE(second->empty());
    EXPECT_TRUE(weak.isNull());
    first->deleteSelf();
    second->deleteSelf();
}

TEST(SimObject, AWatcherDeletedByAnEarlierWatcherIsNotTold) {
    SimObject* target = registered(new SimObject, "Doomed");
    TestWatchSet* victim = registered(new TestWatchSet, "Victim");
    TestKillerSet* killer = registered(new TestKillerSet, "Killer");
    ASSERT_TRUE(target && victim && killer);
    victim->addObject(target);
    killer->addObject(target); // the newest watch, told first
    // Set before the target is deleted, so that the killer removes the other watcher while the
    // target's watchers are still being told.
    killer->victim = victim;
    gNotifications.clear();
    target->deleteSelf();
    // Victim is gone before its turn, so going through the watchers has to cope with one vanishing
    // on the way. Only the killer leaves a record.
    EXPECT_EQ(gNotifications, (std::vector<std::string>{"Killer:Doomed"}));
    // The killer's weak pointer was cleared when the victim was deleted, so the victim is not
    // deleted a second time here.
    EXPECT_TRUE(killer->victim.isNull());
    killer->deleteSelf();
}

TEST(SimObject, DynamicFieldsByNameAndIndex) {
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    StringTableEntry pos = internString("pos");
    StringTableEntry pos2 = internString("pos2");
    // An index is appended to the field name: "pos" with "2" is the field "pos2", and either form
    // reads it.
    object->setFieldByName(pos, "2", "1 2 3");
    EXPECT_STREQ(object->getFieldByName(pos2, nullptr), "1 2 3");
    EXPECT_STREQ(object->getFieldByName(pos, "2"), "1 2 3");
    EXPECT_TRUE(object->isField(pos2, nullptr));
    // Overwriting a field that exists leaves this count alone, while removing one raises it by
    // one.
    U32 changes = object->getFieldDictionary()->changeCount();
    object->setFieldByName(pos2, nullptr, "4");
    EXPECT_EQ(object->getFieldDictionary()->changeCount(), changes);
    // Storing an empty value removes the field, so afterwards it reads as an empty string and
    // isField() is false.
    object->setFieldByName(pos2, nullptr, "");
    EXPECT_STREQ(object->getFieldByName(pos2, nullptr), "");
    EXPECT_FALSE(object->isField(pos2, nullptr));
    EXPECT_EQ(object->getFieldDictionary()->changeCount(), changes + 1);

    object->setModDynamicFields(false);
    // With dynamic fields switched off the write is dropped without an error, and the field reads
    // as empty.
    object->setFieldByName(pos, nullptr, "x");
    EXPECT_STREQ(object->getFieldByName(pos, nullptr), "");
    object->deleteSelf();
}

// A stored value is written over a longer or equal one, and a value read from the field
// itself (whole or its tail) is stored intact.
TEST(SimObject, DynamicFieldValuesReplaceEachOther) {
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    StringTableEntry story = internString("story");
    // The sequence goes from long to shorter, equal, longer, much shorter and longer again, so
    // both reuse of the stored text and its replacement by a larger one occur.
    for (const char* value : {"a long first value", "short", "short",
                              "a longer value than any before", "x", "abcdef"}) {
        object->setFieldByName(story, nullptr, value);
        EXPECT_STREQ(object->getFieldByName(story, nullptr), value);
    }
    // The value passed in points into the very text that is being replaced, so it must not be lost
    // before it has been copied.
    object->setFieldByName(story, nullptr, object->getFieldByName(story, nullptr));
    EXPECT_STREQ(object->getFieldByName(story, nullptr), "abcdef");
    // Skips two characters of "abcdef", so source and destination overlap and "cdef" has to
    // survive the move.
    object->setFieldByName(story, nullptr, object->getFieldByName(story, nullptr) + 2);
    EXPECT_STREQ(object->getFieldByName(story, nullptr), "cdef");
    object->deleteSelf();
}

// A field read once is read again after every change of what the name reaches: the
// object's field switches, a removal from the dictionary, and another object in its place.
TEST(SimObject, FieldsReadAgainFollowChanges) {
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    StringTableEntry note = internString("note");
    StringTableEntry inner = internString("internalName");
    object->setFieldByName(note, nullptr, "1");
    // Declared fields are switched off on this object, so the name of a declared field is stored
    // as a dynamic one.
    object->setFieldByName(inner, nullptr, "asDynamic");
    EXPECT_STREQ(object->getFieldByName(note, nullptr), "1");
    EXPECT_STREQ(object->getFieldByName(inner, nullptr), "asDynamic");

    // Switching dynamic fields off hides the values but does not discard them; "1" is back once
    // they are on again.
    object->setModDynamicFields(false);
    EXPECT_STREQ(object->getFieldByName(note, nullptr), "");
    object->setModDynamicFields(true);
    EXPECT_STREQ(object->getFieldByName(note, nullptr), "1");
    // The declared field now takes the name; the dynamic one stays below it.
    object->setModStaticFields(true);
    // Empty because the declared field has not been given a value yet. The dynamic "asDynamic" is
    // hidden, not copied into it.
    EXPECT_STREQ(object->getFieldByName(inner, nullptr), "");
    object->setFieldByName(inner, nullptr, "Declared");
    EXPECT_STREQ(object->getInternalNameText(), "Declared");
    object->setModStaticFields(false);
    // Writing the declared field left the dynamic value of the same name untouched, so it shows
    // again.
    EXPECT_STREQ(object->getFieldByName(inner, nullptr), "asDynamic");

    // Goes to the dictionary directly and not through setFieldByName(), so a later read by name
    // must notice a change the object itself was not told of.
    object->getFieldDictionary()->setValue(note, "");
    EXPECT_STREQ(object->getFieldByName(note, nullptr), "");
    object->getFieldDictionary()->setValue(note, "2");
    EXPECT_STREQ(object->getFieldByName(note, nullptr), "2");
    object->deleteSelf();

    // New objects, often at a freed one's address, have none of its fields.
    for (U32 i = 0; i < 20; ++i) {
        SimObject* fresh = registered(new SimObject);
        ASSERT_TRUE(fresh);
        EXPECT_STREQ(fresh->getFieldByName(note, nullptr), "");
        fresh->setFieldByName(note, nullptr, "mine");
        EXPECT_STREQ(fresh->getFieldByName(note, nullptr), "mine");
        fresh->deleteSelf();
    }
}

TEST(SimObject, DeclaredFieldsNeedModStaticFields) {
    SimObject* object = registered(new SimObject);
    ASSERT_TRUE(object);
    StringTableEntry field = internString("internalName");
    object->setFieldByName(field, nullptr, "asDynamic");
    // The write went to a dynamic field, so the internal name itself is still unset.
    EXPECT_EQ(object->getInternalNameText(), nullptr);
    object->setModStaticFields(true);
    object->setFieldByName(field, nullptr, "InnerByField");
    EXPECT_STREQ(object->getInternalNameText(), "InnerByField");
    EXPECT_STREQ(object->getFieldByName(field, nullptr), "InnerByField");
    // Index 1 on this field reaches neither the declared value nor the dynamic one stored under
    // the plain name.
    EXPECT_STREQ(object->getFieldByName(field, "1"), "");
    object->deleteSelf();
}

TEST(SimObjectFunctions, NameToIdIsObjectAndClassHasMethod) {
    SimObject* object = registered(new SimObject, "ScriptVisible");
    ASSERT_TRUE(object);
    std::string id = idText(object);
    struct Case {
        const char* function;
        std::vector<const char*> args;
        std::string result;
    };
    // A failed nameToID gives -1 and not 0. classHasMethod follows parent classes, so SimGroup has
    // getId, but not derived ones, so SimObject lacks the getCount of SimSet. An unknown class
    // gives 0.
    const Case cases[] = {
        {"nameToID", {"scriptvisible"}, id},
        {"nameToID", {"GuiGroup"}, "4108"},
        {"nameToID", {"NoSuchObject"}, "-1"},
        {"isObject", {"0"}, "0"},
        {"isObject", {""}, "0"},
        {"isObject", {"RootGroup"}, "1"},
        {"isObject", {"/GuiGroup"}, "1"},
        {"isObject", {id.c_str()}, "1"},
        {"classHasMethod", {"SimSet", "getCount"}, "1"},
        {"classHasMethod", {"SimGroup", "getId"}, "1"},
        {"classHasMethod", {"SimObject", "getCount"}, "0"},
        {"classHasMethod", {"NoSuchClassAnywhere", "getId"}, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + (c.args.empty() ? "" : c.args[0]));
        EXPECT_EQ(callFunction(c.function, c.args), c.result);
    }
    object->deleteSelf();
}

TEST(SimObjectMethods, ReadAndChangeTheObject) {
    SimGroup* group = registered(new SimGroup, "MethodGroup");
    SimObject* object = registered(new SimObject, "MethodObject");
    ASSERT_TRUE(group && object);
    // An object that has been registered but not added to any group reports -1.
    EXPECT_EQ(callMethod(object, "getGroup"), "-1");
    group->addObject(object);
    struct Case {
        const char* method;
        std::vector<const char*> args;
        std::string result;
    };
    // The cases run in order on one object and depend on it: setInternalName comes before
    // getInternalName, and setName before getDebugString, which shows the new name. The setters
    // return an empty string.
    const Case cases[] = {
        {"getName", {}, "MethodObject"},
        {"getClassName", {}, "SimObject"},
        {"getGroup", {}, idText(group)},
        {"getSpace", {}, "-1"},
        {"isMemberOfClass", {"simobject"}, "1"},
        {"isMemberOfClass", {"SimSet"}, "0"},
        {"isClassSimSet", {}, "0"},
        {"hasMethod", {"getId"}, "1"},
        {"hasMethod", {"noSuchMethodAnywhere"}, "0"},
        {"setInternalName", {"InnerByMethod"}, ""},
        {"getInternalName", {}, "InnerByMethod"},
        {"setName", {"Renamed"}, ""},
        {"getDebugString", {}, idText(object) + "-SimObject-Renamed"},
        {"getNamespaceList", {}, "SimObject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(callMethod(object, c.method, c.args), c.result);
    }
    // SimGroup derives from SimSet, so the test for a set is true for it as well.
    EXPECT_EQ(callMethod(group, "isClassSimSet"), "1");
    EXPECT_EQ(callMethod(group, "getNamespaceList"), "SimGroup -> SimSet -> SimObject");
    // The group finds its member under the name given by the setName case above, and regardless of
    // case.
    EXPECT_EQ(group->findChildByPath("renamed"), object);
    group->deleteSelf();
}
