// Object fields and object text: the written form of objects and sets, "save" into files
// between the write markers (and its failures), reading saved text back, the field
// methods and dumps, and the dynamic-field dictionary's copies.
#include "console/simObject.h"

#include "console/consoleCall.h"
#include "console/consoleTypes.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "console/simFieldDictionary.h"
#include "console/simGroup.h"
#include "console/simTestSupport.h"
#include "core/memStream.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

// Checks how objects turn into script text and back, using an object whose declared fields are a
// number, a two-element array and a path. Objects are mostly built by running script, looked up by
// name, and written either to memory through scriptText or to disk through save. The saving tests
// share a fixture that brings up the resource manager and a working folder. The remaining tests
// read, set and dump fields by name, and copy field dictionaries directly. Named objects are
// visible to the whole process, so tests delete what they create.
class TextThing : public SimObject {
public:
    DECLARE_CONOBJECT(TextThing, SimObject);
    static void registerFields();
    // Counts the notifications, so a test can tell whether a field write went through the path
    // that reports changes.
    void onStaticModified(StringTableEntry fieldName) override { ++mModifiedCount; }

    S32 mCount = 0;
    S32 mSlots[2] = {};
    StringTableEntry mArt = nullptr;
    U32 mModifiedCount = 0;
};

IMPLEMENT_CONOBJECT(TextThing);

// Inherited fields are declared first, then these three, and the written text follows that order:
// internalName comes before textCount, and textArt is the last declared field.
void TextThing::registerFields() {
    Parent::registerFields();
    declareScalarField("textCount", TypeS32, Offset(mCount, TextThing));
    declareField("textSlots", TypeS32, Offset(mSlots, TextThing), 2);
    declareScalarField("textArt", TypeFilename, Offset(mArt, TextThing));
}

namespace {

// Writes the object at indent 0 into a 65536-byte memory buffer and returns the bytes up to the
// stream position. A test whose text is longer than that needs a larger buffer.
std::string scriptText(SimObject* object, U32 flags = 0) {
    std::vector<char> buffer(1 << 16);
    MemStream stream(U32(buffer.size()), buffer.data(), false, true);
    object->writeAsScript(stream, 0, flags);
    return std::string(buffer.data(), stream.tell());
}

// A missing object gives "(no object)", which keeps it apart from an unset field, which reads as
// an empty string.
std::string field(const char* objectName, const char* fieldName) {
    SimObject* object = Sim::lookupObject(objectName);
    return object ? object->getFieldByName(internString(fieldName), nullptr) : "(no object)";
}

// Saving needs the resource manager and a working folder to write in.
class SavedObjects : public testing::Test {
protected:
    void SetUp() override { ResManager::create(false); }
    // The working folder is a member of the fixture, so it still exists while the manager is
    // destroyed. TextGroup is deleted here rather than in the tests because a failed ASSERT ends a
    // test early.
    void TearDown() override {
        ResManager::destroy();
        deleteNamed("TextGroup");
    }

    std::string write(const std::string& path, const std::string& contents) {
        return mWorking.folder().write(path, contents);
    }
    std::string read(const std::string& path) {
        return TempDir::read(mWorking.folder().file(path));
    }

private:
    WorkingFolder mWorking;
};

// textZeta is set before textQuoted to show that dynamic fields are written sorted, not in the
// order they were set. One path lies under mods/saved, where the group is saved, and the other
// directly under mods, so both shortened path forms appear.
const char* const GroupSource = R"(
    new SimGroup(TextGroup) {
        textNote = "group note";
        new TextThing(TextFirst) {
            textCount = 7;
            textSlots[1] = 3;
            textArt = "mods/saved/art/x.png";
            textZeta = "last";
            textQuoted = "quote \" and\ttab";
        };
        new TextThing() {
            textArt = "mods/other.png";
        };
    };)";

// Expected text for a save into mods/saved: "mods/saved/art/x.png" becomes "./art/x.png" and
// "mods/other.png" becomes "~/other.png". Declared fields are indented three spaces more than
// their object and dynamic ones six, so inside the nested TextFirst they have 6 and 9 spaces.
// Array elements that were not set are still written, as 0, and a blank line parts the group's own
// fields from its members.
const char* const GroupText = "new SimGroup(TextGroup) {\r\n"
                              "      textNote = \"group note\";\r\n"
                              "\r\n"
                              "   new TextThing(TextFirst) {\r\n"
                              "      textCount = \"7\";\r\n"
                              "      textSlots[0] = \"0\";\r\n"
                              "      textSlots[1] = \"3\";\r\n"
                              "      textArt = \"./art/x.png\";\r\n"
                              "         textQuoted = \"quote \\\" and\\ttab\";\r\n"
                              "         textZeta = \"last\";\r\n"
                              "   };\r\n"
                              "   new TextThing() {\r\n"
                              "      textCount = \"0\";\r\n"
                              "      textSlots[0] = \"0\";\r\n"
                              "      textSlots[1] = \"0\";\r\n"
                              "      textArt = \"~/other.png\";\r\n"
                              "   };\r\n"
                              "};\r\n";

} // namespace

TEST(ObjectText, ObjectsWriteTheirFieldsInOrder) {
    // TextB is set before texta but written after it, because dynamic fields are sorted ignoring
    // case. A case-sensitive order would put the capital T first.
    run("new TextThing(TextAlone) { textCount = 2; textArt = \"mods/a.png\"; "
        "TextB = \"b\"; texta = \"a\"; internalName = \"inside\"; };");
    SimObject* object = Sim::lookupObject("TextAlone");
    ASSERT_TRUE(object);
    // Without a save the roots are empty: paths are written as they are.
    EXPECT_EQ(scriptText(object), "new TextThing(TextAlone) {\r\n"
                                  "   internalName = \"inside\";\r\n"
                                  "   textCount = \"2\";\r\n"
                                  "   textSlots[0] = \"0\";\r\n"
                                  "   textSlots[1] = \"0\";\r\n"
                                  "   textArt = \"mods/a.png\";\r\n"
                                  "      texta = \"a\";\r\n"
                                  "      TextB = \"b\";\r\n"
                                  "};\r\n");
    // An empty value removes a dynamic field, and with it its line.
    run("TextAlone.setFieldValue(texta, \"\");");
    EXPECT_EQ(scriptText(object).find("texta"), std::string::npos);
    deleteNamed("TextAlone");
}

TEST(ObjectText, SelectedOnlyWritesSelectedObjectsAtTheLevelOfTheirSet) {
    run("new SimGroup(TextSelection) { new SimObject(TextPicked) {}; new SimObject(TextLeft) {}; "
        "};");
    // The group itself is not selected, so its line and braces are skipped, and TextPicked is
    // written without the indent a member otherwise gets.
    Sim::lookupObject("TextPicked")->setSelected(true);
    EXPECT_EQ(scriptText(Sim::lookupObject("TextSelection"), SimObject::SelectedOnly),
              "new SimObject(TextPicked) {\r\n};\r\n");
    deleteNamed("TextSelection");
}

// Dynamic fields are never cut: long names and values are written whole.
TEST(ObjectText, LongDynamicFieldsAreWrittenWhole) {
    run("new SimObject(TextLong);");
    SimObject* object = Sim::lookupObject("TextLong");
    std::string name = "textLong" + std::string(300, 'n');
    std::string value(5000, 'v');
    // The array index is appended to the name: with "7" the value is stored under the
    // 308-character name followed by 7, which is the key used to read it back.
    object->setFieldByName(internString(name.c_str()), "7", value.c_str());
    EXPECT_EQ(object->getFieldByName(internString((name + "7").c_str()), nullptr), value);
    EXPECT_NE(scriptText(object).find("      " + name + "7 = \"" + value + "\";\r\n"),
              std::string::npos);
    deleteNamed("TextLong");
}

// A group saved, deleted and read back is the same group: the text it writes is the same.
TEST_F(SavedObjects, SavedObjectsReadBackTheSame) {
    run(GroupSource);
    SimObject* group = Sim::lookupObject("TextGroup");
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->save("mods/saved/objects.cs", false));
    std::string saved = read("mods/saved/objects.cs");
    EXPECT_EQ(saved, std::string("//--- OBJECT WRITE BEGIN ---\r\n") + GroupText +
                         "//--- OBJECT WRITE END ---\r\n");
    // The path roots must be empty again after the save, or text written later without a save
    // would have its paths shortened too.
    EXPECT_STREQ(Con::getVariableValue("$DocRoot"), "");
    EXPECT_STREQ(Con::getVariableValue("$ModRoot"), "");
    EXPECT_FALSE(std::filesystem::exists("mods/saved/objects.cs.tmp"));

    // The first group has to go before the text runs, so that the lookups below find the objects
    // made from the text.
    group->deleteSelf();
    // The text runs under the path of the saved file, because "./" and "~/" are expanded relative
    // to it: "./art/x.png" reads back as "mods/saved/art/x.png".
    run(saved, "mods/saved/objects.cs");
    group = Sim::lookupObject("TextGroup");
    ASSERT_TRUE(group);
    EXPECT_EQ(field("TextFirst", "textArt"), "mods/saved/art/x.png");
    EXPECT_EQ(field("TextFirst", "textQuoted"), "quote \" and\ttab");
    // textSlots[1] must land in the declared array, not in a dynamic field named textSlots1.
    EXPECT_EQ(field("TextFirst", "textSlots1"), "");
    EXPECT_EQ(static_cast<TextThing*>(Sim::lookupObject("TextFirst"))->mSlots[1], 3);
    // The second file is in the same folder, so the shortened paths come out the same and the two
    // files can be compared whole.
    ASSERT_TRUE(group->save("mods/saved/again.cs", false));
    EXPECT_EQ(read("mods/saved/again.cs"), saved);
}

// A new block replaces the old one where it stood, or goes to the end when the file has no
// markers. The text outside is kept, but its line ends become \r\n: "tail\rend" is written as
// "tail\r\nend\r\n", with an ending added to the last line.
TEST_F(SavedObjects, TextAroundTheMarkersIsKept) {
    run("new SimGroup(TextGroup);");
    SimObject* group = Sim::lookupObject("TextGroup");
    const std::string block = "//--- OBJECT WRITE BEGIN ---\r\nnew SimGroup(TextGroup) {\r\n};\r\n"
                              "//--- OBJECT WRITE END ---\r\n";
    // The file's text before the save, and the text the new block then has before and after it.
    struct Case {
        const char* name;
        const char* before;
        const char* head;
        const char* tail;
    };
    const Case cases[] = {
        {"markers",
         "// head\n//--- OBJECT WRITE BEGIN ---\nold\r\n//--- OBJECT WRITE END ---\ntail\rend",
         "// head\r\n", "tail\r\nend\r\n"},
        {"no markers", "a\r\nb", "a\r\nb\r\n", ""},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases reuse one path, so the manager's entry from the previous pass is dropped, and
        // the newly written file is registered before the save.
        ResManager::get()->removeFile("mods/kept.cs");
        write("mods/kept.cs", c.before);
        ResManager::get()->addFile("mods/kept.cs");
        ASSERT_TRUE(group->save("mods/kept.cs", false));
        EXPECT_EQ(read("mods/kept.cs"), c.head + block + c.tail);
    }
}

// A save that cannot be completed leaves the file as it was.
TEST_F(SavedObjects, AFailedSaveLeavesTheFile) {
    run("new SimGroup(TextGroup);");
    SimObject* group = Sim::lookupObject("TextGroup");
    write("mods/locked.cs", "keep me\r\n");
    // A directory with something in it sits where the save puts its temporary file, so that file
    // cannot be created, nor can the directory be removed as an empty one could.
    std::filesystem::create_directories("mods/locked.cs.tmp/blocker");
    CapturedLog log;
    EXPECT_FALSE(group->save("mods/locked.cs", false));
    EXPECT_EQ(read("mods/locked.cs"), "keep me\r\n");
    // Two targets are refused for their paths: one climbs out of the working folder, the other is
    // absolute. Together with the blocked save they account for the three logged errors.
    EXPECT_FALSE(group->save("../outside.cs", false));
    EXPECT_EQ(run("return TextGroup.save(\"/absolute.cs\");"), "0");
    EXPECT_EQ(log.containing("SimObject::save: cannot").size(), 3u);
}

TEST(ObjectFields, FieldMethods) {
    // The indexes are folded into the field name: textPos[1, 2] is stored as textPos1_2.
    run("new TextThing(TextFields) { textCount = 4; textPos[1, 2] = \"p\"; };");
    struct Case {
        const char* script;
        const char* value;
    };
    // The cases run in order on one object, so later ones see earlier changes. The third joins two
    // results: setFieldValue answers 1 and the field then reads 9, giving "19".
    const Case cases[] = {
        {"return TextFields.getFieldValue(textCount);", "4"},
        {"return TextFields.getFieldValue(textPos1_2);", "p"},
        {"return TextFields.setFieldValue(textCount, 9) @ TextFields.textCount;", "19"},
        {"return TextFields.hasFieldValue(\"textPos[1, 2]\");", "1"},
        {"return TextFields.hasFieldValue(\"textPos [1]\");", "0"},
        {"return TextFields.hasFieldValue(textCount);", "1"},
        {"return TextFields.hasFieldValue(textSlots);", "0"}, // two elements, no index
        {"TextFields.setFieldValue(textPos1_2, \"\"); return TextFields.hasFieldValue(textPos1_2);",
         "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), c.value);
    }
    deleteNamed("TextFields");
}

TEST(ObjectFields, DumpsListFieldsSortedIgnoringCase) {
    // textArt is left unset and gets no line in the dump, while the unset array elements are
    // listed as 0.
    run("new TextThing(TextDumped) { textCount = 1; textZed = \"z\"; TextApple = \"a\"; };");
    CapturedLog log;
    run("TextDumped.dumpFields();");
    std::vector<std::string> texts;
    for (const CapturedLog::Line& line : log.lines()) {
        // Past the level and system prefix, when there is one.
        std::string text = line.text;
        texts.push_back(text[0] == '[' ? text.substr(text.find("] ") + 2) : text);
    }
    std::string id = std::to_string(Sim::lookupObject("TextDumped")->getId());
    EXPECT_EQ(texts, (std::vector<std::string>{
                         id + "-TextThing-TextDumped", "Member Fields:", "  textCount = \"1\"",
                         "  textSlots[0] = \"0\"", "  textSlots[1] = \"0\"",
                         "Tagged Fields:", "  TextApple = \"a\"", "  textZed = \"z\""}));
    deleteNamed("TextDumped");
}

// Natively set fields skip the checks of script sets; editor state lives in dynamic fields.
TEST(ObjectFields, NativeFieldAccessAndEditorState) {
    TextThing* thing = registered(new TextThing);
    ASSERT_TRUE(thing);
    // assignFieldByName converts the text to the field's type without calling onStaticModified,
    // and answers false for a name that is not declared.
    EXPECT_TRUE(thing->assignFieldByName("textCount", "12"));
    EXPECT_EQ(thing->mCount, 12);
    EXPECT_EQ(thing->mModifiedCount, 0u);
    EXPECT_FALSE(thing->assignFieldByName("textNoSuchField", "1"));
    EXPECT_FALSE(thing->isLocked());
    thing->setLocked(true);
    thing->setNoShow(true);
    EXPECT_TRUE(thing->isLocked());
    EXPECT_TRUE(thing->isNoShow());
    // The two flags are stored as different texts, "true" and "1", so code that reads the
    // dictionary directly cannot compare both with the same string.
    EXPECT_STREQ(thing->getFieldDictionary()->getValue(internString("locked")), "true");
    EXPECT_STREQ(thing->getFieldDictionary()->getValue(internString("noShow")), "1");
    thing->setLocked(false);
    EXPECT_FALSE(thing->isLocked());
    thing->deleteSelf();
}

TEST(ObjectFields, DictionaryCopiesKeepTheirOwnFields) {
    SimFieldDictionary from;
    SimFieldDictionary to;
    StringTableEntry shared = internString("textShared");
    StringTableEntry own = internString("textOwn");
    from.setValue(shared, "from");
    to.setValue(shared, "to");
    to.setValue(own, "mine");
    U32 changes = to.changeCount();
    // Copying merges: the shared field takes the source's value, and the other stays because the
    // source lacks it. The one copied field raises the change count by 1.
    to.assignFrom(from);
    EXPECT_STREQ(to.getValue(shared), "from");
    EXPECT_STREQ(to.getValue(own), "mine");
    EXPECT_EQ(to.changeCount(), changes + 1);
    // Here source and target are the same dictionary, and next a field is set from its own current
    // value. Neither step may lose the old text before it has been copied.
    to.assignFrom(to);
    to.setValue(own, to.getValue(own));
    EXPECT_STREQ(to.getValue(own), "mine");
    EXPECT_STREQ(to.getValue(shared), "from");
}
