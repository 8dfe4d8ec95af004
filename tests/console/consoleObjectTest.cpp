// Class representations: class ids, creation, field declarations and namespace links.
#include "console/consoleObject.h"

#include "support/capturedLog.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/typeValidator.h"
#include "core/stringTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The tests' classes live in groups 1 to 3, which the engine's classes never use.
constexpr U32 NamesGroup = 1;
// Group numbers are bit positions in a class's group mask: group 1 is mask 2 and group 2 is mask
// 4.
constexpr U32 EventsGroup = 2;
// No class here sets this bit, so lookups in this group meet an empty table.
constexpr U32 EmptyGroup = 3;

// The three names are picked for their case. By byte value B (0x42) comes before Z (0x5A) and Z
// before a (0x61), giving Beta, Zeta, alpha; an order that ignored case would put alpha first.
// They are also declared in neither order, so declaration order cannot pass the id test.
class Zeta : public ConsoleObject {
public:
    DECLARE_CONOBJECT(Zeta, ConsoleObject);
};
class alpha : public ConsoleObject {
public:
    DECLARE_CONOBJECT(alpha, ConsoleObject);
};
class Beta : public ConsoleObject {
public:
    DECLARE_CONOBJECT(Beta, ConsoleObject);
};
IMPLEMENT_CLASS_REP(Zeta, 1u << NamesGroup, AbstractClassRep::ObjectClass,
                    AbstractClassRep::EitherWay);
IMPLEMENT_CLASS_REP(alpha, 1u << NamesGroup, AbstractClassRep::ObjectClass,
                    AbstractClassRep::EitherWay);
IMPLEMENT_CLASS_REP(Beta, 1u << NamesGroup, AbstractClassRep::ObjectClass,
                    AbstractClassRep::EitherWay);

// Events: EventD is in both groups, so it is the only event of NamesGroup.
class EventD : public ConsoleObject {
public:
    DECLARE_CONOBJECT(EventD, ConsoleObject);
};
// The events are declared as D, B, A, C, out of name order, so their ids have to come from
// sorting.
class EventB : public ConsoleObject {
public:
    DECLARE_CONOBJECT(EventB, ConsoleObject);
};
class EventA : public ConsoleObject {
public:
    DECLARE_CONOBJECT(EventA, ConsoleObject);
};
class EventC : public ConsoleObject {
public:
    DECLARE_CONOBJECT(EventC, ConsoleObject);
};
// The mask is 2 | 4 = 6. The class gets a separate id in each group: 0 in NamesGroup, where it is
// the sole event, and 3 in EventsGroup, after A, B and C.
IMPLEMENT_CLASS_REP(EventD, (1u << NamesGroup) | (1u << EventsGroup), AbstractClassRep::EventClass,
                    AbstractClassRep::ClientToServer);
IMPLEMENT_CLASS_REP(EventB, 1u << EventsGroup, AbstractClassRep::EventClass,
                    AbstractClassRep::ServerToClient);
IMPLEMENT_CLASS_REP(EventA, 1u << EventsGroup, AbstractClassRep::EventClass,
                    AbstractClassRep::EitherWay);
IMPLEMENT_CLASS_REP(EventC, 1u << EventsGroup, AbstractClassRep::EventClass,
                    AbstractClassRep::EitherWay);

// Accepts every value. The tests look at its address in the field record and at the field index it
// was given.
class CountingValidator : public TypeValidator {
public:
    void validateType(SimObject*, void*) override {}
};
CountingValidator gSpeedValidator;

const EnumTable::Value gModeValues[] = {{0, "Walk"}, {1, "Run"}};
// The 2 is the length of gModeValues and has to change with it.
const EnumTable gModeTable = {2, gModeValues};

// These two stand for a field's own accessors. The tests compare their addresses with those in the
// field record and do not call them.
bool setLabel(ConsoleObject*, const char*) {
    return false;
}
const char* getLabel(ConsoleObject*, const char*) {
    return "label";
}

// A class outside every group, with fields of every declaration form.
class FieldParent : public ConsoleObject {
public:
    DECLARE_CONOBJECT(FieldParent, ConsoleObject);
    // Builds the class's field list in declaration order. The tests depend on that order, both for
    // the list of names and for the index given to the validator, so a field added or moved here
    // changes what they expect.
    static void registerFields() {
        Parent::registerFields();
        // The group's name becomes a marker record, with the space turned into an underscore and a
        // suffix added: Test_Fields_begingroup. The record keeps the original text as its
        // groupName.
        beginFieldGroup("Test Fields", "what the parent holds");
        declareScalarField("count", TypeS32, Offset(mCount, FieldParent), "how many");
        // The element count must match the length of mScores, since the record describes the whole
        // array from its first element.
        declareField("scores", TypeF32, Offset(mScores, FieldParent), 3);
        declareField("mode", TypeEnum, Offset(mMode, FieldParent), 1, &gModeTable);
        declareValidatedField("speed", TypeF32, Offset(mSpeed, FieldParent), &gSpeedValidator);
        declareAccessorField("label", TypeString, Offset(mLabel, FieldParent), &setLabel,
                             &getLabel);
        endFieldGroup("Test Fields");
        // Comes after the group is closed, so its record follows the end marker. It keeps just the
        // name, with no storage behind it: its offset is 0 and it has no setter.
        declareDeprecatedField("oldSpeed");
    }

    S32 mCount = 0;
    F32 mScores[3] = {};
    S32 mMode = 0;
    F32 mSpeed = 0;
    StringTableEntry mLabel = nullptr;
};
IMPLEMENT_CONOBJECT(FieldParent);

// Both flags start at the opposite of what the test expects, so it can pass only if
// FieldChild::registerFields has run and stored its results.
bool gUndeclaredCount = false;
bool gUndeclaredMissing = true;

class FieldChild : public FieldParent {
public:
    DECLARE_CONOBJECT(FieldChild, FieldParent);
    static void registerFields() {
        // Has to come first: it puts the inherited fields in the list, and undeclareField finds
        // count there.
        Parent::registerFields();
        // Written in capitals to show that the name is matched without regard to case.
        gUndeclaredCount = undeclareField("COUNT");
        gUndeclaredMissing = undeclareField("missing");
        // Added after the inherited records, so it comes last, behind oldSpeed and outside the
        // parent's group.
        declareScalarField("extra", TypeBool, Offset(mExtra, FieldChild));
    }

    bool mExtra = false;
};
IMPLEMENT_CONOBJECT(FieldChild);

// Declares nothing of its own, so it has its parent's fields.
class PlainChild : public FieldParent {
public:
    DECLARE_CONOBJECT(PlainChild, FieldParent);
};
IMPLEMENT_CONOBJECT(PlainChild);

S32 parentMethod(SimObject*, S32, const char**) {
    return 7;
}
// Constructing this global attaches parentMethod to the FieldParent namespace. The namespace test
// then looks it up through FieldChild.
ConsoleFunctionRecord gParentMethod("FieldParent", "parentMethod", &parentMethod, "", 2, 2);

// Joins the field names with single spaces, so that one string comparison checks both the names
// and their order. The separator is left out while the result is still empty, so there is no
// leading space.
std::string fieldNames(const AbstractClassRep& rep) {
    std::string names;
    for (const AbstractClassRep::Field& field : rep.fieldList()) {
        names += names.empty() ? "" : " ";
        names += field.fieldName;
    }
    return names;
}

} // namespace

TEST(ClassRep, IdsFollowTheByteOrderOfClassNames) {
    struct Case {
        const AbstractClassRep* rep;
        U32 group;
        S32 id;
    };
    // An id of -1 means that the class is not in that group. FieldParent has an empty group mask,
    // so it gets -1 even for group 0.
    const Case cases[] = {
        {Beta::getStaticClassRep(), NamesGroup, 0},
        {Zeta::getStaticClassRep(), NamesGroup, 1},
        {alpha::getStaticClassRep(), NamesGroup, 2},
        {EventA::getStaticClassRep(), EventsGroup, 0},
        {EventB::getStaticClassRep(), EventsGroup, 1},
        {EventC::getStaticClassRep(), EventsGroup, 2},
        {EventD::getStaticClassRep(), EventsGroup, 3},
        {EventD::getStaticClassRep(), NamesGroup, 0},
        {Beta::getStaticClassRep(), EventsGroup, -1},
        {FieldParent::getStaticClassRep(), 0, -1},
        {FieldParent::getStaticClassRep(), NamesGroup, -1},
        {FieldParent::getStaticClassRep(), EventsGroup, -1},
        {FieldParent::getStaticClassRep(), EmptyGroup, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.rep->className()) + " in group " + std::to_string(c.group));
        EXPECT_EQ(c.rep->classId(c.group), c.id);
        // An id of -1 is no table index, and converting it to U32 would give a huge one, so the
        // reverse lookup is tried for real ids alone.
        if (c.id >= 0) {
            EXPECT_EQ(AbstractClassRep::findClassById(c.group, U32(c.rep->classType()), U32(c.id)),
                      c.rep);
        }
    }
}

TEST(ClassRep, IdsTakeTheFewestBitsThatWriteZeroToTheCount) {
    struct Case {
        U32 group;
        U32 type;
        U32 count;
        U32 bits;
    };
    // The last row uses ClassGroupCount, one past the last group, and expects zeros instead of a
    // read outside the table.
    const Case cases[] = {
        {NamesGroup, AbstractClassRep::ObjectClass, 3, 2},
        {NamesGroup, AbstractClassRep::EventClass, 1, 1},
        {EventsGroup, AbstractClassRep::EventClass, 4, 3},
        {NamesGroup, AbstractClassRep::DataBlockClass, 0, 0},
        {EmptyGroup, AbstractClassRep::ObjectClass, 0, 0},
        {AbstractClassRep::ClassGroupCount, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.type));
        EXPECT_EQ(AbstractClassRep::classCount(c.group, c.type), c.count);
        EXPECT_EQ(AbstractClassRep::classIdBits(c.group, c.type), c.bits);
    }
    // Pairs of count and bits. The count itself must be writable, not just the highest id: 3 fits
    // in 2 bits, but 4 is binary 100 and needs 3. The pairs 7 and 8 sit on either side of such a
    // step, and U32_MAX would wrap to 0 if the code added one to it.
    const U32 counts[][2] = {{0, 0}, {1, 1},  {2, 2},  {3, 2},  {4, 3},           {7, 3},
                             {8, 4}, {17, 5}, {77, 7}, {80, 7}, {0x7FFFFFFF, 31}, {U32_MAX, 32}};
    for (const auto& c : counts) {
        EXPECT_EQ(AbstractClassRep::idBitsForCount(c[0]), c[1]) << "count " << c[0];
    }
}

TEST(ClassRep, CreatesByIdWithinTheTableOnly) {
    struct Case {
        U32 group;
        U32 type;
        U32 id;
        const char* className; // null: refused
    };
    // NamesGroup has three object classes, so 2 is the last good id and 3 the first bad one.
    // U32_MAX catches a check that adds to the id or treats it as signed, and ClassTypeCount is a
    // type just past the last.
    const Case cases[] = {
        {NamesGroup, AbstractClassRep::ObjectClass, 0, "Beta"},
        {NamesGroup, AbstractClassRep::ObjectClass, 2, "alpha"},
        {EventsGroup, AbstractClassRep::EventClass, 3, "EventD"},
        {NamesGroup, AbstractClassRep::ObjectClass, 3, nullptr},
        {NamesGroup, AbstractClassRep::ObjectClass, U32_MAX, nullptr},
        {EmptyGroup, AbstractClassRep::ObjectClass, 0, nullptr},
        {NamesGroup, AbstractClassRep::ClassTypeCount, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.type) + "/" +
                     std::to_string(c.id));
        CapturedLog log;
        // The caller owns what create returns. A refusal returns null, which the pointer holds
        // harmlessly.
        std::unique_ptr<ConsoleObject> object(AbstractClassRep::create(c.group, c.type, c.id));
        if (c.className) {
            ASSERT_NE(object, nullptr);
            EXPECT_STREQ(object->getClassRep()->className(), c.className);
            EXPECT_TRUE(log.lines().empty());
            // The checks below are for refused ids.
            continue;
        }
        EXPECT_EQ(object, nullptr);
        // An assertion and not an expectation, because the next lines index the first log line.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, U32(Con::LevelInfo));
        EXPECT_EQ(log.lines()[0].text,
                  "[Inf][General] AbstractClassRep::create() - Class id out of range.");
    }
}

TEST(ClassRep, CreatesByExactName) {
    CapturedLog log;
    std::unique_ptr<ConsoleObject> beta(AbstractClassRep::createByName("Beta"));
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->getClassRep(), Beta::getStaticClassRep());
    std::unique_ptr<ConsoleObject> child(AbstractClassRep::createByName("FieldChild"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->getClassRep(), FieldChild::getStaticClassRep());
    // The class made last is remembered: repeats and changes of class each make the one
    // named.
    for (const char* name : {"Beta", "Beta", "FieldChild", "FieldChild", "Beta"}) {
        // The sequence has the remembered class asked for again, replaced by another and returned
        // to.
        std::unique_ptr<ConsoleObject> made(AbstractClassRep::createByName(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->getClassRep()->className(), name);
    }
    // A name differing only in case (a script's class name interned in another spelling
    // first) makes that class.
    std::unique_ptr<ConsoleObject> lower(AbstractClassRep::createByName("beta"));
    ASSERT_NE(lower, nullptr);
    EXPECT_EQ(lower->getClassRep(), Beta::getStaticClassRep());
    EXPECT_EQ(AbstractClassRep::createByName("NoSuchClass"), nullptr);
    EXPECT_EQ(AbstractClassRep::createByName(nullptr), nullptr);
    // The log has been captured since the start of the test. Unlike creation by id, a refused
    // name, unknown or null, returns null without logging.
    EXPECT_TRUE(log.lines().empty());
}

TEST(ClassRep, RepresentationsDescribeTheirClass) {
    const AbstractClassRep* event = EventB::getStaticClassRep();
    EXPECT_STREQ(event->className(), "EventB");
    EXPECT_EQ(event->classGroupMask(), 1u << EventsGroup);
    EXPECT_EQ(event->classType(), AbstractClassRep::EventClass);
    EXPECT_EQ(event->eventDirection(), AbstractClassRep::ServerToClient);
    // EventB derives directly from ConsoleObject, which has no representation of its own, so the
    // chain of parents ends here.
    EXPECT_EQ(event->parentClass(), nullptr);

    const AbstractClassRep* child = FieldChild::getStaticClassRep();
    EXPECT_EQ(child->parentClass(), FieldParent::getStaticClassRep());
    // IMPLEMENT_CONOBJECT takes no group or type, which leaves the mask at 0 and the class not
    // networked.
    EXPECT_EQ(child->classGroupMask(), 0u);
    EXPECT_EQ(child->classType(), AbstractClassRep::NotNetworked);
    EXPECT_EQ(ConsoleObject().getClassRep(), nullptr);

    bool listed = false;
    // Follows the linked list of registered classes. The flag stays true once the child is met, so
    // its place in the list does not matter.
    for (AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        listed = listed || rep == child;
    }
    EXPECT_TRUE(listed);
}

TEST(ClassRep, FieldsAreDeclaredInOrderWithGroupMarkers) {
    EXPECT_EQ(fieldNames(*FieldParent::getStaticClassRep()),
              "Test_Fields_begingroup count scores mode speed label Test_Fields_endgroup "
              "oldSpeed");
    // PlainChild has no registerFields of its own, so the inherited static one runs for it and
    // builds an equal list.
    EXPECT_EQ(fieldNames(*PlainChild::getStaticClassRep()),
              fieldNames(*FieldParent::getStaticClassRep()));
    // An undeclared field leaves the others in their order; the test's words are any case.
    EXPECT_TRUE(gUndeclaredCount);
    EXPECT_FALSE(gUndeclaredMissing);
    // Just count is missing compared with the parent's list. The group markers stay, and the
    // child's own field follows oldSpeed.
    EXPECT_EQ(fieldNames(*FieldChild::getStaticClassRep()),
              "Test_Fields_begingroup scores mode speed label Test_Fields_endgroup oldSpeed "
              "extra");
    EXPECT_EQ(Beta::getStaticClassRep()->fieldList().size(), 0u);
}

TEST(ClassRep, FieldRecordsHoldTheirDeclarations) {
    using Field = AbstractClassRep::Field;
    const AbstractClassRep* rep = FieldParent::getStaticClassRep();
    struct Case {
        const char* name;
        S32 type;
        S32 elementCount;
        const char* docs;
    };
    // COUNT is in capitals on purpose: it must find the record declared as count. Markers and the
    // deprecated name have an element count of 0, ordinary fields at least 1. A null in the last
    // column means no docs.
    const Case cases[] = {
        {"Test_Fields_begingroup", AbstractClassRep::StartGroupFieldType, 0,
         "what the parent holds"},
        {"COUNT", TypeS32, 1, "how many"},
        {"scores", TypeF32, 3, nullptr},
        {"mode", TypeEnum, 1, nullptr},
        {"speed", TypeF32, 1, nullptr},
        {"label", TypeString, 1, nullptr},
        {"Test_Fields_endgroup", AbstractClassRep::EndGroupFieldType, 0, nullptr},
        {"oldSpeed", AbstractClassRep::DeprecatedFieldType, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The false makes the interning ignore case, so COUNT gives the same entry as count. The
        // lookup takes an interned entry, not plain text.
        const Field* field = rep->findFieldRecord(internString(c.name, false));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->type, c.type);
        EXPECT_EQ(field->elementCount, c.elementCount);
        // Missing docs are turned into an empty string on both sides, so a null pointer is never
        // made into a std::string.
        EXPECT_EQ(field->docs ? std::string(field->docs) : "", c.docs ? c.docs : "");
        EXPECT_FALSE(field->groupExpand);
        EXPECT_EQ(field->flags, 0u);
    }
    // A field of the child must not show up in the parent's representation.
    EXPECT_EQ(rep->findFieldRecord(internString("extra", false)), nullptr);

    const Field* scores = rep->findFieldRecord(internString("scores", false));
    EXPECT_EQ(scores->offset, Offset(mScores, FieldParent));
    // A field declared without accessors gets default ones: the setter answers true, meaning the
    // value may be stored, and the getter hands back the text it was given. Neither needs an
    // object here, hence the null.
    EXPECT_TRUE(scores->setDataFn(nullptr, "1"));
    EXPECT_STREQ(scores->getDataFn(nullptr, "given"), "given");
    EXPECT_EQ(rep->findFieldRecord(internString("mode", false))->enumTable, &gModeTable);

    const Field* speed = rep->findFieldRecord(internString("speed", false));
    EXPECT_EQ(speed->validator, &gSpeedValidator);
    // The index counts the marker too: Test_Fields_begingroup is 0, count 1, scores 2, mode 3 and
    // speed 4.
    EXPECT_EQ(gSpeedValidator.fieldIndex(), 4);

    const Field* label = rep->findFieldRecord(internString("label", false));
    // Accessors given in the declaration take the place of the defaults.
    EXPECT_EQ(label->setDataFn, &setLabel);
    EXPECT_EQ(label->getDataFn, &getLabel);

    const Field* begin = rep->findFieldRecord(internString("Test_Fields_begingroup", false));
    EXPECT_STREQ(begin->groupName, "Test Fields");
    // The two markers differ: the opening one has a setter, while the closing one has neither a
    // setter nor a getter.
    EXPECT_NE(begin->setDataFn, nullptr);
    const Field* end = rep->findFieldRecord(internString("Test_Fields_endgroup", false));
    EXPECT_STREQ(end->groupName, "Test Fields");
    EXPECT_EQ(end->setDataFn, nullptr);
    EXPECT_EQ(end->getDataFn, nullptr);
    const Field* old = rep->findFieldRecord(internString("oldSpeed", false));
    EXPECT_EQ(old->setDataFn, nullptr);
    EXPECT_EQ(old->offset, 0u);
}

// Every class finds each of its records by name, the first one where a name repeats, and
// no record for a name none of them has.
TEST(ClassRep, EveryClassFindsItsRecordsByName) {
    // Interned so that it is a valid entry to look up, though no class declares it.
    StringTableEntry unknown = internString("noClassDeclaresThisField", false);
    U32 classes = 0;
    for (const AbstractClassRep* rep = AbstractClassRep::classList(); rep; rep = rep->nextClass()) {
        SCOPED_TRACE(rep->className());
        const Vector<AbstractClassRep::Field>& fields = rep->fieldList();
        for (U32 i = 0; i < fields.size(); ++i) {
            // Works out the expected record by a plain scan: the field itself, unless an earlier
            // one has the same name. If records 1 and 4 shared a name, looking up either would
            // have to give record 1.
            const AbstractClassRep::Field* first = &fields[i];
            for (U32 j = 0; j < i; ++j) {
                // Names are interned, so comparing pointers is enough.
                if (fields[j].fieldName == fields[i].fieldName) {
                    first = &fields[j];
                    break;
                }
            }
            EXPECT_EQ(rep->findFieldRecord(fields[i].fieldName), first);
        }
        EXPECT_EQ(rep->findFieldRecord(unknown), nullptr);
        ++classes;
    }
    // The tests declare ten classes themselves, so more than ten shows that the walk reached
    // others too and did not pass on a nearly empty list.
    EXPECT_GT(classes, 10u);
}

TEST(ClassRep, ClassNamespacesInheritTheirParentsMethods) {
    Namespace* parent = Con::namespaceByName("FieldParent");
    Namespace* child = Con::namespaceByName("FieldChild");
    EXPECT_EQ(FieldParent::getStaticClassRep()->nameSpace(), parent);
    EXPECT_EQ(FieldChild::getStaticClassRep()->nameSpace(), child);
    EXPECT_EQ(child->classRep(), FieldChild::getStaticClassRep());
    EXPECT_EQ(child->parent(), parent);
    EXPECT_EQ(Con::namespaceByName("PlainChild")->parent(), parent);

    // The method is registered for FieldParent alone, so finding it from the child means that the
    // lookup also covers the parent namespace.
    Namespace::Entry* method = child->lookupEntry(internString("parentMethod", false));
    ASSERT_NE(method, nullptr);
    // An inherited entry still names the namespace that defined it, not the one the lookup started
    // from.
    EXPECT_EQ(method->owner, parent);
}
