// The libraries' link cycles: the build's against those docs/ARCHITECTURE.md draws, and
// the search itself on small link lists.
#include "layering/linkCycles.h"

#include "support/tempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Tests the cycle check on the real build and on small lists written in place. The first test
// reads the architecture document and the build's link list and expects no problems; the others
// feed text through the same parsers and compare the groups or messages exactly. The helper here
// puts each message on its own line, so that a failure shows them all.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

using Groups = std::vector<std::vector<std::string>>;

} // namespace

TEST(LinkCycles, TheLibrariesLinkOnlyInTheCyclesDrawn) {
    std::vector<std::string> errors;
    const LayerRules rules =
        parseLayerRules(TempDir::read(ENV_SOURCE_DIR "/docs/ARCHITECTURE.md"), &errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
    const std::vector<LibraryLinks> links = parseLinkList(TempDir::read(ENV_LINK_LIST));
    // An empty list would hold no cycles, so the search for undrawn ones would pass without having
    // looked at anything.
    ASSERT_FALSE(links.empty());
    const std::vector<std::string> problems = checkLinkCycles(rules, links);
    EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(LinkCycles, GroupsAreFoundWhateverTheProgramLinks) {
    struct Case {
        const char* name;
        const char* links;
        Groups groups;
    };
    // In the ring case top links into both groups but nothing links back, so it joins neither. In
    // the program case base, program and middle would form a ring if the program's own link to
    // middle counted.
    const Case cases[] = {
        {"a line", "base\nmiddle base\ntop middle base\n", {}},
        {"a pair", "base middle\nmiddle base\ntop middle\n", {{"base", "middle"}}},
        {"a ring of three and a pair",
         "a b\nb c\nc a\nd e\ne d\ntop a d\n",
         {{"a", "b", "c"}, {"d", "e"}}},
        {"the program's links left out", "base program\nmiddle base\nprogram middle base\n", {}},
        {"a link to no library", "base elsewhere\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(linkCycles(parseLinkList(c.links), "program"), c.groups);
    }
}

TEST(LinkCycles, ACycleNotDrawnAndADrawnOneGoneAreBothReported) {
    const std::string markdown = R"(
<!-- layering rules begin -->
| library | may include |
|---|---|
| base | - |
| middle | below |
| top | below |
| program | below |

| link cycle | why |
|---|---|
| base, middle | drawn |
<!-- layering rules end -->
)";
    std::vector<std::string> errors;
    const LayerRules rules = parseLayerRules(markdown, &errors);
    EXPECT_TRUE(errors.empty()) << joined(errors);
    const std::vector<LibraryLinks> links =
        parseLinkList("base middle\nmiddle base\ntop program\nprogram top base\n");
    EXPECT_TRUE(checkLinkCycles(rules, links).empty());
    const std::vector<LibraryLinks> knotted =
        parseLinkList("base middle\nmiddle base top\ntop base\nprogram top\n");
    EXPECT_EQ(checkLinkCycles(rules, knotted),
              (std::vector<std::string>{
                  "the libraries base, middle, top link each other round a cycle the rules do "
                  "not draw",
                  "the link cycle of base, middle is not in the build",
              }));
}
