// The documentation dump through its script calls: class blocks with methods, function
// groups, overload notes and fields in groups, stub blocks, parents before children, and
// the global functions with and without a package.
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/namespace.h"
#include "console/simObject.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The usage texts below each take a different shape, so that one block in the dump shows how each
// shape is split into an argument list and a comment.
class DocDumpSample : public SimObject {
public:
    DECLARE_CONOBJECT(DocDumpSample, SimObject);
    // The parent's fields are left out, so the block shows only these.
    static void registerFields() {
        beginFieldGroup("Motion", "how it moves");
        // This field has a description and the next has none: the dump prints the description and
        // a blank line inside the first comment, while count gets just the opening and closing
        // lines.
        declareScalarField("speed", TypeF32, Offset(mSpeed, DocDumpSample), "metres per second");
        declareScalarField("count", TypeS32, Offset(mCount, DocDumpSample));
        endFieldGroup("Motion");
        // Declared after the group is closed, so it lands below the closing marker, with
        // "deprecated" in place of a type and a fixed note as its text.
        declareDeprecatedField("oldSpeed");
    }

    F32 mSpeed = 0;
    S32 mCount = 0;
};
IMPLEMENT_CONOBJECT(DocDumpSample);

// The text in the parentheses becomes the argument list, giving setSpeed(obj, 5). The rest becomes
// the comment with its leading blank kept, which is why the expected line has two spaces after the
// opener.
ConsoleMethod(DocDumpSample, setSpeed, void, 3, 3, "(obj, 5) sets the speed") {}
// Words before the parenthesis are dropped, and empty parentheses give an empty argument list.
ConsoleMethod(DocDumpSample, getSpeed, F32, 2, 2, "obj.getSpeed() the speed now") {
    return 0;
}
ConsoleMethod(DocDumpSample, describe, const char*, 3, 3, "describe(mode) how it looks") {
    return "";
}
// A usage text that starts with a semicolon gives a declaration with no comment line above it.
ConsoleMethod(DocDumpSample, isMoving, bool, 2, 2, "; internal") {
    return false;
}
// Without parentheses the whole text is the comment. No blank is left over from a split, so a
// single space follows the opener.
ConsoleMethod(DocDumpSample, plain, S32, 2, 2, "counts things") {
    return 0;
}

ConsoleFunction(docDumpGlobal, S32, 3, 3, "(a, b) adds") {
    return 0;
}

// The dump's lines, without the log prefix.
std::vector<std::string> dumpLines(const char* call) {
    // The capture has to exist before the script runs, because the dump is read from the log and
    // not from a return value.
    CapturedLog log;
    Con::evaluateScript(call, false, nullptr);
    std::vector<std::string> lines;
    for (const CapturedLog::Line& line : log.lines()) {
        // The tag is 10 characters long with its blank, so the text after it starts at at + 10. A
        // line without the tag is kept whole.
        const size_t at = line.text.find("[General] ");
        lines.push_back(at == std::string::npos ? line.text : line.text.substr(at + 10));
    }
    return lines;
}

// The block that opens with the header line, through its end and the empty line after it.
std::vector<std::string> block(const std::vector<std::string>& lines, const std::string& header,
                               size_t linesBefore = 0) {
    auto start = std::find(lines.begin(), lines.end(), header);
    // Stepping back linesBefore lines must not pass the first line. A missing header also gives an
    // empty block, which then differs from the expected one.
    if (start == lines.end() || size_t(start - lines.begin()) < linesBefore) {
        return {};
    }
    // The search starts at the header, so the closer of an earlier block can't match.
    auto end = std::find(start, lines.end(), "};");
    // The range taken ends at end + 2, so one line must follow the closer.
    if (end == lines.end() || end + 1 == lines.end()) {
        return {};
    }
    return std::vector<std::string>(start - linesBefore, end + 2);
}

// Gives lines.size() when the line is absent, so callers check the result against the size before
// using it as an index.
size_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// The index of the block header of the class, whatever its parent.
size_t headerOf(const std::vector<std::string>& lines, const std::string& name) {
    // The blank after the name keeps a longer name with the same beginning from matching:
    // "SimObject " does not match a header for "SimObjectList".
    const std::string start = "class  " + name + " ";
    return size_t(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& line) {
                                   return line.compare(0, start.size(), start) == 0;
                               }) -
                  lines.begin());
}

} // namespace

TEST(DocDump, AClassBlockHoldsItsMethodsGroupsOverloadsAndFields) {
    // Markers and methods go to the front of the list: the closer first, the opener last.
    Con::endFunctionGroup("DocDumpSample", "setSpeed", "(obj, fast) the faster form");
    // No method has this name, so there is no return type to take over and the dump prints
    // unknown_overload.
    Con::endFunctionGroup("DocDumpSample", "noSuchMethod", "(obj) never registered");
    // With nullptr for the description this gives the closing marker of the group. The later call
    // with a text gives the opener.
    Con::beginFunctionGroup("DocDumpSample", "Steps", nullptr);
    // Defined between the two marker calls, so it is listed inside the group. The dump shows its
    // type as Script and leaves out %this.
    Con::evaluateScript("function DocDumpSample::scriptedStep(%this) {}", false, nullptr);
    Con::beginFunctionGroup("DocDumpSample", "Steps", "the scripted steps");

    const std::vector<std::string> lines = dumpLines("dumpConsoleClasses();");
    const std::vector<std::string> expected = {
        "class  DocDumpSample : public SimObject {",
        "  public:",
        "",
        "   /*! @name Steps",
        "   ",
        "   the scripted steps",
        "   @{ */",
        "   virtual Script scriptedStep() {}",
        "   /// @}",
        "",
        "   /*!  never registered */",
        "   virtual unknown_overload noSuchMethod(obj) {}",
        "   /*!  the faster form */",
        "   virtual void setSpeed(obj, fast) {}",
        "   /*!  sets the speed */",
        "   virtual void setSpeed(obj, 5) {}",
        "   /*!  the speed now */",
        "   virtual float getSpeed() {}",
        "   /*!  how it looks */",
        "   virtual string describe(mode) {}",
        "   virtual bool isMoving() {}",
        "   /*! counts things */",
        "   virtual int plain() {}",
        "",
        "   /*! @name Motion",
        "   ",
        "   how it moves",
        "   @{ */",
        "   /*!",
        "   metres per second",
        "   ",
        "    */",
        "   float speed;",
        "   /*!",
        "    */",
        "   int count;",
        "   /// @}",
        "",
        "   /*!",
        "   @deprecated This member is deprecated, which means that its value is always "
        "undefined.",
        "    */",
        "   deprecated oldSpeed;",
        "};",
        "",
    };
    EXPECT_EQ(block(lines, "class  DocDumpSample : public SimObject {"), expected);
    EXPECT_LT(headerOf(lines, "SimObject"), headerOf(lines, "DocDumpSample"));
    // block() looks at the first match alone, so a repeated class would go unnoticed without this
    // count.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), expected[0]), 1);
}

TEST(DocDump, ANamespaceWithNeitherMethodsNorClassIsAStub) {
    // Naming the class on a ScriptObject is enough to make a namespace below ScriptObject, with no
    // method and no native class behind it.
    Con::evaluateScript("new ScriptObject() { class = \"DocDumpEmpty\"; };", false, nullptr);
    const std::vector<std::string> lines = dumpLines("dumpConsoleClasses();");
    const std::vector<std::string> expected = {
        "/// Stub class",
        "/// ",
        "/// @note This is a stub class to ensure a proper class hierarchy. No ",
        "///       information was available for this class.",
        "class  DocDumpEmpty : public ScriptObject {",
        "  public:",
        "};",
        "",
    };
    // The 4 takes in the note lines that stand above the header.
    EXPECT_EQ(block(lines, "class  DocDumpEmpty : public ScriptObject {", 4), expected);
    EXPECT_LT(headerOf(lines, "ScriptObject"), headerOf(lines, "DocDumpEmpty"));
}

TEST(DocDump, TheGlobalFunctionsOncePerPackageLayer) {
    // The same function is defined outside and inside a package, so the dump can list it once for
    // each active layer.
    Con::evaluateScript("function docDumpScripted(%x) {}\n"
                        "package DocDumpPack { function docDumpScripted(%x) { return 1; } };",
                        false, nullptr);
    struct Case {
        const char* what;
        const char* call;
        long scriptedCount;
    };
    const Case cases[] = {
        {"no package", "dumpConsoleFunctions();", 1},
        {"a package", "activatePackage(DocDumpPack); dumpConsoleFunctions(); "
                      "deactivatePackage(DocDumpPack);", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = dumpLines(c.call);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(indexOf(lines, "namespace Global {"), 0u);
        EXPECT_EQ(lines[lines.size() - 2], "};");
        EXPECT_EQ(lines.back(), "");
        const std::string declaration = "   virtual int docDumpGlobal(a, b) {}";
        const size_t at = indexOf(lines, declaration);
        // The line before the declaration is read next, so the test stops here if the declaration
        // is missing.
        ASSERT_LT(at, lines.size());
        EXPECT_EQ(lines[at - 1], "   /*!  adds */");
        // A native function stays listed once while the package is active; only the function that
        // the package redefines appears twice.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), declaration), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "   virtual Script docDumpScripted() {}"),
                  c.scriptedCount);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "   virtual void dumpConsoleFunctions() {}"),
                  1);
    }
}
