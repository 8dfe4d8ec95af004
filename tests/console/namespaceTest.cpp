// Registration records, namespaces, parent links, lookups and calls of entries.
#include "console/namespace.h"

#include "console/scriptEvalState.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Holds the argc seen by the last run of testTwoToThree or testAnyCount. It counts the function
// name, so a call with one argument leaves 2. Tests set it to 0 beforehand, so a 0 afterwards
// means that the body did not run.
S32 gLastArgc = 0;

// Records declared directly, so that two of them can name one function.
const char* firstDuplicate(SimObject*, S32, const char**) { return "first"; }
const char* secondDuplicate(SimObject*, S32, const char**) { return "second"; }
// Objects at namespace scope in one source file are constructed in the order of their definitions,
// so gFirstRecord comes before gSecondRecord. TheRecordConstructedFirstWins depends on that order,
// so do not swap these two lines.
ConsoleFunctionRecord gFirstRecord(nullptr, "testDuplicateName", firstDuplicate, "", 1, 1);
ConsoleFunctionRecord gSecondRecord(nullptr, "testDuplicateName", secondDuplicate, "", 1, 1);

} // namespace

// The limits count the function name too: 2 to 3 means one or two script arguments. The usage
// string is compared literally with the log in ArgumentCountsAreEnforced.
ConsoleFunction(testTwoToThree, void, 2, 3, "testTwoToThree(a [, b])") {
    gLastArgc = argc;
}
// A maximum of 0 means no upper limit: a call with six arguments still runs and sees an argc of 7.
ConsoleFunction(testAnyCount, void, 0, 0, "") {
    gLastArgc = argc;
}
ConsoleFunction(testInt, S32, 1, 1, "") { return -5; }
ConsoleFunction(testFloat, F32, 1, 1, "") { return 0.5f; }
ConsoleFunction(testBool, bool, 1, 1, "") { return true; }
ConsoleFunction(testString, const char*, 1, 1, "") { return "text"; }

namespace {

// Looks the function up in the global namespace and invokes it as native code would. An unknown
// name fails the test and returns an empty text instead of dereferencing the null entry. The
// arguments come by value because the name is inserted into them.
const char* call(const char* name, std::vector<const char*> args) {
    Namespace::Entry* entry = Namespace::global()->lookupEntry(internString(name));
    EXPECT_NE(entry, nullptr) << name;
    if (!entry) {
        return "";
    }
    // argv[0] is the function name, so argc is one more than the number of arguments given by the
    // test.
    args.insert(args.begin(), name);
    return entry->invoke(static_cast<S32>(args.size()), args.data(), &gEvalState);
}

} // namespace

TEST(ConsoleRegistration, ArgumentCountsAreEnforced) {
    struct Case { std::vector<const char*> args; bool runs; };
    const Case cases[] = {
        {{}, false},
        {{"a"}, true},
        {{"a", "b"}, true},
        {{"a", "b", "c"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size());
        CapturedLog log;
        gLastArgc = 0;
        // A void function that ran and a refused call both give the empty text, so only gLastArgc
        // and the log tell the two apart.
        EXPECT_STREQ(call("testTwoToThree", c.args), "");
        EXPECT_EQ(gLastArgc, c.runs ? static_cast<S32>(c.args.size()) + 1 : 0);
        if (c.runs) {
            EXPECT_TRUE(log.lines().empty());
            continue;
        }
        // An assertion rather than an expectation, because the lines below index into the log.
        ASSERT_EQ(log.lines().size(), 2u);
        // The function belongs to the global namespace, and "(null)" stands where a namespace name
        // would be.
        EXPECT_EQ(log.lines()[0].text, "[Wrn][Script ] (null)::testTwoToThree - wrong number "
                                       "of arguments. (no scope)() <- (no scope)()");
        EXPECT_EQ(log.lines()[1].text, "[Wrn][Script ] usage: testTwoToThree(a [, b])");
    }
    gLastArgc = 0;
    call("testAnyCount", {"1", "2", "3", "4", "5", "6"});
    EXPECT_EQ(gLastArgc, 7);
}

TEST(ConsoleRegistration, ResultsBecomeText) {
    EXPECT_STREQ(call("testInt", {}), "-5");
    EXPECT_STREQ(call("testFloat", {}), "0.5");
    EXPECT_STREQ(call("testBool", {}), "1");
    EXPECT_STREQ(call("testString", {}), "text");
}

TEST(ConsoleRegistration, TheRecordConstructedFirstWins) {
    EXPECT_STREQ(call("testDuplicateName", {}), "first");
}

TEST(ConsoleRegistration, NamesIgnoreCase) {
    EXPECT_STREQ(call("TESTstring", {}), "text");
    EXPECT_TRUE(Con::isFunctionDefined("testint"));
    EXPECT_FALSE(Con::isFunctionDefined("neverRegisteredAnywhere"));
}

namespace {
// Builds Base <- Middle <- Leaf with methods at each level.
class NamespaceChain : public testing::Test {
protected:
    static const char* method(SimObject*, S32, const char**) { return ""; }

    // The parent is the first argument of setNamespaceParent and the child the second. Middle
    // defines "shared" again, which hides the one in Base from Middle and Leaf. A failed assertion
    // here keeps the test body from running.
    void SetUp() override {
        mBase = Con::namespaceByName((mPrefix + "Base").c_str());
        mMiddle = Con::namespaceByName((mPrefix + "Middle").c_str());
        mLeaf = Con::namespaceByName((mPrefix + "Leaf").c_str());
        ASSERT_TRUE(Con::setNamespaceParent(mBase, mMiddle));
        ASSERT_TRUE(Con::setNamespaceParent(mMiddle, mLeaf));
        add(mBase, "shared");
        add(mBase, "baseOnly");
        add(mMiddle, "shared");
        add(mLeaf, "leafOnly");
    }
    // The table switch is static and outlives the fixture, so it is turned off again for the tests
    // that follow.
    void TearDown() override { Namespace::setTablesEnabled(false); }

    void add(Namespace* space, const char* name) {
        space->addStringEntry(internString(name), method, "", 0, 0);
    }
    // Gives the namespace whose entry the lookup found, which may be an ancestor of the one asked:
    // "baseOnly" looked up in Leaf gives Base. Null means that nothing was found.
    Namespace* owner(Namespace* space, const char* name) {
        Namespace::Entry* entry = space->lookupEntry(internString(name));
        return entry ? entry->owner : nullptr;
    }

    // GoogleTest builds a new fixture for each test, so each one gets its own prefix, such as
    // chain1 and then chain2. With shared names, the links made by an earlier test would still be
    // there and the link counts would be off.
    std::string mPrefix = "chain" + std::to_string(++smCounter);
    Namespace* mBase = nullptr;
    Namespace* mMiddle = nullptr;
    Namespace* mLeaf = nullptr;
    static int smCounter;
};
int NamespaceChain::smCounter = 0;
} // namespace

TEST_F(NamespaceChain, LinearWalkAndTablesAgree) {
    // ownerLevel is an index into levels, from 0 for Base to 2 for Leaf; -1 means that no
    // namespace in the chain has the name.
    struct Case { const char* name; int ownerLevel; };
    const Case cases[] = {{"shared", 1}, {"baseOnly", 0}, {"leafOnly", 2}, {"missing", -1}};
    // The tables go on in the second turn and stay on for the table size checks after the loop.
    for (bool tables : {false, true}) {
        Namespace::setTablesEnabled(tables);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (tables ? " with tables" : " linear"));
            Namespace* levels[] = {mBase, mMiddle, mLeaf};
            Namespace* expected = c.ownerLevel < 0 ? nullptr : levels[c.ownerLevel];
            EXPECT_EQ(owner(mLeaf, c.name), expected);
        }
    }
    // A namespace without own entries shares its parent's table.
    Namespace* empty = Con::namespaceByName((mPrefix + "EmptyChild").c_str());
    ASSERT_TRUE(Con::setNamespaceParent(mLeaf, empty));
    EXPECT_EQ(owner(empty, "shared"), mMiddle);
    EXPECT_EQ(empty->tableSize(), mLeaf->tableSize());
    // Four entries in the chain: 4 + 2 + 1 = 7 slots.
    EXPECT_EQ(mLeaf->tableSize(), 7u);
}

TEST_F(NamespaceChain, TablesFollowLaterDefinitions) {
    Namespace::setTablesEnabled(true);
    // This lookup runs with tables before the new definition is added, so the next one shows that
    // an earlier answer is not kept.
    EXPECT_EQ(owner(mLeaf, "shared"), mMiddle);
    add(mLeaf, "shared");
    EXPECT_EQ(owner(mLeaf, "shared"), mLeaf);
    EXPECT_EQ(owner(mMiddle, "shared"), mMiddle);
}

TEST_F(NamespaceChain, ParentLinksCannotChangeButRelinkCounts) {
    CapturedLog log;
    // SetUp made this link once already; repeating it succeeds silently and raises the count to 2.
    EXPECT_TRUE(Con::setNamespaceParent(mMiddle, mLeaf));
    EXPECT_EQ(mLeaf->linkCount(), 2);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_FALSE(Con::setNamespaceParent(mBase, mLeaf));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[Err][General] Error: cannot change namespace parent linkage "
                                   "for " + mPrefix + "Leaf from " + mPrefix + "Middle to " +
                                   mPrefix + "Base.");
    EXPECT_EQ(mLeaf->parent(), mMiddle);

    // Each unlink takes back one link: the count goes from 2 to 1 and the parent stays, then to 0
    // and the parent is cleared. A third call finds no link and returns false.
    EXPECT_TRUE(mLeaf->unlinkParent(mMiddle));
    EXPECT_EQ(mLeaf->parent(), mMiddle); // one link is left
    EXPECT_TRUE(mLeaf->unlinkParent(mMiddle));
    EXPECT_EQ(mLeaf->parent(), nullptr);
    // Leaf has no "shared" of its own, so without a parent the name is no longer found.
    EXPECT_EQ(owner(mLeaf, "shared"), nullptr);
    EXPECT_FALSE(mLeaf->unlinkParent(mMiddle));
}

TEST_F(NamespaceChain, ChainDescriptionAndMethodDump) {
    Namespace::setTablesEnabled(true);
    EXPECT_EQ(std::string(Namespace::describeChain(mLeaf)),
              mPrefix + "Leaf -> " + mPrefix + "Middle -> " + mPrefix + "Base");
    CapturedLog log;
    Namespace::dumpMethods(mLeaf);
    std::vector<std::string> lines;
    for (const CapturedLog::Line& line : log.lines()) {
        lines.push_back(line.text.substr(std::string("[Inf][General] ").size()));
    }
    // The dump runs from the root down, opposite to describeChain. A name is listed once: "shared"
    // appears under Base, so Middle shows 0 methods although lookups from Leaf resolve to Middle's
    // entry.
    const std::vector<std::string> expected = {
        "  2 Methods from " + mPrefix + "Base:",
        "   baseOnly                                () eng",
        "   shared                                  () eng",
        "  0 Methods from " + mPrefix + "Middle:",
        "  1 Methods from " + mPrefix + "Leaf:",
        "   leafOnly                                () eng",
    };
    EXPECT_EQ(lines, expected);
}

TEST(NamespaceTables, AChainWithoutEntriesHasOneSlot) {
    Namespace::setTablesEnabled(true);
    Namespace* lonely = Con::namespaceByName("lonelyNamespaceWithoutEntries");
    EXPECT_EQ(lonely->lookupEntry(internString("anything")), nullptr);
    EXPECT_EQ(lonely->tableSize(), 1u);
    // This test has no fixture whose TearDown would reset the switch.
    Namespace::setTablesEnabled(false);
}

namespace {

// The number a marker's name ends with.
U32 markerNumber(const Namespace::Entry* marker) {
    const std::string name = marker->name;
    // The last underscore is the one that matters, so a group name may contain others: "A_B_12"
    // gives 12. A name without digits after it makes std::stoul throw.
    return U32(std::stoul(name.substr(name.rfind('_') + 1)));
}

} // namespace

TEST(NamespaceGroups, MarkersAreNamedAndNeverCalled) {
    // The two counts that number the markers are the process's, and other tests add markers
    // too: a probe of each in a namespace of its own gives the numbers the next ones take.
    Namespace* probes = Con::namespaceByName("groupCountProbes");
    probes->addGroupBegin("BeginProbe", nullptr);
    probes->addGroupEnd("EndProbe", nullptr);
    // New entries go to the front of the list, so the end probe is the head and the begin probe,
    // added before it, is next. Swapping the two calls above would mix up the counts.
    const U32 begins = markerNumber(probes->entries()->next) + 1;
    const U32 ends = markerNumber(probes->entries()) + 1;

    Namespace* space = Con::namespaceByName("groupedNamespace");
    space->addGroupBegin("Misc", "the misc group");
    space->addGroupEnd("Misc", nullptr);
    space->addGroupBegin("More", nullptr);
    // Begin and end markers count separately: the end marker does not advance the begin count.
    const std::string endName = "Misc_" + std::to_string(ends);
    // If begins and ends happen to be equal, both Misc markers have the same name, and the lookup
    // has to give the end marker, which was added later.
    Namespace::Entry* end = space->lookupEntry(internString(endName.c_str()));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->kind, Namespace::Entry::GroupEndKind);
    // The Misc begin marker took the number begins, so More gets the one after it: if begins is 5,
    // the name is More_6.
    const std::string moreName = "More_" + std::to_string(begins + 1);
    Namespace::Entry* more = space->lookupEntry(internString(moreName.c_str()));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->kind, Namespace::Entry::GroupBeginKind);
    EXPECT_STREQ(more->usage, "the misc group"); // reuses the last group usage
    const char* argv[] = {moreName.c_str()};
    EXPECT_STREQ(more->invoke(1, argv, &gEvalState), "");
}
