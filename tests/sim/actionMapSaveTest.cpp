// Saving key-binding maps as script and reading them back through exec: the same bindings,
// whole long commands, the file's header lines, appending, logging and refused paths.
#include "sim/actionMap.h"

#include "actionMapTestSupport.h"
#include "core/resManager.h"
#include "support/capturedLog.h"
#include "support/workingFolder.h"

#include <sstream>

using ActionMapTest::dispatch;

namespace {

// Every binding of a map, one line each, in map and node order.
std::string describeBindings(const ActionMap& map) {
    // Because the order of maps and nodes is part of the text, equal texts mean equal bindings in
    // equal order. A missing function or command is written as "-", which keeps it apart from an
    // empty one: a null command gives [-] and an empty one [].
    std::ostringstream text;
    for (const std::unique_ptr<ActionMap::DeviceMap>& device : map.deviceMaps()) {
        for (const ActionMap::Node& node : device->nodes) {
            text << device->deviceType << ' ' << device->deviceInst << ' ' << node.modifiers << ' '
                 << node.action << ' ' << node.flags << ' ' << node.deadZoneBegin << ' '
                 << node.deadZoneEnd << ' ' << node.scale << ' '
                 << (node.function ? node.function : "-") << " ["
                 << (node.makeCommand ? node.makeCommand.get() : "-") << "] ["
                 << (node.breakCommand ? node.breakCommand.get() : "-") << "]\n";
        }
    }
    return text.str();
}

} // namespace

// Adds the resource manager around the base fixture and takes it down in reverse order. The
// working folder is a member, so it exists before SetUp and is still there during TearDown.
class ActionMapSave : public ActionMapFixture {
protected:
    void SetUp() override {
        ActionMapFixture::SetUp();
        ResManager::create(false);
    }
    void TearDown() override {
        ResManager::destroy();
        ActionMapFixture::TearDown();
    }

    // Takes the same relative path as the script's save call and looks it up in the working
    // folder.
    std::string readFile(const std::string& path) const {
        return TempDir::read(mWorking.folder().file(path));
    }

    // Runs the saved file; the map it builds replaces the one the fixture deletes.
    ActionMap* reload(const char* path, const char* name) {
        // The saved script deletes the map of that name, so the old pointer must leave mMaps
        // before exec, while the lookup can still find it. Left in, it would be deleted a second
        // time by the fixture. The name has to belong to a map that is in mMaps, since erase needs
        // a valid position.
        mMaps.erase(std::find(mMaps.begin(), mMaps.end(), Sim::lookupObject(name)));
        EXPECT_EQ(ActionMapTest::value(std::string("exec(\"") + path + "\")"), "1");
        ActionMap* map = static_cast<ActionMap*>(Sim::lookupObject(name));
        // If the script built no map, null goes back to the caller, which asserts on it, and
        // nothing is added for the fixture to delete.
        if (map) {
            mMaps.push_back(map);
        }
        return map;
    }

    WorkingFolder mWorking;
};

TEST_F(ActionMapSave, ASavedMapReadsBackAsTheSameBindings) {
    const std::string longText(5000, 'x');
    makeMap("amSaved");
    // The bindings cover what a file could lose: dead zone and scale, device instances, the two
    // different minus keys, and a command with an escaped quote, backslash, tab and line end.
    run("amSaved.bind(keyboard, \"shift-ctrl a\", fA);"
        "amSaved.bind(mouse0, xaxis, SDI, \"-0.1 0.1\", 2.5, fB);"
        "amSaved.bind(joystick1, button5, RI, fC);"
        "amSaved.bind(joystick1, upov2, fC);"
        "amSaved.bind(keyboard, numpadminus, fD);"
        "amSaved.bind(keyboard, \"-\", fD);"
        "amSaved.bind(keyboard, lessthan, fA);"
        "amSaved.bind(keyboard, \"alt anykey\", fB);"
        "amSaved.bindCmd(keyboard, c, \"$amLog = \\\"q\\\\\\\"b\\\\\\\\c\\td\\n\\\";\", \"\");"
        "");
    // Longer than a script string literal may be, so bound natively.
    std::string longCommand = "$amLong = \"\"";
    // Cuts the text into five pieces of 1000, each a string literal of its own, joined with the
    // script's @ operator. The command is thus longer than 5000 characters although no single
    // literal is.
    for (size_t at = 0; at < longText.size(); at += 1000) {
        longCommand += " @ \"" + longText.substr(at, 1000) + "\"";
    }
    longCommand += ";";
    // The make command is empty and the long one is the break command, so it runs when the key is
    // released.
    static_cast<ActionMap*>(Sim::lookupObject("amSaved"))
        ->processBindCmd("keyboard", "opt c", "", longCommand.c_str());
    const std::string before =
        describeBindings(*static_cast<ActionMap*>(Sim::lookupObject("amSaved")));
    // Without this, a command cut short while binding would look the same before and after the
    // file, and the comparison would still hold.
    ASSERT_NE(before.find(longCommand), std::string::npos);

    run("amSaved.save(\"keys/binds.cs\");");
    ActionMap* reloaded = reload("keys/binds.cs", "amSaved");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(describeBindings(*reloaded), before);

    // The long command runs whole.
    reloaded->push();
    // The press comes before the release that runs the command. 0x40 is just one of the two opt
    // bits, and it is enough to match the binding made with "opt c".
    dispatch(ActionMapTest::keyEvent(InputEvent::KeyA + 2, InputEvent::Make, 0x40));
    dispatch(ActionMapTest::keyEvent(InputEvent::KeyA + 2, InputEvent::Break, 0x40));
    EXPECT_EQ(Con::getVariableValue("$amLong"), longText);
}

TEST_F(ActionMapSave, TheFileStartsWithItsHeaderAndAppendingAddsOnlyTheMapLines) {
    makeMap("amKeys");
    run("amKeys.bind(keyboard1, \"shift a\", fA); amKeys.bind(joystick2, xaxis, fB);"
        "amKeys.bindCmd(keyboard, b, \"go();\", \"\");");
    run("amKeys.save(\"keys/map.cs\");");
    // The first line deletes any map of that name, so running the file replaces it. The instance
    // of keyboard1 is not written while that of joystick2 is, and every line ends in a carriage
    // return and line feed.
    const std::string lines = "amKeys.delete();\r\nnew ActionMap(amKeys);\r\n"
                              "amKeys.bind(keyboard, \"shift a\", fA);\r\n"
                              "amKeys.bind(joystick2, \"xaxis\", fB);\r\n"
                              "amKeys.bindCmd(keyboard, \"b\", \"go();\", \"\");\r\n";
    EXPECT_EQ(readFile("keys/map.cs"), "// Ostrel Input Map File\r\n" + lines);
    // The second argument asks for appending: the map's lines follow the old ones, and the header
    // is not repeated.
    run("amKeys.save(\"keys/map.cs\", true);");
    EXPECT_EQ(readFile("keys/map.cs"), "// Ostrel Input Map File\r\n" + lines + lines);

    // A binding made on keyboard1 comes back on keyboard 0.
    ActionMap* reloaded = reload("keys/map.cs", "amKeys");
    // The file now holds the map twice. Its second half deletes what the first half built, so one
    // map remains under the name.
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->deviceMaps()[0]->deviceType, U32(InputEvent::KeyboardDevice));
    EXPECT_EQ(reloaded->deviceMaps()[0]->deviceInst, 0u);
}

TEST_F(ActionMapSave, WithoutAFileNameEachBindingLineIsLogged) {
    makeMap("amLogged");
    run("amLogged.bind(keyboard, a, fA); amLogged.bindCmd(keyboard, b, \"say(\\\"hi\\\");\", "
        "\"\");");
    // Starts after the bindings are made, so only what save itself writes is captured.
    CapturedLog log;
    run("amLogged.save();");
    std::vector<std::string> texts;
    for (const CapturedLog::Line& line : log.containing("amLogged")) {
        // Cuts off whatever the log puts before the map's name. The name is always found, because
        // the lines were selected by it.
        texts.push_back(line.text.substr(line.text.find("amLogged")));
    }
    // Only the binding lines are logged, without the delete and new lines of a file. The quotes
    // inside the command appear unescaped here, so the text is for reading and is not always valid
    // script.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"amLogged.bind(keyboard, \"a\", fA);",
                                        "amLogged.bindCmd(keyboard, \"b\", \"say(\"hi\");\", "
                                        "\"\");"}));
}

TEST_F(ActionMapSave, PathsOutsideTheWorkingFolderAreRefused) {
    makeMap("amRefused");
    // The four refusals are a step up to the parent folder, an absolute path, a colon in the name,
    // and a file name without any folder.
    for (const char* path : {"../escape.cs", "/tmp/absolute.cs", "keys/a:b.cs", "nofolder.cs"}) {
        SCOPED_TRACE(path);
        CapturedLog log;
        run(std::string("amRefused.save(\"") + path + "\");");
        EXPECT_EQ(
            log.containing(std::string("Unable to open file '") + path + "' for writing.").size(),
            1u);
    }
}

TEST_F(ActionMapSave, AnUnnamedMapReadsBackIntoAGlobal) {
    const std::string id = run("$amUnnamed = new ActionMap(); $amUnnamed.bind(keyboard, q, fA);"
                               "$amUnnamed.save(\"keys/unnamed.cs\"); return $amUnnamed;");
    ActionMap* original = static_cast<ActionMap*>(Sim::lookupObject(id.c_str()));
    ASSERT_NE(original, nullptr);
    // This map was made by the script and not by makeMap, so it is handed to the fixture here to
    // be deleted.
    mMaps.push_back(original);
    EXPECT_EQ(ActionMapTest::value("exec(\"keys/unnamed.cs\")"), "1");
    // With no name to recreate, the saved script stores its new map in this global variable, and
    // the map is looked up through the value held there.
    ActionMap* reloaded =
        static_cast<ActionMap*>(Sim::lookupObject(Con::getVariableValue("$ActionMap::unnamed")));
    ASSERT_NE(reloaded, nullptr);
    // Nothing deletes the original, as the file has no name for it. Both maps exist side by side,
    // and because they are distinct, both can go to the fixture without a double deletion.
    ASSERT_NE(reloaded, original);
    mMaps.push_back(reloaded);
    EXPECT_EQ(describeBindings(*reloaded), describeBindings(*original));
}

TEST_F(ActionMapSave, FunctionNamesThatAreNotPlainNamesAreQuotedAndReadBack) {
    makeMap("amNames");
    ActionMap* map = static_cast<ActionMap*>(Sim::lookupObject("amNames"));
    ASSERT_NE(map, nullptr);
    // Only a plain identifier is written bare. Empty text, words with a space, script words such
    // as if and true, names with "::", and numbers go into quotes, and a quote inside gets a
    // backslash.
    const struct {
        const char* key;
        const char* function;
        const char* written;
    } cases[] = {
        {"a", "", "\"\""},
        {"b", "two words", "\"two words\""},
        {"c", "if", "\"if\""},
        {"d", "true", "\"true\""},
        {"e", "Space::jump", "\"Space::jump\""},
        {"f", "12", "\"12\""},
        {"g", "say\"hi", "\"say\\\"hi\""},
        {"h", "plainName_2", "plainName_2"},
    };
    for (const auto& c : cases) {
        // Bound natively with the device, key and function as arguments, so the odd names reach
        // the map without first passing through the script parser.
        const char* argv[] = {"keyboard", c.key, c.function};
        ASSERT_TRUE(map->processBind(3, argv));
    }
    const std::string before = describeBindings(*map);
    run("amNames.save(\"keys/names.cs\");");
    const std::string file = readFile("keys/names.cs");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        // The searched text runs from the key to the line end, so a name with wrong or extra
        // quoting does not match.
        EXPECT_NE(file.find(std::string("amNames.bind(keyboard, \"") + c.key + "\", " + c.written +
                            ");\r\n"),
                  std::string::npos)
            << file;
    }
    ActionMap* reloaded = reload("keys/names.cs", "amNames");
    ASSERT_NE(reloaded, nullptr);
    // Shows that the quoted forms are read back as the same names, including the empty one, which
    // stays distinct from a missing function only if that was so before saving.
    EXPECT_EQ(describeBindings(*reloaded), before);
}
