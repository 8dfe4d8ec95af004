// ScriptObject and ScriptGroup: the class and superClass namespace chain, its refusals,
// the links undone on removal, the script callbacks and the debug text.
#include "console/scriptObject.h"

#include "console/namespace.h"
#include "console/simTestSupport.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by the whole test program and filled by recordCallback, a plain function that can hold no
// state of its own. A test that reads it must clear it before creating its object, because onAdd
// already runs during registration.
std::vector<std::string> gCallbacks;

// This and the next two ignore their arguments and return different texts, so the result of a call
// tells which namespace's entry was found.
const char* answerGamma(SimObject*, S32, const char**) {
    return "Gamma::f";
}
const char* answerAlpha(SimObject*, S32, const char**) {
    return "Alpha::g";
}
const char* answerDelta(SimObject*, S32, const char**) {
    return "Delta::f";
}
// Stores one call as text: argv[0] is the function name and argv[1] the first argument, which must
// be present. A missing second argument is written as empty text.
void recordCallback(SimObject*, S32 argc, const char** argv) {
    gCallbacks.push_back(std::string(argv[0]) + "(" + argv[1] + ", " + (argc > 2 ? argv[2] : "") +
                         ")");
}

// Nothing here takes the entry out again, and namespaces are found by name across the program.
// Each test therefore uses names of its own, or one test's links and methods would show up in
// another.
void defineMethod(const char* space, const char* method, StringCallback cb) {
    Con::namespaceByName(space)->addStringEntry(internString(method), cb, "", 2, 2);
}

// A script object with the given fields, registered; null when registration failed.
template <class T>
T* makeScripted(const char* name, const char* className, const char* superClassName) {
    // The order matters: both fields must hold their text before registration, since that is when
    // the namespace links are made from them.
    T* object = new T;
    object->setModStaticFields(true);
    object->setFieldByName(internString("class"), nullptr, className);
    object->setFieldByName(internString("superClass"), nullptr, superClassName);
    // An empty name is passed on as null, so "" in a test means an object without a name.
    return registered(object, name && name[0] ? name : nullptr);
}

// Gives a text even when there is no parent, so that a test can compare the end of a chain as it
// compares any other link.
const char* parentName(const char* space) {
    Namespace* parent = Con::namespaceByName(space)->parent();
    return parent ? parent->name() : "(none)";
}

} // namespace

// The links run SoAlpha, SoBeta, SoGamma, ScriptObject, SimObject. The object's own namespace is
// SoAlpha, so soF is found two links up and getId at the far end.
TEST(ScriptObject, ChainRunsFromNameThroughClassAndSuperClass) {
    defineMethod("SoGamma", "soF", answerGamma);
    defineMethod("SoAlpha", "soG", answerAlpha);
    ScriptObject* object = makeScripted<ScriptObject>("SoAlpha", "SoBeta", "SoGamma");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getNamespace(), Con::namespaceByName("SoAlpha"));
    EXPECT_STREQ(parentName("SoAlpha"), "SoBeta");
    EXPECT_STREQ(parentName("SoBeta"), "SoGamma");
    EXPECT_STREQ(parentName("SoGamma"), "ScriptObject");
    EXPECT_STREQ(parentName("ScriptObject"), "SimObject");
    EXPECT_EQ(callMethod(object, "soF"), "Gamma::f");
    EXPECT_EQ(callMethod(object, "soG"), "Alpha::g");
    EXPECT_EQ(callMethod(object, "getId"), idText(object)); // SimObject's methods too
    object->deleteSelf();
}

// The first object stays alive throughout, since its link from SoConflictBeta to SoConflictGamma
// is what the second one collides with. A refused link does not fail the registration.
TEST(ScriptObject, ConflictingLinkIsRefusedAndSkipped) {
    defineMethod("SoConflictGamma", "soF", answerGamma);
    defineMethod("SoConflictDelta", "soF", answerDelta);
    ScriptObject* first = makeScripted<ScriptObject>("", "SoConflictBeta", "SoConflictGamma");
    CapturedLog log;
    ScriptObject* second = makeScripted<ScriptObject>("", "SoConflictBeta", "SoConflictDelta");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(log.containing("Error: cannot change namespace parent linkage for "
                             "SoConflictBeta from SoConflictGamma to SoConflictDelta.")
                  .size(),
              1u);
    // The refused class level is skipped: the chain ends at the super class that linked.
    EXPECT_EQ(second->getNamespace(), Con::namespaceByName("SoConflictDelta"));
    // Both super classes define soF, so the two answers prove that each object still resolves
    // through its own chain.
    EXPECT_EQ(callMethod(second, "soF"), "Delta::f");
    EXPECT_EQ(callMethod(first, "soF"), "Gamma::f");
    second->deleteSelf();
    first->deleteSelf();
}

// Both objects ask for the same links. The first removal must leave them standing, and only the
// second may take them down.
TEST(ScriptObject, RemovalUndoesTheLinksOnceNoObjectUsesThem) {
    ScriptObject* first = makeScripted<ScriptObject>("", "SoReuseBeta", "SoReuseGamma");
    ScriptObject* second = makeScripted<ScriptObject>("", "SoReuseBeta", "SoReuseGamma");
    first->deleteSelf();
    EXPECT_STREQ(parentName("SoReuseBeta"), "SoReuseGamma"); // still used by the second
    second->deleteSelf();
    EXPECT_STREQ(parentName("SoReuseBeta"), "(none)");
    EXPECT_STREQ(parentName("SoReuseGamma"), "(none)");
    // Capturing starts just before the relink: a link left over from SoReuseBeta to SoReuseGamma
    // would be reported here as a refused change of parent.
    CapturedLog log;
    ScriptObject* relinked = makeScripted<ScriptObject>("", "SoReuseBeta", "SoReuseDelta");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_STREQ(parentName("SoReuseBeta"), "SoReuseDelta");
    relinked->deleteSelf();
}

// ScriptObject already has SimObject as its parent, so linking SimObject below ScriptObject would
// close a circle and a method lookup would find no end. The object still registers, with
// ScriptObject as its namespace.
TEST(ScriptObject, LinkThatWouldLoopIsRefused) {
    CapturedLog log;
    ScriptObject* object = makeScripted<ScriptObject>("", "", "SimObject");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(log.containing("would make a loop").size(), 1u);
    EXPECT_EQ(object->getNamespace(), Con::namespaceByName("ScriptObject"));
    EXPECT_STREQ(parentName("SimObject"), "(none)");
    EXPECT_EQ(callMethod(object, "getId"), idText(object));
    object->deleteSelf();
}

TEST(ScriptObject, PlainObjectGetsTheClassNamespaceAndFieldsAreReadOnce) {
    ScriptObject* object = makeScripted<ScriptObject>("", "", "");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getNamespace(), Con::namespaceByName("ScriptObject"));
    // Setting the class after registration does not re-link.
    object->setFieldByName(internString("class"), nullptr, "SoLateClass");
    EXPECT_EQ(object->getNamespace(), Con::namespaceByName("ScriptObject"));
    EXPECT_EQ(std::string(object->getFieldByName(internString("class"), nullptr)), "SoLateClass");
    // No declared "internalName": the text goes to a dynamic field.
    object->setFieldByName(internString("internalName"), nullptr, "inner");
    // The dynamic field only shares the name; the object's real internal name stays unset.
    EXPECT_EQ(object->getInternalNameText(), nullptr);
    EXPECT_EQ(std::string(object->getFieldByName(internString("internalName"), nullptr)), "inner");
    // The debug text reads the class field as it is now, so SoLateClass appears although the
    // namespace never changed. Empty parts leave their dashes in place.
    EXPECT_EQ(std::string(object->debugString()), idText(object) + "-ScriptObject--SoLateClass-");
    object->deleteSelf();
}

TEST(ScriptObject, CallbacksReceiveTheIdTwice) {
    Con::namespaceByName("SoCallbacks")
        ->addVoidEntry(internString("onAdd"), recordCallback, "", 0, 0);
    Con::namespaceByName("SoCallbacks")
        ->addVoidEntry(internString("onRemove"), recordCallback, "", 0, 0);
    gCallbacks.clear();
    ScriptObject* object = makeScripted<ScriptObject>("", "SoCallbacks", "");
    ASSERT_NE(object, nullptr);
    // Read before the removal, because the object may not be touched after deleteSelf.
    std::string id = idText(object);
    object->deleteSelf();
    // Comparing the whole list also checks the order and that each callback ran once.
    EXPECT_EQ(gCallbacks, (std::vector<std::string>{"onAdd(" + id + ", " + id + ")",
                                                    "onRemove(" + id + ", " + id + ")"}));
}

TEST(ScriptGroup, ChainEndsInTheGroupClasses) {
    defineMethod("SgClass", "sgF", answerGamma);
    ScriptGroup* group = makeScripted<ScriptGroup>("SgNamed", "SgClass", "");
    ASSERT_NE(group, nullptr);
    EXPECT_STREQ(parentName("SgNamed"), "SgClass");
    EXPECT_STREQ(parentName("SgClass"), "ScriptGroup");
    EXPECT_STREQ(parentName("ScriptGroup"), "SimGroup");
    EXPECT_EQ(callMethod(group, "sgF"), "Gamma::f");
    ScriptObject* member = makeScripted<ScriptObject>("", "", "");
    // From here the group owns the member, so deleting the group is enough.
    group->addObject(member);
    EXPECT_EQ(callMethod(group, "getCount"), "1");
    group->deleteSelf();
    EXPECT_STREQ(parentName("SgClass"), "(none)");
}
