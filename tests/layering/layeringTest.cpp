// The layering of the engine: every include line of engine/ against the layers that
// docs/ARCHITECTURE.md draws, and the check itself on planted includes.
#include "layering/layerRules.h"

#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the include check on the project's own engine tree, then on small temporary trees, and the
// rule reader on made-up tables. The first two tests read the project's rules and library list
// through the helpers here, so a change to either can change their outcome; the third carries its
// own Markdown. Lists of problems are joined into one text, so that a failure prints each on its
// own line.
LayerRules projectRules(std::vector<std::string>* errors) {
    return parseLayerRules(TempDir::read(ENV_SOURCE_DIR "/docs/ARCHITECTURE.md"), errors);
}

std::vector<EngineLibrary> projectLibraries() {
    return parseLibraryList(TempDir::read(ENV_LIBRARY_LIST));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

} // namespace

TEST(Layering, TheEngineKeepsItsLayers) {
    std::vector<std::string> errors;
    LayerRules rules = projectRules(&errors);
    // EXPECT, not ASSERT: the includes are still checked when the rules have errors, so one run
    // shows both.
    EXPECT_TRUE(errors.empty()) << joined(errors);
    std::vector<EngineLibrary> libraries = projectLibraries();
    // With no libraries no file would have a place, each would be skipped, and the test would pass
    // without checking an include.
    ASSERT_FALSE(libraries.empty());
    std::vector<std::string> problems = checkIncludes(ENV_SOURCE_DIR "/engine", rules, libraries);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

// A small engine tree with one planted file, checked with the project's rules and
// libraries.
TEST(Layering, APlantedIncludeAgainstTheOrderIsFound) {
    struct Case {
        const char* file;
        const char* includes;
        const char* problem; // empty when the include is allowed
    };
    // Problems are matched as part of the message, so most cases leave out the file and line; the
    // first spells them out to pin the format. Names matter more than contents here: each file is
    // placed by the project's library list and patterns, so renaming a layer or changing a pattern
    // in the document means changing these cases too.
    const Case cases[] = {
        {"core/planted.cpp", "console/consoleTypes.h",
         "engine/core/planted.cpp:1 includes console/consoleTypes.h: core may not include "
         "console.base"},
        {"core/planted.cpp", "math/mRandom.h", "core may not include math.routines"},
        {"core/planted.h", "math/mPoint.h", ""},
        {"math/mPoint.h", "core/vector.h", "math.values may not include core"},
        {"console/scriptLexer.cpp", "console/interpreter.h",
         "console.lexer may not include console.interpreter, a layer above it"},
        {"console/simObject.h", "console/codeBlock.h",
         "console.objectModel may not include console.codeBlock, a layer above it"},
        {"console/interpreter.cpp", "console/scriptLexer.h", ""},
        {"sim/planted.cpp", "console/simObject.h", ""},
        {"dgl/planted.cpp", "sim/planted.h", "dgl may not include sim"},
        {"console/plantedNewFile.cpp", "platform/types.h",
         "engine/console/plantedNewFile.cpp stands in no layer of console"},
        {"game/gameBasePlanted.cpp", "game/playerPlanted.h",
         "game.base may not include game.avatar, a layer above it"},
        {"game/shapeBasePlanted.cpp", "game/cameraPlanted.h",
         "game.shapes may not include game.cameras, a layer above it"},
        {"game/playerPlanted.cpp", "game/shapeBasePlanted.h", ""},
        // Sources stand in the layer of their header: the tick list reaches the connection
        // and the catalogue the shapes only through interfaces.
        {"game/tickList.cpp", "game/gameConnection.h",
         "game.base may not include game.shapes, a layer above it"},
        {"game/skuItemMeshes.cpp", "game/shapeBase.h",
         "game.catalogue may not include game.shapes, a layer above it"},
        {"game/plantedNewFile.cpp", "platform/types.h",
         "engine/game/plantedNewFile.cpp stands in no layer of game"},
    };
    std::vector<std::string> errors;
    LayerRules rules = projectRules(&errors);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " -> " + c.includes);
        // A new tree for each case, so that files planted by one cannot add problems to the next.
        TempDir tree;
        // The included file must exist, because the check passes over includes it cannot find
        // under engine/. It holds only a comment and so adds no include of its own.
        tree.write(std::string("engine/") + c.includes, "// planted\n");
        tree.write(std::string("engine/") + c.file,
                   std::string("#include \"") + c.includes + "\"\n");
        std::vector<std::string> problems =
            checkIncludes(tree.file("engine"), rules, projectLibraries());
        if (!c.problem[0]) {
            EXPECT_TRUE(problems.empty()) << joined(problems);
            continue;
        }
        // Exactly one problem: a file in no layer is reported without its includes being read, and
        // the included file must find its place too. A failure here ends the test, so later cases
        // do not run.
        ASSERT_EQ(problems.size(), 1u) << joined(problems);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

TEST(Layering, RulesThatRunAgainstTheirOwnOrderAreRefused) {
    // The blank lines between the tables are needed, since they end one table and let the next row
    // be read as a header. Each table holds one fault: middle names top, which stands below it in
    // the list and so is higher; nowhere is no library; ghost is declared by no row.
    const std::string markdown = R"(
<!-- layering rules begin -->
| library | may include |
|---|---|
| base | - |
| middle | base, top |
| top | below |

| layer | files | may include |
|---|---|---|
| nowhere.part | `nowhere/*` | |

| from | to | why |
|---|---|---|
| base | ghost | none |
<!-- layering rules end -->
)";
    std::vector<std::string> errors;
    LayerRules rules = parseLayerRules(markdown, &errors);
    // The order is that of validate: libraries, then layers, then exceptions.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "middle may include top, which is not below it",
                          "layer nowhere.part of no library in the table",
                          "the exception base -> ghost names what no row declares",
                      }));
    // ASSERT, because the next line indexes the third library.
    ASSERT_EQ(rules.libraries.size(), 3u);
    // "below" has become the names of the rows above, although the rules as a whole had errors.
    EXPECT_EQ(rules.libraries[2].mayInclude, (std::vector<std::string>{"base", "middle"}));

    // The reader only appends, so the earlier errors would be counted again.
    errors.clear();
    parseLayerRules("no rules here", &errors);
    // Without the markers reading stops at once, and the missing section is the single error.
    EXPECT_EQ(errors.size(), 1u);
}
