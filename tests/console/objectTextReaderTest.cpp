// The object-text reader: object text read back into the objects script would build (fields,
// elements, escapes, nesting in groups and sets), and every text that is more than object
// text, or malformed, refused whole with one message and no object left behind.
#include "console/objectTextReader.h"

#include "console/consoleVariables.h"
#include "console/simGroup.h"
#include "console/simTestSupport.h"
#include "core/memStream.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string scriptText(SimObject* object) {
    std::vector<char> buffer(1 << 16);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    object->writeAsScript(stream, 0, 0);
    return std::string(buffer.data(), stream.tell());
}

U32 rootCount() {
    return Sim::rootGroup()->size();
}

bool read(ObjectTextReader& reader, const std::string& text) {
    return reader.read(text.data(), U32(text.size()), "pasted.gui");
}

const char* const Declared = R"(
    // A comment line.
    new SimGroup(ReadGroup) {
        note = "quote \" and\ttab";
        list[1] = -25;
        new SimObject(ReadFirst) {
            internalName = "first";
        };
        new SimSet(ReadSet) {
            new SimObject(ReadInSet) { };
        };
    };
    new SimObject("ReadSecond");
)";

TEST(ObjectTextReader, BuildsWhatTheSameTextBuildsAsScript) {
    run(Declared);
    const std::string fromScript = scriptText(find<SimObject>("ReadGroup"));
    const std::string setMembers = scriptText(find<SimObject>("ReadSet"));
    deleteNamed("ReadGroup");
    deleteNamed("ReadInSet");
    deleteNamed("ReadSecond");

    ObjectTextReader reader;
    ASSERT_TRUE(read(reader, Declared));
    ASSERT_EQ(reader.topLevel().size(), 2u);
    SimGroup* group = find<SimGroup>("ReadGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(reader.topLevel()[0], group);
    EXPECT_EQ(scriptText(group), fromScript);
    EXPECT_EQ(scriptText(find<SimObject>("ReadSet")), setMembers);
    EXPECT_EQ(std::string(group->getFieldByName(internString("list"), "1")), "-25");
    EXPECT_EQ(std::string(group->getFieldByName(internString("note"), nullptr)),
              "quote \" and\ttab");
    // A child of a group joins it; a child of a plain set joins "RootGroup" and the set.
    EXPECT_EQ(find<SimObject>("ReadFirst")->getGroup(), group);
    EXPECT_EQ(find<SimObject>("ReadInSet")->getGroup(), Sim::rootGroup());
    EXPECT_TRUE(find<SimSet>("ReadSet")->isMember(find<SimObject>("ReadInSet")));
    EXPECT_EQ(find<SimObject>("ReadSecond")->getGroup(), Sim::rootGroup());

    // Written text reads back into the same text.
    const std::string written = scriptText(group);
    deleteNamed("ReadGroup");
    deleteNamed("ReadInSet");
    ASSERT_TRUE(read(reader, written));
    EXPECT_EQ(scriptText(find<SimObject>("ReadGroup")), written);
    deleteNamed("ReadGroup");
    deleteNamed("ReadInSet");
    deleteNamed("ReadSecond");

    // Values may also be bare numbers and words, taken as their text.
    ASSERT_TRUE(read(reader, "new SimObject(ReadBare) { n = -2.5e1; w = plain; };"));
    EXPECT_EQ(std::string(find<SimObject>("ReadBare")->getFieldByName(internString("n"), nullptr)),
              "-2.5e1");
    EXPECT_EQ(std::string(find<SimObject>("ReadBare")->getFieldByName(internString("w"), nullptr)),
              "plain");
    deleteNamed("ReadBare");
}

TEST(ObjectTextReader, RefusesAnythingButDeclarationsAndLeavesNothing) {
    std::string deep;
    for (U32 i = 0; i <= ObjectTextReader::MaxDepth; ++i) {
        deep += "new SimGroup() {";
    }
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"new SimGroup(Bad) { a = b(); };", "\";\" after the field value"},
        {"new SimGroup(Bad) { a = 1 + 2; };", "malformed"},
        {"new SimGroup(Bad) {}; $sideEffect = 1;", "malformed"},
        {"new SimGroup(Bad) {}; sideEffect();", "\"new\" expected"},
        {"new SimGroup(Bad) { new SimObject(BadChild) {}; a = \"late\"; };", "\"}\" or a"},
        {"new SimGroup(Bad) { a = \"open; };", "malformed"},
        {"new SimGroup(Bad) { a = \"\\x4\"; };", "malformed"},
        {"new SimGroup(Bad) { new NoSuchClass() {}; };", "no class \"NoSuchClass\""},
        {"new SimGroup(Bad) { new SimDataBlock(BadBlock) {}; };", "not accepted here"},
        {"new SimGroup(Bad) { new SimObject(BadChild) {} };", "\";\" after a declaration"},
        {"new SimGroup(Bad) { a[] = \"x\"; };", "element index"},
        {deep, "nested too deep"},
    };
    Con::setVariableValue("$sideEffect", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const U32 before = rootCount();
        CapturedLog log;
        ObjectTextReader reader;
        EXPECT_FALSE(read(reader, c.text));
        EXPECT_EQ(rootCount(), before);
        EXPECT_EQ(Sim::lookupObject("Bad"), nullptr);
        EXPECT_EQ(Sim::lookupObject("BadChild"), nullptr);
        EXPECT_TRUE(reader.topLevel().empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("pasted.gui"), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find(c.message), std::string::npos) << log.lines()[0].text;
    }
    EXPECT_EQ(std::string(Con::getVariableValue("$sideEffect")), "0");
}

TEST(ObjectTextReader, TheFilterAndTheTopLevelLimitRefuseTheWholeText) {
    const U32 before = rootCount();
    ObjectTextReader setsOnly(
        [](const AbstractClassRep* rep) { return rep == SimSet::getStaticClassRep(); }, 1);
    CapturedLog log;
    EXPECT_FALSE(read(setsOnly, "new SimSet(Bad) {\n\n new SimGroup(BadChild) {}; };"));
    EXPECT_NE(log.lines().at(0).text.find("line 3"), std::string::npos);
    EXPECT_FALSE(read(setsOnly, "new SimSet(Bad) {}; new SimSet(Beside) {};"));
    EXPECT_EQ(Sim::lookupObject("Bad"), nullptr);
    EXPECT_EQ(rootCount(), before);
    ASSERT_TRUE(read(setsOnly, "new SimSet(Good) { new SimSet(GoodChild) {}; };"));
    EXPECT_TRUE(find<SimSet>("Good")->isMember(find<SimObject>("GoodChild")));
    deleteNamed("Good");
    deleteNamed("GoodChild");
}

} // namespace
