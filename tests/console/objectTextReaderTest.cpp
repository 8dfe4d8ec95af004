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

// Writes the object into a 64 KB buffer and returns just the bytes written, as told by the
// stream's position. The tests treat two object trees as the same when this text is the same.
std::string scriptText(SimObject* object) {
    std::vector<char> buffer(1 << 16);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    object->writeAsScript(stream, 0, 0);
    return std::string(buffer.data(), stream.tell());
}

// An object declared outside any group joins the root group, so an unchanged count after a refused
// read shows that no such object stayed behind.
U32 rootCount() {
    return Sim::rootGroup()->size();
}

// The name given here is the one the refusal test looks for in each logged message.
bool read(ObjectTextReader& reader, const std::string& text) {
    return reader.read(text.data(), U32(text.size()), "pasted.gui");
}

// The raw string keeps the backslashes, so the reader itself has to turn \" and \t into a quote
// and a tab. The two top-level objects also cover both ways to write a name, bare and in quotes.
const char* const Declared = R"(
    // A comment line.
    new SimGroup(OtrReadGroup) {
        otrNote = "quote \" and\ttab";
        otrList[1] = -25;
        new SimObject(OtrReadFirst) {
            internalName = "otrFirstInternal";
        };
        new SimSet(OtrReadSet) {
            new SimObject(OtrReadInSet) { };
        };
    };
    new SimObject("OtrReadSecond");
)";

// Runs the text as script, records what the objects write, deletes them, then reads the same text
// and compares. The deletion has to come before the read, or the lookups by name could find the
// script's objects instead of the reader's.
TEST(ObjectTextReader, BuildsWhatTheSameTextBuildsAsScript) {
    run(Declared);
    const std::string fromScript = scriptText(find<SimObject>("OtrReadGroup"));
    const std::string setMembers = scriptText(find<SimObject>("OtrReadSet"));
    deleteNamed("OtrReadGroup");
    // This object is in the root group and not in OtrReadGroup, as checked further down, so
    // deleting the group doesn't take it along.
    deleteNamed("OtrReadInSet");
    deleteNamed("OtrReadSecond");

    ObjectTextReader reader;
    ASSERT_TRUE(read(reader, Declared));
    // Nested objects are not counted: the text declares five objects inside or beside each other,
    // and just the outer group and OtrReadSecond are listed, in the order of the text.
    ASSERT_EQ(reader.topLevel().size(), 2u);
    SimGroup* group = find<SimGroup>("OtrReadGroup");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(reader.topLevel()[0], group);
    EXPECT_EQ(scriptText(group), fromScript);
    EXPECT_EQ(scriptText(find<SimObject>("OtrReadSet")), setMembers);
    EXPECT_EQ(std::string(group->getFieldByName(internString("otrList"), "1")), "-25");
    EXPECT_EQ(std::string(group->getFieldByName(internString("otrNote"), nullptr)),
              "quote \" and\ttab");
    // A child of a group joins it; a child of a plain set joins "RootGroup" and the set.
    EXPECT_EQ(find<SimObject>("OtrReadFirst")->getGroup(), group);
    EXPECT_EQ(find<SimObject>("OtrReadInSet")->getGroup(), Sim::rootGroup());
    EXPECT_TRUE(find<SimSet>("OtrReadSet")->isMember(find<SimObject>("OtrReadInSet")));
    EXPECT_EQ(find<SimObject>("OtrReadSecond")->getGroup(), Sim::rootGroup());

    // Written text reads back into the same text.
    const std::string written = scriptText(group);
    // Both names must be free before the written text is read, so that the comparison sees the new
    // objects. OtrReadSecond can stay, being no part of the group's text.
    deleteNamed("OtrReadGroup");
    deleteNamed("OtrReadInSet");
    ASSERT_TRUE(read(reader, written));
    EXPECT_EQ(scriptText(find<SimObject>("OtrReadGroup")), written);
    deleteNamed("OtrReadGroup");
    deleteNamed("OtrReadInSet");
    deleteNamed("OtrReadSecond");

    // Values may also be bare numbers and words, taken as their text.
    ASSERT_TRUE(read(
        reader, "new SimObject(OtrReadBare) { otrNumber = -2.5e1; otrWord = otrPlainWord; };"));
    // The number keeps its spelling: "-2.5e1" comes back as written and not as -25.
    EXPECT_EQ(
        std::string(
            find<SimObject>("OtrReadBare")->getFieldByName(internString("otrNumber"), nullptr)),
        "-2.5e1");
    EXPECT_EQ(std::string(
                  find<SimObject>("OtrReadBare")->getFieldByName(internString("otrWord"), nullptr)),
              "otrPlainWord");
    deleteNamed("OtrReadBare");
}

TEST(ObjectTextReader, RefusesAnythingButDeclarationsAndLeavesNothing) {
    std::string deep;
    // The loop runs up to and including MaxDepth, so the text opens MaxDepth + 1 groups. None of
    // them is closed, yet the message expected is the one about depth and not one about the
    // missing end.
    for (U32 i = 0; i <= ObjectTextReader::MaxDepth; ++i) {
        deep += "new SimGroup() {";
    }
    struct Case {
        std::string text;
        const char* message;
    };
    // Several rows start with a complete, valid declaration or child, which must be gone again
    // once the fault after it is met. The row with "late" is refused for its order alone: a field
    // may stand before the children, as in Declared, but not after them.
    const Case cases[] = {
        {"new SimGroup(OtrBad) { otrField = b(); };", "\";\" after the field value"},
        {"new SimGroup(OtrBad) { otrField = 1 + 2; };", "malformed"},
        {"new SimGroup(OtrBad) {}; $otrSideEffect = 1;", "malformed"},
        {"new SimGroup(OtrBad) {}; otrSideEffect();", "\"new\" expected"},
        {"new SimGroup(OtrBad) { new SimObject(OtrBadChild) {}; otrField = \"late\"; };",
         "\"}\" or a"},
        {"new SimGroup(OtrBad) { otrField = \"open; };", "malformed"},
        {"new SimGroup(OtrBad) { otrField = \"\\x4\"; };", "malformed"},
        {"new SimGroup(OtrBad) { new NoSuchClass() {}; };", "no class \"NoSuchClass\""},
        {"new SimGroup(OtrBad) { new SimDataBlock(OtrBadBlock) {}; };", "not accepted here"},
        {"new SimGroup(OtrBad) { new SimObject(OtrBadChild) {} };", "\";\" after a declaration"},
        {"new SimGroup(OtrBad) { otrField[] = \"x\"; };", "element index"},
        {deep, "nested too deep"},
    };
    // Starts at "0" so that the check after the loop would show if the row assigning 1 had been
    // carried out.
    Con::setVariableValue("$otrSideEffect", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const U32 before = rootCount();
        // A new capture for each row, so that the count of one line belongs to that row's text
        // alone.
        CapturedLog log;
        ObjectTextReader reader;
        EXPECT_FALSE(read(reader, c.text));
        EXPECT_EQ(rootCount(), before);
        EXPECT_EQ(Sim::lookupObject("OtrBad"), nullptr);
        EXPECT_EQ(Sim::lookupObject("OtrBadChild"), nullptr);
        EXPECT_TRUE(reader.topLevel().empty());
        // An assertion that stops the test, because the lines below read element 0.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].text.find("pasted.gui"), std::string::npos);
        EXPECT_NE(log.lines()[0].text.find(c.message), std::string::npos) << log.lines()[0].text;
    }
    EXPECT_EQ(std::string(Con::getVariableValue("$otrSideEffect")), "0");
}

// The filter compares for the exact class, so a SimGroup is refused although it derives from
// SimSet. The second argument allows one top-level object.
TEST(ObjectTextReader, TheFilterAndTheTopLevelLimitRefuseTheWholeText) {
    const U32 before = rootCount();
    ObjectTextReader setsOnly(
        [](const AbstractClassRep* rep) { return rep == SimSet::getStaticClassRep(); }, 1);
    CapturedLog log;
    EXPECT_FALSE(read(setsOnly, "new SimSet(OtrBad) {\n\n new SimGroup(OtrBadChild) {}; };"));
    EXPECT_NE(log.lines().at(0).text.find("line 3"), std::string::npos);
    EXPECT_FALSE(read(setsOnly, "new SimSet(OtrBad) {}; new SimSet(OtrBeside) {};"));
    EXPECT_EQ(Sim::lookupObject("OtrBad"), nullptr);
    EXPECT_EQ(rootCount(), before);
    // The same reader accepts a good text after two refusals, and the nested set doesn't count
    // towards the limit of one.
    ASSERT_TRUE(read(setsOnly, "new SimSet(OtrGood) { new SimSet(OtrGoodChild) {}; };"));
    EXPECT_TRUE(find<SimSet>("OtrGood")->isMember(find<SimObject>("OtrGoodChild")));
    deleteNamed("OtrGood");
    // The child of a plain set is not owned by it and needs its own deletion.
    deleteNamed("OtrGoodChild");
}

} // namespace
