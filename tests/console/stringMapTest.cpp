// StringMap: key order in both case modes, switching modes, positions, the script methods
// and the walk with forEach.
#include "console/stringMap.h"

#include "console/consoleObject.h"
#include "console/namespace.h"
#include "console/simObjectPtr.h"
#include "console/simTestSupport.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Exercises a sorted map of texts both directly in C++ and through its script methods. The entries
// are flattened in index order into "key=value" words, so one comparison checks order, spelling
// and contents together. Maps for script calls are created by class name and registered first,
// while the direct tests use plain local ones. The forEach test steers its callback through
// globals, which must be set before each walk and reset afterwards.
std::string keysOf(const StringMap& map) {
    std::string text;
    for (U32 i = 0; i < map.size(); ++i) {
        text += std::string(i ? " " : "") + map.getKey(i) + "=" + map.getValue(i);
    }
    return text;
}

// The class is set before registration, so the map already has it when it joins the simulation. A
// failed registration deletes the map and returns null.
StringMap* registeredMap(const char* className = "") {
    StringMap* map = static_cast<StringMap*>(AbstractClassRep::createByName("StringMap"));
    map->setModStaticFields(true);
    map->setFieldByName(internString("class"), nullptr, className);
    return registered(map);
}

std::vector<std::string> gVisits;
// Key that each visit removes; null leaves the map's entries alone. When set, each visit also puts
// the key "added".
const char* gRemoveDuring = nullptr;
bool gDeleteDuring = false;

void visit(SimObject* object, S32 argc, const char** argv) {
    // The key and value follow the method name and object in argv. They are copied before the map
    // is changed, as removing or deleting may release them.
    gVisits.push_back(std::string(argv[2]) + "=" + argv[3]);
    StringMap* map = static_cast<StringMap*>(object);
    if (gRemoveDuring) {
        map->remove(gRemoveDuring);
        // "added" sorts between "a" and "b", so a walk over the live map would reach it; the
        // expected visits show that it must not.
        map->put("added", "later");
    }
    if (gDeleteDuring) {
        // Deletion comes last because the map must not be touched after it.
        map->deleteSelf();
    }
}

} // namespace

TEST(StringMap, KeyOrderFollowsTheCaseModeAndSwitchingRebuilds) {
    struct Case {
        bool ignoreCase;
        std::vector<std::pair<const char*, const char*>> puts;
        std::string entries;
        bool switchTo; // the mode to switch to afterwards
        std::string afterSwitch;
    };
    // On a switch to ignoring case, the first of the clashing keys in the old order wins: "B"
    // precedes "b", so B=2 stays and b=1 is lost. A put that matches an existing key keeps the old
    // spelling and takes the new value. "_" moves ahead of "Z" because letters then compare as
    // lower case.
    const Case cases[] = {
        {false, {{"b", "1"}, {"B", "2"}, {"a", "3"}}, "B=2 a=3 b=1", true, "a=3 B=2"},
        {true, {{"Key", "1"}, {"KEY", "2"}}, "Key=2", false, "Key=2"},
        {false, {{"A", "1"}, {"a", "2"}}, "A=1 a=2", true, "A=1"},
        {false, {{"_", "1"}, {"Z", "2"}, {"a", "3"}}, "Z=2 _=1 a=3", true, "_=1 a=3 Z=2"},
        {false, {{"ab", "1"}, {"a", "2"}, {"", "3"}}, "=3 a=2 ab=1", true, "=3 a=2 ab=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entries);
        StringMap map(c.ignoreCase);
        for (const auto& put : c.puts) {
            map.put(put.first, put.second);
        }
        EXPECT_EQ(keysOf(map), c.entries);
        map.resetMap(c.switchTo);
        EXPECT_EQ(keysOf(map), c.afterSwitch);
        EXPECT_EQ(map.ignoresCase(), c.switchTo);
    }
}

TEST(StringMap, LookupsAndPositions) {
    StringMap map(false);
    map.put("c", "same");
    map.put("a", "x");
    map.put("b", "same");
    EXPECT_EQ(map.findKey("b"), 1);
    EXPECT_EQ(map.findKey("B"), -1);
    EXPECT_EQ(map.findValue("same"), 1); // b comes before c in key order
    EXPECT_EQ(map.findValue("SAME"), -1);
    EXPECT_STREQ(map.get("a"), "x");
    EXPECT_EQ(map.get("z"), nullptr);
    map.remove("a");
    map.remove("z");
    EXPECT_EQ(keysOf(map), "b=same c=same");
    CapturedLog log;
    // One past the last of two entries gives an empty text silently; only the empty map below
    // logs, so the log is checked before clear.
    EXPECT_STREQ(map.getKey(2), "");
    EXPECT_TRUE(log.lines().empty());
    map.clear();
    EXPECT_STREQ(map.getKey(0), "");
    EXPECT_STREQ(map.getValue(0), "");
    EXPECT_EQ(log.containing("StringMap::getKey called on empty map").size(), 1u);
    EXPECT_EQ(log.containing("StringMap::getValue called on empty map").size(), 1u);
}

TEST(StringMap, ScriptMethods) {
    StringMap* map = registeredMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getNamespace(), Con::namespaceByName("StringMap"));
    EXPECT_EQ(std::string(map->getFieldByName(internString("ignoreCase"), nullptr)), "0");
    callMethod(map, "put", {"b", "2"});
    callMethod(map, "put", {"a", "1"});
    callMethod(map, "put", {"B", "3"});
    CapturedLog log;
    struct Case {
        const char* method;
        std::vector<const char*> args;
        std::string expected;
    };
    // The order is B, a, b, as upper case sorts first. A missing key reads as an empty text here,
    // where the C++ get returns null.
    const Case cases[] = {
        {"size", {}, "3"},         {"get", {"b"}, "2"},        {"get", {"missing"}, ""},
        {"getKey", {"0"}, "B"},    {"getValue", {"2"}, "2"},   {"getKey", {"3"}, ""},
        {"getKey", {"-1"}, ""},    {"getValue", {"-1"}, ""},   {"findKey", {"a"}, "1"},
        {"findValue", {"3"}, "0"}, {"findValue", {"9"}, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(callMethod(map, c.method, c.args), c.expected);
    }
    EXPECT_TRUE(log.lines().empty());
    // Writing the field rebuilds the map at once, dropping b=2 in favour of B=3; removing "b"
    // afterwards therefore takes the "B" entry.
    map->setFieldByName(internString("ignoreCase"), nullptr, "1");
    EXPECT_EQ(keysOf(*map), "a=1 B=3");
    EXPECT_EQ(std::string(map->getFieldByName(internString("ignoreCase"), nullptr)), "1");
    callMethod(map, "remove", {"b"});
    EXPECT_EQ(callMethod(map, "size"), "1");
    callMethod(map, "clear");
    EXPECT_EQ(callMethod(map, "size"), "0");
    map->deleteSelf();
}

TEST(StringMap, ImportAndDuplicateNeedAMap) {
    StringMap* target = registeredMap();
    StringMap* source = registeredMap();
    SimObject* other = registered(new SimObject, "SmNotAMap");
    source->put("k", "source");
    source->put("s", "1");
    target->put("k", "target");
    target->put("t", "2");
    callMethod(target, "import", {idText(source).c_str()});
    EXPECT_EQ(keysOf(*target), "k=source s=1 t=2");
    callMethod(target, "duplicate", {idText(source).c_str()});
    EXPECT_EQ(keysOf(*target), "k=source s=1");
    // Duplicating a map onto itself must not clear the entries before they are read.
    callMethod(target, "duplicate", {idText(target).c_str()});
    EXPECT_EQ(keysOf(*target), "k=source s=1");
    CapturedLog log;
    callMethod(target, "import", {"SmNotAMap"});
    EXPECT_EQ(keysOf(*target), "k=source s=1");
    // A failed duplicate still empties the target, unlike a failed import. An object of the wrong
    // class is reported as not found, just like an unknown name.
    callMethod(target, "duplicate", {"SmNobody"});
    EXPECT_EQ(keysOf(*target), "");
    EXPECT_EQ(log.containing("Could not find simObject SmNotAMap - ").size(), 1u);
    EXPECT_EQ(log.containing("Could not find simObject SmNobody - ").size(), 1u);
    other->deleteSelf();
    source->deleteSelf();
    target->deleteSelf();
}

TEST(StringMap, ForEachVisitsInKeyOrderWhileTheMapChanges) {
    // Exactly four arguments are required, so visit can read argv[3] without checking argc.
    Con::namespaceByName("SmWalker")->addVoidEntry(internString("visit"), visit, "", 4, 4);
    struct Case {
        const char* removeDuring;
        bool deleteDuring;
        std::vector<std::string> visits;
    };
    // Removing "b" during the visit of "a" skips it, and deleting the map ends the walk after one
    // visit.
    const Case cases[] = {
        {nullptr, false, {"a=1", "b=2", "c=3"}},
        {"b", false, {"a=1", "c=3"}},
        {nullptr, true, {"a=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visits.size());
        StringMap* map = registeredMap("SmWalker");
        ASSERT_NE(map, nullptr);
        map->put("c", "3");
        map->put("a", "1");
        map->put("b", "2");
        gVisits.clear();
        gRemoveDuring = c.removeDuring;
        gDeleteDuring = c.deleteDuring;
        // Becomes null when the callback deletes the map, which keeps the cleanup below from
        // deleting it twice.
        SimObjectPtr<StringMap> alive(map);
        callMethod(map, "forEach", {"visit"});
        EXPECT_EQ(gVisits, c.visits);
        if (alive) {
            map->deleteSelf();
        }
    }
    gRemoveDuring = nullptr;
    gDeleteDuring = false;
}

TEST(StringMap, DumpValuesLogsEachEntry) {
    StringMap map(false);
    map.put("b", "2");
    map.put("a", "1");
    CapturedLog log;
    map.dumpValues();
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[0].text.find("a=1"), std::string::npos);
    EXPECT_NE(log.lines()[1].text.find("b=2"), std::string::npos);
}
