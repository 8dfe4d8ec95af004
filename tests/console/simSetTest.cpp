// Sets and groups: the standard objects, membership and ownership, the set methods and the
// tree walk.
#include "console/simSet.h"

#include "console/sim.h"
#include "console/simGroup.h"
#include "support/capturedLog.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks how sets and groups hold objects: a set lists its members, while a group also owns them,
// so an object sits in one group at a time and dies with it. Two helper classes hook into leaving
// a group, one writing to this shared trace and the other deleting a partner in the middle of the
// removal. setOf builds sets of named members, memberNames turns the order into a string to
// compare, and deleteSetAndMembers cleans up. The script methods are called by name through
// callMethod, with the log captured where messages matter.
std::vector<std::string> gGroupTrace;

// Records when it joins and leaves groups.
class TestTraceObject : public SimObject {
public:
    DECLARE_CONOBJECT(TestTraceObject, SimObject);
    // The object's group is already set when this runs. The group needs a name, because the name
    // is appended to a string without a null check.
    void onGroupAdd() override {
        gGroupTrace.push_back(std::string("add ") + getGroup()->getObjectName());
        Parent::onGroupAdd();
    }
    // The group being left comes in as the argument, so the trace does not depend on what getGroup
    // answers at this point.
    void onGroupRemove(SimGroup* group) override {
        gGroupTrace.push_back(std::string("remove ") + group->getObjectName());
        Parent::onGroupRemove(group);
    }
};
IMPLEMENT_CONOBJECT(TestTraceObject);

// Deletes its partner whenever it leaves a group.
class TestPartnerObject : public SimObject {
public:
    DECLARE_CONOBJECT(TestPartnerObject, SimObject);
    // The partner pointer is cleared before the delete, so if this is entered again during the
    // nested removal it finds nothing more to delete. The partner may run the same code for its
    // own partner, which makes a chain of nested removals.
    void onGroupRemove(SimGroup* group) override {
        if (SimObject* other = partner) {
            partner = nullptr;
            other->deleteSelf();
        }
        Parent::onGroupRemove(group);
    }
    SimObjectPtr<SimObject> partner;
};
IMPLEMENT_CONOBJECT(TestPartnerObject);

// Gives the names in member order, parted by single spaces, with "?" for an unnamed member. An
// empty set gives an empty string.
std::string memberNames(const SimSet* set) {
    std::string names;
    for (SimObject* member : *set) {
        names += names.empty() ? "" : " ";
        names += member->getObjectName() ? member->getObjectName() : "?";
    }
    return names;
}

// A set with members named by the letters of names.
SimSet* setOf(const char* names) {
    SimSet* set = registered(new SimSet);
    for (const char* c = names; *c; ++c) {
        // For "ab" the members are named Ma and Mb, in that order.
        char name[] = {'M', *c, '\0'};
        SimObject* member = registered(new SimObject);
        member->setObjectName(name);
        set->addObject(member);
    }
    return set;
}

// The extra argument "1" makes the script method delete the members too; without ownership they
// would otherwise outlive the set.
void deleteSetAndMembers(SimSet* set) {
    callMethod(set, "delete", {"1"});
}

} // namespace

TEST(SimStandardObjects, RootGroupHoldsThemInOrder) {
    const char* names[] = {"ActiveActionMapSet", "InactiveActionMapSet",
                           "GhostAlwaysSet",     "LightSet",
                           "WayPointSet",        "fxReplicatorSet",
                           "fxFoliageSet",       "ActionMapGroup",
                           "ClientGroup",        "GuiGroup",
                           "GuiDataGroup",       "TCPGroup",
                           "SSLGroup",           "ClientConnectionGroup",
                           "DataBlockGroup",     "kvMissionLightingFilterSet"};
    SimGroup* root = Sim::rootGroup();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->getId(), SimObject::RootGroupId);
    // The root group is reached through Sim::rootGroup or its id; the name "RootGroup" finds
    // nothing and gives -1.
    EXPECT_EQ(callFunction("nameToID", {"RootGroup"}), "-1");
    // More members are allowed after the standard ones, since other tests may add to the root
    // group.
    ASSERT_GE(root->size(), 16u);
    for (U32 i = 0; i < 16; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(root->at(i)->getObjectName(), names[i]);
        // The ids run on from FirstObjectId in the order of the list, so inserting or reordering a
        // standard object shifts the ids of those after it.
        EXPECT_EQ(root->at(i)->getId(), SimObject::FirstObjectId + i);
    }
    EXPECT_EQ(Sim::guiGroup(), root->at(9));
    EXPECT_TRUE(Sim::dataBlockGroup()->isClassSimGroup());
    EXPECT_FALSE(Sim::lightSet()->isClassSimGroup());
}

TEST(SimGroup, MovingToAnotherGroupLeavesTheFirst) {
    SimGroup* first = registered(new SimGroup, "FirstGroup");
    SimGroup* second = registered(new SimGroup, "SecondGroup");
    TestTraceObject* object = registered(new TestTraceObject, "Mover");
    ASSERT_TRUE(first && second && object);
    // The trace outlives a single test, so it is emptied before the moves that are compared.
    gGroupTrace.clear();
    first->addObject(object);
    // No explicit removal is needed: adding to the second group takes the object out of the first,
    // and the trace shows that the removal is reported before the add.
    second->addObject(object);
    EXPECT_EQ(gGroupTrace,
              (std::vector<std::string>{"add FirstGroup", "remove FirstGroup", "add SecondGroup"}));
    EXPECT_TRUE(first->empty());
    EXPECT_EQ(object->getGroup(), second);
    EXPECT_EQ(first->findChildByPath("Mover"), nullptr);
    EXPECT_EQ(second->findChildByPath("mover"), object);
    first->deleteSelf();
    second->deleteSelf();
}

TEST(SimGroup, DeletingAGroupDeletesItsTree) {
    SimGroup* outer = registered(new SimGroup, "OuterGroup");
    SimGroup* inner = registered(new SimGroup, "InnerGroup");
    SimObject* leaf = registered(new SimObject, "Leaf");
    SimObject* sibling = registered(new SimObject);
    ASSERT_TRUE(outer && inner && leaf && sibling);
    outer->addObject(inner);
    outer->addObject(sibling);
    inner->addObject(leaf);
    // These pointers become null when their object is deleted, so they can be checked afterwards
    // where plain pointers would dangle.
    std::vector<SimObjectPtr<SimObject>> members = {inner, leaf, sibling};
    SimObjectId leafId = leaf->getId();
    outer->deleteSelf();
    for (const SimObjectPtr<SimObject>& member : members) {
        EXPECT_TRUE(member.isNull());
    }
    EXPECT_EQ(Sim::lookupObjectById(leafId), nullptr);
    EXPECT_EQ(Sim::lookupObject("Leaf"), nullptr);
}

TEST(SimGroup, MembersDeletingEachOtherDuringRemoval) {
    SimGroup* group = registered(new SimGroup, "FragileGroup");
    ASSERT_TRUE(group);
    std::vector<TestPartnerObject*> members;
    for (int i = 0; i < 6; ++i) {
        members.push_back(registered(new TestPartnerObject));
        group->addObject(members.back());
    }
    // Each leaves first (highest id first) and deletes the one below it.
    for (size_t i = members.size() - 1; i > 0; --i) {
        members[i]->partner = members[i - 1];
    }
    // There is nothing to compare afterwards: the test passes when the deletion ends normally. The
    // plain pointers in members must not be used from here on.
    group->deleteSelf();
}

TEST(SimGroup, NeverHoldsItselfOrAGroupAboveIt) {
    SimGroup* outer = registered(new SimGroup, "CycleOuter");
    SimGroup* inner = registered(new SimGroup, "CycleInner");
    ASSERT_TRUE(outer && inner);
    Sim::rootGroup()->addObject(outer);
    outer->addObject(inner);
    CapturedLog log;
    // Both adds are refused with a logged message: the first would close a loop of two groups, the
    // second a loop of one. The checks below make sure a refused add has not already taken the
    // object out of its old group.
    inner->addObject(outer);
    inner->addObject(inner);
    EXPECT_EQ(log.containing("SimGroup::addObject: ").size(), 2u);
    EXPECT_EQ(outer->getGroup(), Sim::rootGroup());
    EXPECT_EQ(inner->getGroup(), outer);
    outer->deleteSelf();
}

TEST(SimGroup, AppendObjectLastTakesOwnership) {
    SimGroup* owner = registered(new SimGroup, "OwnerGroup");
    SimGroup* other = registered(new SimGroup, "OtherGroup");
    SimObject* a = registered(new SimObject, "A1");
    SimObject* b = registered(new SimObject, "B1");
    ASSERT_TRUE(owner && other && a && b);
    owner->addObject(a);
    owner->addObject(b);
    // The object is already in this group, so appending it moves it to the end instead of listing
    // it twice: "A1 B1" becomes "B1 A1".
    owner->appendObjectLast(a);
    EXPECT_EQ(memberNames(owner), "B1 A1");
    // Appending to another group moves the ownership as well, so deleting other below also deletes
    // A1.
    other->appendObjectLast(a);
    EXPECT_EQ(a->getGroup(), other);
    EXPECT_EQ(memberNames(owner), "B1");
    other->deleteSelf();
    owner->deleteSelf();
    EXPECT_EQ(Sim::lookupObject("A1"), nullptr);
}

TEST(SimSet, DeletedMembersLeaveAndTheOthersKeepTheirOrder) {
    SimSet* set = setOf("abcd");
    ASSERT_TRUE(set);
    // The gap closes by moving the later members up; filling it with the last one would give "Ma
    // Md Mc".
    Sim::lookupObject("Mb")->deleteSelf();
    EXPECT_EQ(memberNames(set), "Ma Mc Md");
    Sim::lookupObject("Md")->deleteSelf(); // the last one
    EXPECT_EQ(memberNames(set), "Ma Mc");
    deleteSetAndMembers(set);
    EXPECT_EQ(Sim::lookupObject("Ma"), nullptr);
}

TEST(SimSet, RemovingASetLetsGoOfItsMembers) {
    SimSet* set = setOf("xy");
    ASSERT_TRUE(set);
    SimObjectPtr<SimObject> member(Sim::lookupObject("Mx"));
    // This takes the set out of the simulation without freeing it, which is why the test deletes
    // it by hand at the end. The members stay registered and are deleted separately.
    set->removeFromSim();
    EXPECT_TRUE(set->empty());
    member->deleteSelf();
    Sim::lookupObject("My")->deleteSelf();
    delete set;
}

TEST(SimSet, MoveBefore) {
    struct Case {
        const char* object;
        const char* target; // null moves to the end
        bool moved;
        const char* order;
    };
    // Moving an object before itself, or to the end when it is already there, succeeds and changes
    // nothing. When the object or the target is not a member, the answer is false and the order
    // stays.
    const Case cases[] = {
        {"Mc", "Ma", true, "Mc Ma Mb"},        {"Ma", nullptr, true, "Mb Mc Ma"},
        {"Mc", nullptr, true, "Ma Mb Mc"},     {"Mb", "Mb", true, "Ma Mb Mc"},
        {"Ma", "Outsider", false, "Ma Mb Mc"}, {"Outsider", "Ma", false, "Ma Mb Mc"},
    };
    SimObject* outsider = registered(new SimObject, "Outsider");
    ASSERT_TRUE(outsider);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.object) + " before " + (c.target ? c.target : "end"));
        // The cases need a new set, since a move changes the order. The same member names can be
        // used again because the previous members are deleted at the end of the pass.
        SimSet* set = setOf("abc");
        SimObject* target = c.target ? Sim::lookupObject(c.target) : nullptr;
        EXPECT_EQ(set->moveBefore(Sim::lookupObject(c.object), target), c.moved);
        EXPECT_EQ(memberNames(set), c.order);
        deleteSetAndMembers(set);
    }
    outsider->deleteSelf();
}

TEST(SimSetMethods, ReportAndChangeMembers) {
    SimSet* set = setOf("abc");
    ASSERT_TRUE(set);
    Sim::lookupObject("Mb")->setInternalNameText("Inner");
    std::string mb = idText(Sim::lookupObject("Mb"));
    struct Case {
        const char* method;
        std::vector<const char*> args;
        std::string result;
        const char* logged; // a fragment of the one line logged, or null
        const char* order;
    };
    // The cases run in order on one set, so their expected orders build on each other:
    // bringToFront puts Mc first, pushToBack returns it to the end, and Mb, once removed, comes
    // back behind Mc. Names are matched ignoring case. The last case shows that an unknown name
    // does not stop the valid one beside it from being added.
    const Case cases[] = {
        {"getCount", {}, "3", nullptr, "Ma Mb Mc"},
        {"getObject", {"1"}, mb, nullptr, "Ma Mb Mc"},
        {"getObject", {"-1"}, "-1", "Set::getObject index -1 out of range", "Ma Mb Mc"},
        {"getObject", {"3"}, "-1", "Set::getObject index 3 out of range", "Ma Mb Mc"},
        {"getObjectIndex", {"Mc"}, "2", nullptr, "Ma Mb Mc"},
        {"getObjectIndex", {"Nothing"}, "-1", "SimSet::getObjectIndex: Nothing is not", "Ma Mb Mc"},
        {"isMember", {"mA"}, "1", nullptr, "Ma Mb Mc"},
        {"isMember", {"Nothing"}, "0", "SimSet::isMember: Nothing is not an object", "Ma Mb Mc"},
        {"findByName", {"MB"}, mb, nullptr, "Ma Mb Mc"},
        {"findObjectByInternalName", {"INNER"}, mb, nullptr, "Ma Mb Mc"},
        {"child", {"nothing"}, "0", nullptr, "Ma Mb Mc"},
        {"bringToFront", {"Mc"}, "", nullptr, "Mc Ma Mb"},
        {"pushToBack", {"Mc"}, "", nullptr, "Ma Mb Mc"},
        {"pushToBack", {"Mc"}, "", nullptr, "Ma Mb Mc"},
        {"remove", {"Mb"}, "", nullptr, "Ma Mc"},
        {"remove", {"Mb"}, "", "Set::remove: Object \"Mb\" does not exist in set", "Ma Mc"},
        {"add", {"Mb", "Nothing"}, "", "Set::add: Object \"Nothing\" doesn't exist.", "Ma Mc Mb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + (c.args.empty() ? "" : c.args[0]));
        // A new capture in each pass means that the count covers just this one call.
        CapturedLog log;
        EXPECT_EQ(callMethod(set, c.method, c.args), c.result);
        EXPECT_EQ(memberNames(set), c.order);
        // A fatal check, because the next step reads the first line and needs it to exist.
        ASSERT_EQ(log.lines().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(log.lines()[0].text.find(c.logged), std::string::npos);
        }
    }
    deleteSetAndMembers(set);
}

TEST(SimSetMethods, ClearComplainsOnlyForPlainSets) {
    struct Case {
        bool group;
        std::vector<const char*> args;
        size_t complaints;
    };
    // A plain set logs the complaint when called without an argument, but is cleared all the same;
    // passing "true" silences it.
    const Case cases[] = {{false, {}, 1}, {false, {"true"}, 0}, {true, {}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + " " + std::to_string(c.args.size()));
        SimSet* set = registered(c.group ? new SimGroup : new SimSet);
        SimObject* member = registered(new SimObject);
        set->addObject(member);
        CapturedLog log;
        callMethod(set, "clear", c.args);
        EXPECT_TRUE(set->empty());
        EXPECT_EQ(log.containing("SimSet::clear() called. See engine source.").size(),
                  c.complaints);
        // Clearing lets go of the members without deleting them, even for a group, so the member
        // has to be deleted here.
        member->deleteSelf();
        set->deleteSelf();
    }
}

TEST(SimSetMethods, DeleteMembersSurvivesMembersDeletingEachOther) {
    SimSet* set = registered(new SimSet);
    SimGroup* holder = registered(new SimGroup, "PartnerHolder");
    ASSERT_TRUE(set && holder);
    TestPartnerObject* first = registered(new TestPartnerObject);
    TestPartnerObject* second = registered(new TestPartnerObject);
    holder->addObject(first);
    holder->addObject(second);
    set->addObject(first);
    set->addObject(second);
    // The set lists both objects but the holder owns them. Deleting the first makes it leave the
    // holder, which deletes the second while deleteMembers is still working through the set, so
    // the method must not go on to use the second's old pointer.
    first->partner = second; // leaving the holder, the first deletes the second
    callMethod(set, "deleteMembers");
    EXPECT_TRUE(set->empty());
    EXPECT_TRUE(holder->empty());
    set->deleteSelf();
    holder->deleteSelf();
}

TEST(SimSetMethods, DumpTreeCountsWhatItLogs) {
    SimSet* outer = setOf("ab");
    SimSet* inner = setOf("cd");
    ASSERT_TRUE(outer && inner);
    outer->addObject(inner);
    inner->addObject(outer); // a loop is logged once, not followed
    struct Case {
        std::vector<const char*> args;
        std::string count;
    };
    // Depth 0 logs outer alone. Depth 1 adds Ma, Mb and inner, which makes 4. Without a limit Mc,
    // Md and the line for outer inside inner follow, which makes 7.
    const Case cases[] = {{{"0"}, "1"}, {{"1"}, "4"}, {{}, "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CapturedLog log;
        EXPECT_EQ(callMethod(outer, "dumpTree", c.args), c.count);
        ASSERT_EQ(log.lines().size(), std::stoul(c.count));
        EXPECT_NE(log.lines()[0].text.find(outer->debugString()), std::string::npos);
    }
    // The loop is broken first: while the sets contain each other, deleting one with its members
    // would delete the other as well.
    inner->dropObject(outer);
    outer->dropObject(inner);
    deleteSetAndMembers(inner);
    deleteSetAndMembers(outer);
}

TEST(SimSetTreeIterator, WalksDepthFirst) {
    SimGroup* root = registered(new SimGroup, "WalkRoot");
    SimGroup* group = registered(new SimGroup, "WalkGroup");
    SimSet* set = registered(new SimSet);
    SimObject* inGroup = registered(new SimObject, "InGroup");
    SimObject* inSet = registered(new SimObject, "InSet");
    SimObject* last = registered(new SimObject, "Last");
    set->setObjectName("WalkSet");
    root->addObject(group);
    group->addObject(inGroup);
    group->addObject(set);
    // InSet is owned by the simulation's root group and is just listed in WalkSet, so the walk can
    // reach it through the set and through nothing else below WalkRoot.
    Sim::rootGroup()->addObject(inSet);
    set->addObject(inSet);
    root->addObject(last);
    struct Case {
        bool groupsOnly;
        std::string order;
    };
    // The groups-only walk still visits WalkSet itself but does not go into it, so InSet is
    // missing from that order.
    const Case cases[] = {{false, "WalkGroup InGroup WalkSet InSet Last"},
                          {true, "WalkGroup InGroup WalkSet Last"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groupsOnly);
        std::string order;
        // The walk starts at the first member, so the root itself is not visited, and it ends when
        // current gives null.
        for (SimSetTreeIterator walk(root); walk.current();
             c.groupsOnly ? walk.advanceGroupsOnly() : walk.advance()) {
            order += order.empty() ? "" : " ";
            order += walk.current()->getObjectName();
        }
        EXPECT_EQ(order, c.order);
    }
    // This deletes the tree the root owns, including WalkSet. InSet has another owner and
    // survives, so it is deleted separately.
    root->deleteSelf();
    inSet->deleteSelf();
}
