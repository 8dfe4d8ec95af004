// Finding objects by id, name and path.
#include "console/sim.h"

#include "console/simGroup.h"
#include "console/simTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks that objects are found by id, name and path, and that the id lookup stays right while
// thousands of objects are added, given new ids and deleted. The first test runs a table of texts
// through Sim::lookupObject(); the other two keep ids and pointers side by side, change part of
// the objects by a rule on the index and use the same rule to predict each lookup. Objects are
// deleted at the end, since the dictionaries are shared with other tests.
TEST(SimLookup, IdsNamesAndPaths) {
    SimObject* foo = registered(new SimObject, "Foo");
    SimSet* set = registered(new SimSet, "LookupSet");
    SimObject* bar = registered(new SimObject, "Bar");
    SimObject* minus = registered(new SimObject, "-5");
    ASSERT_TRUE(foo && set && bar && minus);
    // Foo goes into GuiGroup and not directly under the root, which is why "/GuiGroup/Foo" finds
    // it and "/Foo" does not.
    Sim::guiGroup()->addObject(foo);
    Sim::guiGroup()->addObject(set);
    set->addObject(bar);
    std::string fooId = idText(foo);
    SimObject* active = Sim::activeActionMapSet();
    struct Case {
        std::string text;
        SimObject* found;
    };
    // Leading digits are read as an id and what follows them is ignored, so "4099abc" is 4099,
    // while "-5" is looked up as a name. Names match regardless of case. A path may start at an
    // id, as in "4108/Foo", and fails when a step before the last is not a set, as in
    // "4108/Foo/Deeper".
    const Case cases[] = {
        {"4099", active},
        {"4099abc", active},
        {"activeactionmapset", active},
        {"GuiGroup", Sim::guiGroup()},
        {"/GuiGroup", Sim::guiGroup()},
        {"/guigroup/FOO", foo},
        {"GuiGroup/Foo", foo},
        {"4108/Foo", foo},
        {"/GuiGroup/LookupSet/bar", bar},
        {"RootGroup/GuiGroup/Foo", foo},
        {fooId, foo},
        {"/Foo", nullptr},
        {"/NoSuchMember", nullptr},
        {"GuiGroup/NoSuchMember", nullptr},
        {"4108/Foo/Deeper", nullptr},
        {"-5", minus},
        {"NeverInternedName12345", nullptr},
        {"", nullptr},
        {"999999999/Foo", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Sim::lookupObject(c.text.c_str()), c.found);
    }
    SimSet* found = nullptr;
    EXPECT_TRUE(Sim::lookupSetById(set->getId(), found));
    EXPECT_EQ(found, set);
    // For an object that is not a set the call fails and also resets the result, which still held
    // the set from the lookup before.
    EXPECT_FALSE(Sim::lookupSetById(foo->getId(), found));
    EXPECT_EQ(found, nullptr);
    foo->deleteSelf();
    bar->deleteSelf();
    set->deleteSelf();
    minus->deleteSelf();
}

// Enough objects to make the id table grow more than once, then removals scattered over it
// (which move later entries of a probe back into the gap): every id still finds its own
// object, and removed ones none.
TEST(SimLookup, IdsStayFoundAcrossGrowthAndRemovals) {
    constexpr U32 Count = 9000;
    std::vector<SimObject*> objects;
    std::vector<SimObjectId> ids;
    for (U32 i = 0; i < Count; ++i) {
        objects.push_back(registered(new SimObject));
        ASSERT_NE(objects.back(), nullptr);
        // Ids are stored apart from the objects because a deleted object can no longer be asked
        // for its own.
        ids.push_back(objects.back()->getId());
    }
    // Takes indexes 0, 2, 3, 6 and 9 but leaves 1, 4 and 5, so gaps and neighbours that stay are
    // mixed.
    auto removedAt = [](U32 i) { return i % 3 == 0 || i % 7 == 2; };
    for (U32 i = 0; i < Count; ++i) {
        if (removedAt(i)) {
            objects[i]->deleteSelf();
        }
    }
    for (U32 i = 0; i < Count; ++i) {
        SCOPED_TRACE(ids[i]);
        EXPECT_EQ(Sim::lookupObjectById(ids[i]), removedAt(i) ? nullptr : objects[i]);
    }
    for (U32 i = 0; i < Count; ++i) {
        if (!removedAt(i)) {
            objects[i]->deleteSelf();
        }
    }
    for (U32 i = 0; i < Count; i += 97) {
        EXPECT_EQ(Sim::lookupObjectById(ids[i]), nullptr);
    }
}

// Objects found by id before: one given another id is found by the new id alone, a deleted
// one by none, the rest by their own.
TEST(SimLookup, ObjectsFoundBeforeFollowNewIdsAndRemovals) {
    constexpr U32 Count = 5000;
    std::vector<SimObject*> objects;
    std::vector<SimObjectId> ids;
    for (U32 i = 0; i < Count; ++i) {
        objects.push_back(registered(new SimObject));
        ASSERT_NE(objects.back(), nullptr);
        ids.push_back(objects.back()->getId());
        // Looks up each object before anything changes, so that the later lookups would expose an
        // answer remembered from here.
        EXPECT_EQ(Sim::lookupObjectById(ids.back()), objects.back());
    }
    auto renamedAt = [](U32 i) { return i % 5 == 1; };
    auto deletedAt = [](U32 i) { return i % 5 == 3; };
    for (U32 i = 0; i < Count; ++i) {
        if (renamedAt(i)) {
            // The same offset for each keeps the new ids distinct from one another.
            objects[i]->setId(ids[i] + 1000000);
        } else if (deletedAt(i)) {
            objects[i]->deleteSelf();
        }
    }
    for (U32 i = 0; i < Count; ++i) {
        SCOPED_TRACE(ids[i]);
        bool own = !renamedAt(i) && !deletedAt(i);
        EXPECT_EQ(Sim::lookupObjectById(ids[i]), own ? objects[i] : nullptr);
        if (renamedAt(i)) {
            EXPECT_EQ(Sim::lookupObjectById(ids[i] + 1000000), objects[i]);
        }
    }
    for (U32 i = 0; i < Count; ++i) {
        // Renamed objects are still alive under their new ids, so they are deleted here along with
        // the unchanged ones.
        if (!deletedAt(i)) {
            objects[i]->deleteSelf();
        }
    }
}
