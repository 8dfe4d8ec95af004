// The script methods of Array other than sorting: entries, searches, whole-array
// operations, the current position and the listing.
#include "console/scriptArray.h"

#include "arrayTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls Array's script methods by name, as a script would, and compares the text each returns. A
// test builds an array from key and value pairs, then either runs a list of steps on it, where
// each expected result depends on the steps before, or takes a table in which each row gets a new
// array. After a change the listing shows the entries as key:value, and getCurrent shows whether
// the position moved. The tests delete the arrays they make with deleteSelf, which matters most
// where several arrays in turn take the same object name.
typedef std::vector<const char*> Call; // method name, then its arguments

// A method that returns nothing is expected to give the empty text, so result is "" for plain
// changes too.
struct Step {
    Call call;
    const char* result;
};

// The call must hold at least the method's name: with an empty vector both call[0] and begin() + 1
// would be undefined.
std::string run(Array* array, const Call& call) {
    return callMethod(array, call[0], std::vector<const char*>(call.begin() + 1, call.end()));
}

// Runs the steps in order, checking each result.
void runSteps(Array* array, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        // Names the method and its first argument, so a failure in a long list can be traced to
        // its step. The conditional yields a std::string, which makes the + join texts instead of
        // moving a pointer.
        SCOPED_TRACE(step.call[0] + (step.call.size() > 1 ? " " + std::string(step.call[1]) : ""));
        EXPECT_EQ(run(array, step.call), step.result);
    }
}

// Keys and values all differ, so a listing shows which entry was moved, changed or lost.
const ArrayPairs Abc = {{"a", "1"}, {"b", "2"}, {"c", "3"}};

} // namespace

// Each change starts from [a:1 b:2 c:3] with the position on the last entry; changes to the
// entries reset the position, the others leave it.
TEST(ScriptArray, ChangesToEntriesAndThePosition) {
    // position is getCurrent's answer after the call: "2" means the position was left on the last
    // entry, "0" that it was reset.
    struct Case {
        Call call;
        const char* entries;
        const char* position;
    };
    // An index is read as a number, so "abc" counts as 0 and goes to the front, as does -4. Index
    // 5 with three entries lands at 2, between b and c. erase, setKey and setValue instead ignore
    // an index outside 0 to 2 and leave the position alone. The setters take the new text first
    // and the index second.
    const Case cases[] = {
        {{"push_back", "d", "4"}, "a:1 b:2 c:3 d:4", "0"},
        {{"add", "d", "4"}, "a:1 b:2 c:3 d:4", "0"},
        {{"push_front", "d", "4"}, "d:4 a:1 b:2 c:3", "0"},
        {{"insert", "k", "v", "1"}, "a:1 k:v b:2 c:3", "0"},
        // An index at or past the last entry goes in before the last one.
        {{"insert", "k", "v", "2"}, "a:1 b:2 k:v c:3", "0"},
        {{"insert", "k", "v", "5"}, "a:1 b:2 k:v c:3", "0"},
        {{"insert", "k", "v", "-4"}, "k:v a:1 b:2 c:3", "0"},
        {{"insert", "k", "v", "abc"}, "k:v a:1 b:2 c:3", "0"},
        {{"pop_back"}, "a:1 b:2", "0"},
        {{"pop_front"}, "b:2 c:3", "0"},
        {{"erase", "1"}, "a:1 c:3", "0"},
        {{"erase", "3"}, "a:1 b:2 c:3", "2"},
        {{"erase", "-1"}, "a:1 b:2 c:3", "2"},
        {{"empty"}, "", "0"},
        {{"setKey", "z", "1"}, "a:1 z:2 c:3", "2"},
        {{"setValue", "9", "0"}, "a:9 b:2 c:3", "2"},
        {{"setKey", "z", "3"}, "a:1 b:2 c:3", "2"},
        {{"setValue", "z", "-1"}, "a:1 b:2 c:3", "2"},
    };
    for (const Case& c : cases) {
        // Shows the last argument, because the insert rows differ from each other only in their
        // index.
        SCOPED_TRACE(c.call[0] + (c.call.size() > 1 ? " " + std::string(c.call.back()) : ""));
        Array* array = makeArray(Abc);
        // Puts the position on index 2; from the initial 0 a reset could not be told from no
        // change.
        callMethod(array, "moveLast");
        EXPECT_EQ(run(array, c.call), "");
        EXPECT_EQ(listing(array), c.entries);
        EXPECT_EQ(callMethod(array, "getCurrent"), c.position);
        array->deleteSelf();
    }
}

// On an empty array moveFirst still answers 0 while the other moves answer -1, and the position
// stays 0. An insert at index 7 simply becomes entry 0.
TEST(ScriptArray, EmptyArrays) {
    Array* array = makeArray({});
    runSteps(array, {
                        {{"pop_back"}, ""},
                        {{"pop_front"}, ""},
                        {{"count"}, "0"},
                        {{"getKey", "0"}, ""},
                        {{"getIndexFromKey", ""}, "-1"},
                        {{"moveFirst"}, "0"},
                        {{"moveLast"}, "-1"},
                        {{"moveNext"}, "-1"},
                        {{"movePrev"}, "-1"},
                        {{"getCurrent"}, "0"},
                        {{"insert", "k", "v", "7"}, ""},
                        {{"count"}, "1"},
                    });
    EXPECT_EQ(listing(array), "k:v");
    array->deleteSelf();
}

// An index outside the entries gives the empty text. 4294967296 is 2 to the 32nd: cut to 32 bits
// it would become 0 and return "a", so the expected "" shows that large numbers do not wrap onto a
// real entry.
TEST(ScriptArray, ReadsByIndex) {
    Array* array = makeArray(Abc);
    runSteps(array, {
                        {{"count"}, "3"},
                        {{"getKey", "0"}, "a"},
                        {{"getValue", "2"}, "3"},
                        {{"getKey", "abc"}, "a"},
                        {{"getKey", "3"}, ""},
                        {{"getValue", "3"}, ""},
                        {{"getKey", "-1"}, ""},
                        {{"getValue", "-1"}, ""},
                        {{"getKey", "4294967296"}, ""},
                    });
    array->deleteSelf();
}

// Texts are interned with the array's caseSensitive: without it, case variants share the
// variant the string table met first.
TEST(ScriptArray, CaseSensitivityOfStoredAndSearchedTexts) {
    // The lower-case spelling has to be in the string table before the array is made, since the
    // first variant met is the one the array gives back. The probe words are unusual so that no
    // other text is likely to have entered the table in another case.
    internString("arraycaseprobe", false);
    Array* folded = makeArray({{"ARRAYCASEPROBE", "x"}}, false);
    runSteps(folded, {
                         {{"getKey", "0"}, "arraycaseprobe"},
                         {{"countKey", "ArrayCaseProbe"}, "1"},
                         {{"getIndexFromKey", "ARRAYCASEPROBE"}, "0"},
                     });
    // Made without the second argument, this array keeps the case as written, so "ArrayExactProbe"
    // matches nothing.
    Array* exact = makeArray({{"ARRAYEXACTPROBE", "ExactProbeValue"}});
    runSteps(exact, {
                        {{"getKey", "0"}, "ARRAYEXACTPROBE"},
                        {{"countKey", "ArrayExactProbe"}, "0"},
                        {{"countKey", "ARRAYEXACTPROBE"}, "1"},
                        {{"countValue", "exactprobevalue"}, "0"},
                        {{"getIndexFromValue", "ExactProbeValue"}, "0"},
                    });
    folded->deleteSelf();
    exact->deleteSelf();
}

// A search starts at the position and wraps round. From position 2 the key "a" is found at 2 and
// not at 0, and "b" is found at 1 after passing 2, 3 and 0. The counts cover the whole array
// wherever the position is, and a key search does not look at values, so countKey of "1" is 0.
TEST(ScriptArray, CountsAndSearchesFromThePosition) {
    Array* array = makeArray({{"a", "1"}, {"b", "2"}, {"a", "3"}, {"c", "1"}});
    // moveNext from the last entry leaves the position at 4, one past the end. The next search
    // first sets it to 0, and it stays there whether the search finds something or not.
    runSteps(array, {
                        {{"countKey", "a"}, "2"},
                        {{"countValue", "1"}, "2"},
                        {{"countKey", "z"}, "0"},
                        {{"countKey", "1"}, "0"},
                        {{"getIndexFromKey", "a"}, "0"},
                        {{"moveNext"}, "1"},
                        {{"moveNext"}, "2"},
                        {{"getIndexFromKey", "a"}, "2"},
                        // Wraps to the start; the position stays.
                        {{"getIndexFromKey", "b"}, "1"},
                        {{"getIndexFromValue", "1"}, "3"},
                        {{"getIndexFromKey", "z"}, "-1"},
                        {{"getCurrent"}, "2"},
                        {{"moveLast"}, "3"},
                        {{"moveNext"}, "-1"},
                        {{"getCurrent"}, "4"},
                        // A position past the end goes back to 0.
                        {{"getIndexFromValue", "3"}, "2"},
                        {{"getCurrent"}, "0"},
                        {{"moveLast"}, "3"},
                        {{"moveNext"}, "-1"},
                        {{"getIndexFromKey", "z"}, "-1"},
                        {{"getCurrent"}, "0"},
                    });
    array->deleteSelf();
}

// Stepping past the end answers -1 but parks the position at 3, the entry count, so movePrev then
// returns 2. Stepping back from 0 also answers -1 and stays at 0.
TEST(ScriptArray, StepsThroughThePosition) {
    Array* array = makeArray(Abc);
    runSteps(array, {
                        {{"movePrev"}, "-1"},
                        {{"moveNext"}, "1"},
                        {{"moveNext"}, "2"},
                        {{"moveNext"}, "-1"},
                        {{"getCurrent"}, "3"},
                        {{"moveNext"}, "-1"},
                        {{"getCurrent"}, "3"},
                        {{"movePrev"}, "2"},
                        {{"moveFirst"}, "0"},
                        {{"movePrev"}, "-1"},
                        {{"getCurrent"}, "0"},
                        {{"moveLast"}, "2"},
                        {{"movePrev"}, "1"},
                    });
    array->deleteSelf();
}

TEST(ScriptArray, UniqueKeepsTheFirstOfEachText) {
    Array* keys = makeArray({{"a", "1"}, {"b", "2"}, {"a", "3"}, {"b", "4"}, {"c", "5"}});
    Array* values = makeArray({{"a", "1"}, {"b", "2"}, {"c", "1"}, {"d", "2"}, {"e", "3"}});
    // Moves off index 0 so that the reset done by uniqueKey can be seen.
    callMethod(keys, "moveLast");
    callMethod(keys, "uniqueKey");
    callMethod(values, "uniqueValue");
    EXPECT_EQ(listing(keys), "a:1 b:2 c:5");
    EXPECT_EQ(callMethod(keys, "getCurrent"), "0");
    EXPECT_EQ(listing(values), "a:1 b:2 e:3");
    keys->deleteSelf();
    values->deleteSelf();
}

TEST(ScriptArray, CropAppendAndDuplicateWithOtherArrays) {
    struct Case {
        const char* method;
        const char* other; // names the array itself, another array, a plain object or nothing
        const char* result;
        const char* entries;
        const char* position;
    };
    // crop removes entries whose key occurs in the other array, whatever the value: b:x removes
    // b:2. Appending the array to itself adds its three original entries once and then stops. When
    // the name finds no Array the answer is 0, and both entries and position stay.
    const Case cases[] = {
        {"crop", "ArrayTestOther", "1", "a:1 c:3", "0"},
        {"crop", "ArrayTestSelf", "1", "", "0"},
        {"crop", "ArrayTestPlain", "0", "a:1 b:2 c:3", "2"},
        {"crop", "NoSuchArray", "0", "a:1 b:2 c:3", "2"},
        {"append", "ArrayTestOther", "1", "a:1 b:2 c:3 b:x", "0"},
        {"append", "ArrayTestSelf", "1", "a:1 b:2 c:3 a:1 b:2 c:3", "0"},
        {"append", "ArrayTestPlain", "0", "a:1 b:2 c:3", "2"},
        {"duplicate", "ArrayTestOther", "1", "b:x", "0"},
        {"duplicate", "ArrayTestSelf", "1", "a:1 b:2 c:3", "0"},
        {"duplicate", "NoSuchArray", "0", "a:1 b:2 c:3", "2"},
    };
    // An object that can be found by name but is no Array, for the rows where the lookup succeeds
    // and the type does not fit.
    SimObject* plain = registered(new SimObject(), "ArrayTestPlain");
    Array* other = makeArray({{"b", "x"}});
    other->setObjectName("ArrayTestOther");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.other);
        Array* array = makeArray(Abc);
        // Each round's array takes this name again, so the one before must have been deleted for
        // the name to mean the current array.
        array->setObjectName("ArrayTestSelf");
        callMethod(array, "moveLast");
        EXPECT_EQ(callMethod(array, c.method, {c.other}), c.result);
        EXPECT_EQ(listing(array), c.entries);
        EXPECT_EQ(callMethod(array, "getCurrent"), c.position);
        array->deleteSelf();
    }
    // None of the rows may change the array passed as the argument.
    EXPECT_EQ(listing(other), "b:x");
    // The other array may also be named by its id.
    Array* array = makeArray(Abc);
    EXPECT_EQ(callMethod(array, "crop", {idText(other).c_str()}), "1");
    EXPECT_EQ(listing(array), "a:1 c:3");
    array->deleteSelf();
    other->deleteSelf();
    plain->deleteSelf();
}

// Lines reach the log's consumers with the level and system prefix of the logging core.
TEST(ScriptArray, EchoListsTheEntries) {
    struct Case {
        ArrayPairs pairs;
        std::vector<std::string> lines;
    };
    // The value "%s" must be printed as it stands, which shows that entries are not used as a
    // format.
    const Case cases[] = {
        {{}, {"[Inf][General] Array Listing:", "[Inf][General] Index   Key       Value"}},
        {{{"x", "1"}, {"key two", "%s"}},
         {"[Inf][General] Array Listing:", "[Inf][General] Index   Key       Value",
          "[Inf][General] 0    [x]    =>    1", "[Inf][General] 1    [key two]    =>    %s"}},
    };
    for (const Case& c : cases) {
        Array* array = makeArray(c.pairs);
        callMethod(array, "moveLast");
        // Created after the setup calls, so that only the lines of echo are compared.
        CapturedLog log;
        callMethod(array, "echo");
        std::vector<std::string> texts;
        for (const CapturedLog::Line& line : log.lines()) {
            texts.push_back(line.text);
        }
        EXPECT_EQ(texts, c.lines);
        // echo leaves the position where moveLast put it: 1 with two entries, 0 with none.
        EXPECT_EQ(callMethod(array, "getCurrent"), c.pairs.empty() ? "0" : "1");
        array->deleteSelf();
    }
}

TEST(ScriptArray, WrongArgumentCountsChangeNothing) {
    Array* array = makeArray(Abc);
    CapturedLog log;
    EXPECT_EQ(callMethod(array, "push_back", {"only a key"}), "");
    EXPECT_EQ(callMethod(array, "getKey"), "");
    EXPECT_EQ(listing(array), "a:1 b:2 c:3");
    // One message for each of the two refused calls.
    EXPECT_EQ(log.containing("wrong number of arguments").size(), 2u);
    array->deleteSelf();
}
