// The tagged-string table, and tagged string constants of script, which the interpreter
// turns into their run-time form through it.
#include "sim/taggedStringTable.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "support/capturedLog.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The id of a tagged text ("\x01" and decimal digits); 0 for any other text.
U32 tagId(const std::string& text) {
    // The length check also turns away a marker without digits, for which std::stoul would throw.
    if (text.size() < 2 || text[0] != '\x01') {
        return 0;
    }
    // Stops at the first character that is no digit, and throws if the marker is followed by
    // something other than a number.
    return static_cast<U32>(std::stoul(text.substr(1)));
}

} // namespace

TEST(TaggedStringTable, EqualTextsShareAnIdAndCaseCounts) {
    // One table serves the whole process and keeps entries of other tests, so ids are compared
    // with each other and not with fixed numbers.
    TaggedStringTable* table = TaggedStringTable::get();
    ASSERT_TRUE(table);
    U32 first = table->intern("tableShared");
    EXPECT_NE(first, 0u);
    EXPECT_EQ(table->intern("tableShared"), first);
    U32 upper = table->intern("TABLESHARED");
    EXPECT_NE(upper, first);
    EXPECT_STREQ(table->textOf(first), "tableShared");
    EXPECT_STREQ(table->textOf(upper), "TABLESHARED");
    // Id 0 is never given out and stands for no string. The next check uses the first index past
    // the array, where a bound that is off by one would show.
    EXPECT_EQ(table->textOf(0), nullptr);
    EXPECT_EQ(table->textOf(table->entryCount()), nullptr);
}

TEST(TaggedStringTable, GrowingKeepsEveryIdAndText) {
    TaggedStringTable* table = TaggedStringTable::get();
    U32 before = table->entryCount();
    std::vector<U32> ids;
    // Three times as many distinct texts as there were entries cannot fit, so the table has to
    // grow while ids are already in use.
    for (U32 i = 0; i < before * 3; ++i) {
        ids.push_back(table->intern(("grow" + std::to_string(i)).c_str()));
    }
    EXPECT_GT(table->entryCount(), before);
    for (U32 i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(table->textOf(ids[i]), ("grow" + std::to_string(i)).c_str());
        // Interning again checks the way from text to id, which growing must keep intact as well
        // as the way from id to text.
        EXPECT_EQ(table->intern(("grow" + std::to_string(i)).c_str()), ids[i]);
    }
}

TEST(TaggedStrings, ScriptConstantsReadAsTheirTag) {
    // Single quotes make the constant a tagged one. It sits in a function so that the same
    // compiled code can run twice.
    Con::evaluateScript("function taggedGreeting() { return 'tagged hello'; }", false, nullptr);
    std::string first = Con::evaluateScript("return taggedGreeting();", false, nullptr);
    U32 id = tagId(first);
    ASSERT_NE(id, 0u) << first;
    EXPECT_STREQ(TaggedStringTable::get()->textOf(id), "tagged hello");
    // The constant was rewritten in place: the next call reads the same tag.
    EXPECT_EQ(Con::evaluateScript("return taggedGreeting();", false, nullptr), first);
    // The interpreter and the engine share one table, so interning the text here gives the
    // script's id.
    EXPECT_EQ(TaggedStringTable::get()->intern("tagged hello"), id);
}

// A short constant has room for five digits after the marker; a larger id is refused and
// the constant keeps its text, while a longer constant takes it.
TEST(TaggedStrings, IdsThatDoNotFitTheConstantAreRefused) {
    TaggedStringTable* table = TaggedStringTable::get();
    std::vector<U32> fillers;
    // Runs until an id reaches 100000, the first with six digits. The empty check comes first
    // because back() needs an element.
    for (U32 i = 0; fillers.empty() || fillers.back() < 100000; ++i) {
        fillers.push_back(table->intern(("filler" + std::to_string(i)).c_str()));
    }
    CapturedLog log;
    // The refused constant comes back as plain text without a marker, and the refusal is logged
    // once.
    EXPECT_EQ(std::string(Con::evaluateScript("return 'q';", false, nullptr)), "q");
    EXPECT_EQ(log.containing("does not fit").size(), 1u);
    std::string longer = Con::evaluateScript("return 'long enough text';", false, nullptr);
    EXPECT_STREQ(table->textOf(tagId(longer)), "long enough text");
    // Shows that the longer constant really carries a six-digit id and did not pass by getting a
    // short one.
    EXPECT_GE(tagId(longer), 100000u);
    // The ids go back, so that later tests in this process get short ones again.
    for (U32 id : fillers) {
        // false drops the engine reference that intern took for each filler.
        table->release(id, false);
    }
}

TEST(TaggedStringTable, EntriesLiveWhileEitherCountIsPositive) {
    TaggedStringTable* table = TaggedStringTable::get();
    // Other tests may leave entries behind, so the final count is compared with this one and not
    // with 0.
    const U32 live = table->liveCount();
    const U32 id = table->intern("counted text");
    // The entry now holds one engine reference from intern and one script reference. The two are
    // counted apart, and the flag of release picks which to drop: false for the engine, true for
    // script.
    table->addScriptRef(id);
    table->release(id, false);
    EXPECT_STREQ(table->textOf(id), "counted text");
    EXPECT_EQ(table->engineRefCount(id), 0u);
    EXPECT_EQ(table->scriptRefCount(id), 1u);
    table->release(id, true);
    EXPECT_EQ(table->textOf(id), nullptr);
    EXPECT_EQ(table->liveCount(), live);
    // The freed id is given to the next new text, and the old text is found no more.
    const U32 next = table->intern("a newer text");
    // Getting the same id back shows that the freed slot is used before a new one.
    EXPECT_EQ(next, id);
    // The old text must have left the lookup too; otherwise this would return the id that now
    // belongs to the newer text.
    EXPECT_NE(table->intern("counted text"), id);
}

TEST(TaggedStringTable, TheLiveListKeepsAllocationOrder) {
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 a = table->intern("live a");
    const U32 b = table->intern("live b");
    const U32 c = table->intern("live c");
    table->release(b, false);
    std::vector<U32> order;
    // The walk covers the entries of the whole process, so it picks out its own three. It ends at
    // NoEntry, not at 0.
    for (U32 id = table->firstLive(); id != TaggedStringTable::NoEntry; id = table->nextLive(id)) {
        if (id == a || id == b || id == c) {
            order.push_back(id);
        }
    }
    // Taking b from the middle must leave a linked to c. Freed ids are reused, so allocation order
    // need not be numeric order, and the list is compared as it was walked.
    EXPECT_EQ(order, (std::vector<U32>{a, c}));
    table->release(a, false);
    table->release(c, false);
}

TEST(TaggedStringTable, AScriptReleaseWithoutAScriptReferenceChangesNothing) {
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 id = table->intern("engine held");
    CapturedLog log;
    // The entry has only the engine's reference. Dropping a script reference it does not have must
    // neither wrap that count nor use up the engine's.
    table->release(id, true);
    EXPECT_EQ(log.containing("removeTaggedString failed!  Ref count is already 0 for string: "
                             "engine held")
                  .size(),
              1u);
    EXPECT_EQ(table->engineRefCount(id), 1u);
    table->release(id, false);
    EXPECT_EQ(table->textOf(id), nullptr);
    // A free id, 0 and ids beyond the array change nothing and log nothing.
    CapturedLog quiet;
    // Covers a freed id, the reserved 0, an index past the array and the end mark of the live
    // list, each through all four calls.
    for (U32 other : {id, 0u, table->entryCount() + 5, TaggedStringTable::NoEntry}) {
        table->release(other, true);
        table->release(other, false);
        table->addRef(other);
        table->addScriptRef(other);
        EXPECT_EQ(table->textOf(other), nullptr);
    }
    EXPECT_TRUE(quiet.lines().empty());
}

TEST(TaggedStringTable, ParsingTags) {
    struct Case {
        const char* text;
        // When true, bare digits are accepted as well as marked ones.
        bool markerOptional;
        U32 id;
    };
    // 0 means not a tag, which is unambiguous because no entry has that id. One bad character
    // refuses the whole text. 1234567890 would fit in 32 bits, so it is refused for its ten
    // digits; nine is the most taken. The marker is a literal of its own because a hex escape
    // would swallow the digits after it.
    const Case cases[] = {
        {"\x01"
         "12",
         false, 12},
        {"12", false, 0},
        {"12", true, 12},
        {"\x01", false, 0},
        {"\x01"
         "12x",
         false, 0},
        {"\x01"
         "123456789",
         false, 123456789},
        {"\x01"
         "1234567890",
         false, 0},
        {"", true, 0},
        {"\x01"
         "-3",
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TaggedStringTable::parseTag(c.text, c.markerOptional), c.id);
    }
}

// ---- Script functions and expansions --------------------------------------------------------

TEST(TaggedStringFunctions, AddAndRemoveCountScriptReferences) {
    TaggedStringTable* table = TaggedStringTable::get();
    const std::string tag = run("return addTaggedString(\"scripted\");");
    EXPECT_EQ(run("return addTaggedString(\"scripted\");"), tag);
    const U32 id = tagId(tag);
    ASSERT_NE(id, 0u);
    // Each addTaggedString call adds a script reference, so the two calls above need two removals.
    EXPECT_EQ(table->scriptRefCount(id), 2u);
    EXPECT_EQ(run("return getTaggedString(\"" + tag + "\");"), "scripted");
    // The lookup takes the bare number as well as the marked form.
    EXPECT_EQ(run("return getTaggedString(\"" + std::to_string(id) + "\");"), "scripted");
    // There is no engine reference here, so the second removal frees the entry.
    run("removeTaggedString(\"" + tag + "\"); removeTaggedString(\"" + tag + "\");");
    EXPECT_EQ(table->textOf(id), nullptr);
    // Freed: a third removal finds nothing to report.
    CapturedLog log;
    run("removeTaggedString(\"" + tag + "\");");
    EXPECT_TRUE(log.containing("Ref count is already 0").empty());
    EXPECT_EQ(run("return getTaggedString(\"" + tag + "\");"), "");
    // Ids outside the table are nothing.
    EXPECT_EQ(run("return getTaggedString(\"99999999\");"), "");
    run("removeTaggedString(\"x99999999\");");
}

TEST(TaggedStringFunctions, BuildTaggedString) {
    struct Case {
        const char* text;
        std::vector<std::string> args;
        const char* built;
    };
    // %1 is the first argument and %9 the highest. In "a%1b%3" with one argument, %1 gives x and
    // the missing third gives nothing, so the result is axb. A percent sign without a digit stays
    // as written, doubled ones too, unlike in expandTaggedString.
    const Case cases[] = {
        {"a%1b%3", {"x"}, "axb"},
        {"%2-%1", {"one", "two"}, "two-one"},
        {"100%% sure %q", {}, "100%% sure %q"},
        {"ends with %", {}, "ends with %"},
        {"%9", {"1", "2", "3", "4", "5", "6", "7", "8", "nine"}, "nine"},
        {"plain", {"unused"}, "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string tag = run(std::string("return addTaggedString(\"") + c.text + "\");");
        std::string call = "return buildTaggedString(\"" + tag + "\"";
        for (const std::string& arg : c.args) {
            call += ", \"" + arg + "\"";
        }
        EXPECT_EQ(run(call + ");"), c.built);
    }
}

// An argument that does not fit ends the build where it would begin; characters stop at 511.
TEST(TaggedStringFunctions, BuildStopsAtItsLimit) {
    const std::string tag = run("return addTaggedString(\"ab%1\");");
    // Passed through a variable, so the long text need not be written into the script source.
    Con::setVariableValue("$long", std::string(600, 'z').c_str());
    // The 600 characters do not fit after "ab", and the argument is left out whole instead of
    // being cut.
    EXPECT_EQ(run("return buildTaggedString(\"" + tag + "\", $long);"), "ab");
    const std::string longTag = run("return addTaggedString($long);");
    EXPECT_EQ(run("return buildTaggedString(\"" + longTag + "\");").size(), 511u);
}

TEST(TaggedStrings, ExpansionOfReceivedTexts) {
    TaggedStringTable* table = TaggedStringTable::get();
    const U32 id = table->intern("hi %1, %2%% and %3 %x");
    char inner[64];
    const U32 innerId = table->intern("inner");
    // Expanded first, so the second argument starts with its own marker and id. The outer
    // expansion must drop these, as the result holds just "inner".
    expandTaggedString(innerId, inner, sizeof(inner), 0, nullptr);
    const char* args[] = {"bob", inner};
    char out[1024];
    expandTaggedString(id, out, sizeof(out), 2, args);
    // %1 gives bob, %2 the inner text, %% a single percent sign, the missing %3 nothing, hence the
    // two spaces, and %x loses its percent sign.
    EXPECT_EQ(std::string(out), "\x01" + std::to_string(id) + " hi bob, inner% and  x");

    expandTaggedString(0, out, sizeof(out), 0, nullptr);
    EXPECT_EQ(std::string(out), "\x01"
                                "0 <NULL>");
    // Cut at the limit, always terminated.
    char small[8];
    expandTaggedString(id, small, sizeof(small), 2, args);
    // Eight bytes hold seven characters and the terminator, and the prefix with the id counts
    // towards them.
    EXPECT_EQ(std::string(small).size(), 7u);
    table->release(id, false);
    table->release(innerId, false);
}
