// The object pointer console types through declared fields of a registered object: found by
// name, id or path, null when nothing matches, read back as a name or an id.
#include "console/consoleTypes.h"

#include "console/consoleBaseType.h"
#include "console/sim.h"
#include "console/simGroup.h"
#include "console/simTestSupport.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

// Exercises two console types that both store a plain SimObject pointer, one per field of this
// holder. Text set on a field is looked up as an object, the pointer is stored, and reading the
// field turns it back into text; the types differ in what they return for an object without a
// name. The fixture builds a small object tree for the lookups, and its set() does the write and
// the read in one step. The holder's fields must not be left pointing at objects that are deleted
// before it.
class PointerFieldHolder : public SimObject {
public:
    DECLARE_CONOBJECT(PointerFieldHolder, SimObject);
    static void registerFields();

    SimObject* mTarget = nullptr;
    SimObject* mTargetName = nullptr;
};

IMPLEMENT_CONOBJECT(PointerFieldHolder);

void PointerFieldHolder::registerFields() {
    Parent::registerFields();
    // The offset tells the console where in the object the pointer lies, so the type and the
    // member must agree: both types here expect a SimObject pointer.
    declareScalarField("target", TypeSimObjectPtr, Offset(mTarget, PointerFieldHolder));
    declareScalarField("targetName", TypeSimObjectName, Offset(mTargetName, PointerFieldHolder));
}

namespace {

// A named object, an unnamed one and a named member of a group below the root group; the
// holder goes first, so its pointers never outlive their objects.
class ObjectPointerFields : public testing::Test {
protected:
    // Objects are registered before being grouped, and the ASSERT comes before the first
    // dereference, so a failed registration ends the set-up there.
    void SetUp() override {
        mNamed = registered(new SimObject, "PtrTypesNamed");
        mUnnamed = registered(new SimObject);
        mGroup = registered(new SimGroup, "PtrTypesGroup");
        mChild = registered(new SimObject, "PtrTypesChild");
        mHolder = registered(new PointerFieldHolder);
        ASSERT_TRUE(mNamed && mUnnamed && mGroup && mChild && mHolder);
        mHolder->setModStaticFields(true); // as a script "new" does
        // Attaching the group to the root is what lets the path "/PtrTypesGroup/PtrTypesChild"
        // resolve from the top.
        Sim::rootGroup()->addObject(mGroup);
        mGroup->addObject(mChild);
    }
    // mChild is not in the list because deleting a SimGroup deletes its members as well. The null
    // check matters because TearDown also runs when the ASSERT in SetUp has failed.
    void TearDown() override {
        for (SimObject* object : {static_cast<SimObject*>(mHolder), mNamed, mUnnamed,
                                  static_cast<SimObject*>(mGroup)}) {
            if (object) {
                object->deleteSelf();
            }
        }
    }

    // Goes through the named field, as script would, and returns the text read back, so one
    // comparison covers both directions. Field names are interned because the lookup takes string
    // table entries.
    std::string set(const char* field, const std::string& text) {
        mHolder->setFieldByName(internString(field), nullptr, text.c_str());
        return mHolder->getFieldByName(internString(field), nullptr);
    }

    SimObject* mNamed = nullptr;
    SimObject* mUnnamed = nullptr;
    SimGroup* mGroup = nullptr;
    SimObject* mChild = nullptr;
    PointerFieldHolder* mHolder = nullptr;
};

} // namespace

TEST(ObjectPointerTypes, AreNamedAndArePlainObjectPointers) {
    for (S32 id : {TypeSimObjectPtr, TypeSimObjectName}) {
        ConsoleBaseType* type = ConsoleBaseType::byTypeId(id);
        ASSERT_NE(type, nullptr);
        SCOPED_TRACE(type->typeName());
        EXPECT_STREQ(type->getTypeClassName(), "SimObjectPtr");
        EXPECT_EQ(type->valueSize(), S32(sizeof(SimObject*)));
        EXPECT_FALSE(type->isDatablockType());
    }
    EXPECT_STREQ(ConsoleBaseType::byTypeId(TypeSimObjectPtr)->typeName(), "TypeSimObjectPtr");
    EXPECT_STREQ(ConsoleBaseType::byTypeId(TypeSimObjectName)->typeName(), "TypeSimObjectName");
}

TEST_F(ObjectPointerFields, FindObjectsByNameIdOrPathAndReadBackNameOrId) {
    struct Case {
        std::string text;
        SimObject* object;
        std::string ptrText;
        std::string nameText;
    };
    const std::string unnamedId = idText(mUnnamed);
    // Each text is tried on both fields. Names match in any case but read back as registered:
    // "ptrtypesNAMED" gives "PtrTypesNamed". The unnamed object reads back as its id through
    // "target" and as empty text through "targetName". A path may start with a slash, a group name
    // or a group id.
    const Case cases[] = {
        {"PtrTypesNamed", mNamed, "PtrTypesNamed", "PtrTypesNamed"},
        {"ptrtypesNAMED", mNamed, "PtrTypesNamed", "PtrTypesNamed"},
        {idText(mNamed), mNamed, "PtrTypesNamed", "PtrTypesNamed"},
        {unnamedId, mUnnamed, unnamedId, ""},
        {"/PtrTypesGroup/PtrTypesChild", mChild, "PtrTypesChild", "PtrTypesChild"},
        {"PtrTypesGroup/PtrTypesChild", mChild, "PtrTypesChild", "PtrTypesChild"},
        {idText(mGroup) + "/PtrTypesChild", mChild, "PtrTypesChild", "PtrTypesChild"},
        {"NoSuchPtrTypesObject", nullptr, "", ""},
        {"PtrTypesGroup/NoSuchChild", nullptr, "", ""},
        {"", nullptr, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A set that finds nothing replaces the earlier object with null, silently.
        set("target", "PtrTypesNamed");
        set("targetName", "PtrTypesNamed");
        // Opened after the two preparing sets, so the check for an empty log covers only the sets
        // under test.
        CapturedLog log;
        EXPECT_EQ(set("target", c.text), c.ptrText);
        EXPECT_EQ(set("targetName", c.text), c.nameText);
        EXPECT_EQ(mHolder->mTarget, c.object);
        EXPECT_EQ(mHolder->mTargetName, c.object);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST_F(ObjectPointerFields, RefuseSeveralArgumentsKeepingTheObject) {
    struct Case {
        S32 type;
        SimObject** field;
        const char* message;
    };
    // The message names the type that refused, so each case carries its own prefix.
    const Case cases[] = {
        {TypeSimObjectPtr, &mHolder->mTarget,
         "[Inf][General] (TypeSimObjectPtr) Cannot set multiple args to a single S32."},
        {TypeSimObjectName, &mHolder->mTargetName,
         "[Inf][General] (TypeSimObjectName) Cannot set multiple args to a single S32."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        *c.field = mNamed;
        const char* args[] = {"PtrTypesChild", "PtrTypesGroup"};
        CapturedLog log;
        // Called directly because set() can pass only one text. The 2 is the argument count, and
        // both texts name existing objects other than the one held, so taking either would change
        // the pointer.
        Con::setFieldFromText(c.type, c.field, 0, 2, args, nullptr, 0);
        EXPECT_EQ(*c.field, mNamed);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].text, c.message);
    }
}

// Names longer than the types' text buffers still read back whole, so they still name the
// object when the text is stored and set again.
TEST_F(ObjectPointerFields, LongNamesReadBackWhole) {
    // 12 characters plus 300 make a name of 312.
    const std::string longName = "PtrTypesLong" + std::string(300, 'x');
    SimObject* longNamed = registered(new SimObject, longName.c_str());
    ASSERT_TRUE(longNamed);
    EXPECT_EQ(set("target", longName), longName);
    EXPECT_EQ(set("targetName", longName), longName);
    // The inner set returns the text that the outer one looks up again; a shortened name would
    // find nothing and read back empty.
    EXPECT_EQ(set("target", set("target", longName)), longName);
    EXPECT_EQ(mHolder->mTarget, longNamed);
    set("target", "");
    set("targetName", "");
    // The fields were cleared just above because this object goes before the holder, which
    // TearDown deletes later.
    longNamed->deleteSelf();
}
