// Script variables: the three value forms, table growth, names, native bindings and
// console-line completion.
#include "console/consoleVariables.h"

#include "console/consoleBaseType.h"
#include "console/dictionary.h"
#include "console/scriptEvalState.h"
#include "core/resManager.h"
#include "core/stringTable.h"
#include "platform/platformAssert.h"
#include "platform/platformString.h"
#include "support/capturedLog.h"
#include "support/tempDir.h"
#include "support/workingFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Checks script variable storage from a single entry up to the console's global table. The entry
// tests write one form of a value and read the others back; the table tests build a local
// Dictionary and reach its entries by name, by call slot, or by array base and number. Names pass
// through internString before they reach a table, and lookups ignore case. The Con tests work on
// global variables that outlive a test, so each uses names of its own and puts back any switch it
// turns on.
TEST(DictionaryEntry, KeepsTextIntegerAndFloatForms) {
    struct Case { const char* text; S32 asInt; F32 asFloat; };
    // Reading text as an integer drops the fraction toward zero, so -3.7 gives -3, and holds a
    // value too large at S32_MAX, while the float form of 1e12 keeps its size. Text that is no
    // number reads as 0 in both forms.
    const Case cases[] = {
        {"3.7", 3, 3.7f}, {"-3.7", -3, -3.7f}, {"abc", 0, 0.0f}, {"1e12", S32_MAX, 1e12f},
        {"", 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Dictionary::Entry entry(internString("$x"));
        entry.setStringValue(c.text);
        EXPECT_STREQ(entry.getStringValue(), c.text);
        EXPECT_EQ(entry.getIntValue(), c.asInt);
        EXPECT_FLOAT_EQ(entry.getFloatValue(), c.asFloat);
    }

    Dictionary::Entry entry(internString("$y"));
    entry.setIntValue(-1);
    EXPECT_EQ(entry.getIntValue(), -1);
    EXPECT_STREQ(entry.getStringValue(), "-1");
    // The float form takes the integer's 32 bits as unsigned, so -1 reads as 4294967295 although
    // its text is still "-1".
    EXPECT_FLOAT_EQ(entry.getFloatValue(), 4294967295.0f);
    entry.setFloatValue(2.5f);
    EXPECT_STREQ(entry.getStringValue(), "2.5");
    EXPECT_EQ(entry.getIntValue(), 2);
    entry.setStringValue("long text that needs a buffer of its own");
    // The source points five characters into the entry's own buffer, past "long ", so the setter
    // must not free or overwrite that buffer before it has taken the text.
    entry.setStringValue(entry.getStringValue() + 5); // a value from the entry itself
    EXPECT_STREQ(entry.getStringValue(), "text that needs a buffer of its own");
}

// An integer's text stored unwritten reads exactly as the same text stored as a text.
TEST(DictionaryEntry, IntegerTextsReadAsTheirTexts) {
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so it shows whether both
    // entries round alike. S32_MIN has no positive counterpart in 32 bits, which catches digit
    // writing that negates first.
    const S32 values[] = {0, 7, -1, 10, -99, 16777217, -16777217, S32_MAX, S32_MIN};
    for (S32 value : values) {
        SCOPED_TRACE(value);
        std::string text = std::to_string(value);
        Dictionary::Entry asText(internString("%t"));
        asText.setStringValue(text.c_str());
        Dictionary::Entry asInteger(internString("%i"));
        // The entry first gets a long text, so setIntegerText has to replace a value already held
        // and not just fill an empty entry.
        asInteger.setStringValue("a text that had a buffer of its own");
        asInteger.setIntegerText(value);
        // The type has to stay text: an entry set by setIntValue(-1) reads as 4294967295 in float
        // form, while the text "-1" reads as -1.
        EXPECT_EQ(asInteger.type, Dictionary::Entry::TypeString);
        EXPECT_EQ(asInteger.getIntValue(), asText.getIntValue());
        EXPECT_EQ(asInteger.getFloatValue(), asText.getFloatValue());
        EXPECT_STREQ(asInteger.getStringValue(), text.c_str());
        // Reading from one character in drops the first digit or the sign, so -99 becomes "99" and
        // 7 becomes an empty text. The source is again the entry's own text.
        asInteger.setStringValue(asInteger.getStringValue() + 1); // from its own text
        EXPECT_STREQ(asInteger.getStringValue(), text.c_str() + 1);
    }
    Dictionary::Entry entry(internString("%n"));
    entry.setIntegerText(12);
    // A float set over an integer text must replace it, or the text would still read "12".
    entry.setFloatValue(0.5f);
    EXPECT_STREQ(entry.getStringValue(), "0.5");
    entry.setIntegerText(-3);
    // Releasing the buffer must also drop an integer whose text was never written out, so the
    // entry reads as empty and not as "-3".
    entry.releaseBuffer();
    EXPECT_STREQ(entry.getStringValue(), "");
}

// Buckets are picked without a division; the remainder must be the same for every hash.
TEST(Dictionary, FastModuloMatchesTheRemainder) {
    // From 15 to 3844779 each divisor is four times the one before less one, the steps by which a
    // table's bucket count grows (15, 59, 235). The others are the smallest divisors and the
    // largest signed and unsigned values.
    const U32 divisors[] = {1, 2, 3, 15, 59, 235, 939, 3755, 15019, 60075, 240299, 961195,
                            3844779, 0x7FFFFFFFu, 0xFFFFFFFFu};
    // These hashes sit at zero, on both sides of 15, and around the signed and unsigned 32-bit
    // limits, where a rounding error in the reciprocal or a signed step would show.
    const U32 values[] = {0, 1, 14, 15, 16, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu,
                          0x12345678u, 0x9E3779B9u};
    for (U32 divisor : divisors) {
        SCOPED_TRACE(divisor);
        // The reciprocal depends on the divisor alone, so one serves every hash taken against it.
        U64 reciprocal = moduloReciprocal(divisor);
        for (U32 value : values) {
            ASSERT_EQ(fastModulo(value, reciprocal, divisor), value % divisor) << value;
        }
        for (U32 value = 1; value < 0xFFF00000u; value += 0x000FFFF1u * 7) {
            ASSERT_EQ(fastModulo(value, reciprocal, divisor), value % divisor) << value;
        }
    }
}

TEST(Dictionary, GrowsFourfoldKeepingEveryEntry) {
    Dictionary table;
    for (int i = 0; i < 300; ++i) {
        table.setVariable(internString(("%v" + std::to_string(i)).c_str()),
                          std::to_string(i).c_str());
        // The check follows the insertion, so 30 entries are in the table here, two for each of
        // the 15 buckets. The 31st makes it grow to 59 buckets, which is 4 * 15 - 1.
        if (i == 29) {
            EXPECT_EQ(table.bucketCount(), 15);
        }
        if (i == 30) {
            EXPECT_EQ(table.bucketCount(), 59);
        }
    }
    // At two entries per bucket 59 buckets hold 118 and 235 hold 470, so 300 entries need exactly
    // two growths.
    EXPECT_EQ(table.bucketCount(), 235);
    for (int i = 0; i < 300; ++i) {
        // The names were set with a small v and are looked up with a capital one, so this also
        // shows that growing keeps lookups blind to case.
        ASSERT_STREQ(table.getVariable(internString(("%V" + std::to_string(i)).c_str())),
                     std::to_string(i).c_str());
    }
    // A trailing "*" needs at least one character, so %v1 itself stays.
    table.deleteVariables("%v1*");
    // The pattern takes %v10 to %v19 and %v100 to %v199, which is 10 + 100 entries.
    EXPECT_EQ(table.entryCount(), 300 - 110);
    EXPECT_STREQ(table.getVariable(internString("%v1")), "1");
    // Starts as true so that only a write by getVariable can make the check below pass.
    bool valid = true;
    EXPECT_STREQ(table.getVariable(internString("%v12"), &valid), "");
    EXPECT_FALSE(valid);
}

// A table of a few entries keeps them in a list, a larger one in its buckets: either way
// every entry is found, visited once and removed alone.
TEST(Dictionary, ListedAndHashedEntriesAreFoundVisitedAndRemoved) {
    // The counts lie just below, at and just above ListCapacity, where the table changes from list
    // to buckets, with 1 and 40 as the far ends.
    for (int count : {1, Dictionary::ListCapacity - 1, Dictionary::ListCapacity,
                      Dictionary::ListCapacity + 1, 40}) {
        SCOPED_TRACE(count);
        Dictionary table;
        std::vector<StringTableEntry> names;
        for (int i = 0; i < count; ++i) {
            std::string name = "%l" + std::to_string(count) + "_" + std::to_string(i);
            names.push_back(internString(name.c_str()));
            table.setVariable(names.back(), std::to_string(i).c_str());
        }
        std::set<StringTableEntry> visited;
        table.forEachEntry([&](Dictionary::Entry* entry) {
            // insert reports false for a name already in the set, so an entry visited twice fails
            // here; the comparison after the loop catches one that was missed or does not belong.
            EXPECT_TRUE(visited.insert(entry->name).second) << entry->name;
        });
        EXPECT_EQ(visited, std::set<StringTableEntry>(names.begin(), names.end()));
        // With a count of 1 this empties the table; with more, the entries behind the first must
        // still be found after it goes.
        Dictionary::Entry* first = table.lookup(names[0]);
        ASSERT_NE(first, nullptr);
        table.remove(first);
        EXPECT_EQ(table.entryCount(), count - 1);
        EXPECT_EQ(table.lookup(names[0]), nullptr);
        for (int i = 1; i < count; ++i) {
            EXPECT_STREQ(table.getVariable(names[i]), std::to_string(i).c_str()) << i;
        }
        // Setting a removed name has to make a fresh entry, which brings the count back to where
        // it was.
        table.setVariable(names[0], "again");
        EXPECT_STREQ(table.getVariable(names[0]), "again");
        EXPECT_EQ(table.entryCount(), count);
    }
}

// A call's locals in their slots: once the table names them, a slot follows its named
// entry, and an entry removed from the table leaves its slot empty (the interpreter takes a
// slot's entry as its local without asking the name again).
TEST(Dictionary, SlotsFollowNamedEntriesAndEmptyWhenTheirEntryIsRemoved) {
    Dictionary table;
    StringTableEntry names[] = {internString("%slotA"), internString("%slotB")};
    // The returned array is indexed by slot number and is read again after the lookup and the
    // removal, so it has to follow both changes. endCall at the end closes what this begins.
    Dictionary::Entry** slots = table.beginSlots(2);
    for (U32 i = 0; i < 2; ++i) {
        // Slot 0 gets 1 and slot 1 gets 2, so a mix-up between the slots would show in the values.
        table.defineSlot(i, names[i])->setIntValue(S32(i) + 1);
    }
    Dictionary::Entry* named = table.lookup(names[0]);
    ASSERT_NE(named, nullptr);
    // The slot and the name must lead to the same entry, with the value written before the lookup;
    // otherwise a write through one would be lost to the other.
    EXPECT_EQ(slots[0], named);
    EXPECT_EQ(named->getIntValue(), 1);
    table.remove(named);
    EXPECT_EQ(slots[0], nullptr);
    // Removing one entry must leave the other slot's entry with its name and value.
    ASSERT_NE(slots[1], nullptr);
    EXPECT_EQ(slots[1]->name, names[1]);
    EXPECT_EQ(slots[1]->getIntValue(), 2);
    table.endCall();
}

// A call frame's table is reset and used again, after a few entries and after it grew.
TEST(Dictionary, ResetLeavesNoEntryAndTheTableReusable) {
    Dictionary table;
    // Small and large counts alternate, so the table is reused as a short list straight after it
    // had grown for 100 and for 40 entries.
    for (int count : {5, 100, 3, 40, 1}) {
        std::vector<StringTableEntry> names;
        for (int i = 0; i < count; ++i) {
            names.push_back(
                internString(("%r" + std::to_string(count) + "_" + std::to_string(i)).c_str()));
            table.setVariable(names.back(), "set");
        }
        EXPECT_EQ(table.entryCount(), count);
        table.reset();
        EXPECT_EQ(table.entryCount(), 0);
        // A reset also gives up the growth, so the next use starts from the initial bucket count.
        EXPECT_EQ(table.bucketCount(), Dictionary::InitialBucketCount);
        int left = 0;
        table.forEachEntry([&](Dictionary::Entry*) { ++left; });
        EXPECT_EQ(left, 0) << count;
        // The interned names outlive the reset, so a leftover entry would still be found by the
        // same pointer.
        for (StringTableEntry name : names) {
            ASSERT_EQ(table.lookup(name), nullptr) << name;
        }
    }
}

// The entries a reset keeps come back as new ones of other names, empty whatever they
// held; one removed while others are kept, and a list grown past its capacity, lose none.
TEST(Dictionary, EntriesKeptByAResetComeBackEmpty) {
    auto name = [](const char* base, int i) {
        return internString((std::string("%kept") + base + std::to_string(i)).c_str());
    };
    Dictionary table;
    for (int i = 0; i < 6; ++i) {
        table.add(name("Old", i))->setStringValue("x");
    }
    // The first four entries are left in four different states: a long text, an integer, a float
    // and an integer text. The last two keep the short "x".
    table.lookup(name("Old", 0))->setStringValue(std::string(40, 'l').c_str());
    table.lookup(name("Old", 1))->setIntValue(7);
    table.lookup(name("Old", 2))->setFloatValue(2.5f);
    table.lookup(name("Old", 3))->setIntegerText(12);
    table.reset();
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(table.lookup(name("Old", i)), nullptr);
        // The new entry must show only its new name; any text, number or type left from before the
        // reset would come out in one of the three reads.
        Dictionary::Entry* entry = table.add(name("New", i));
        EXPECT_EQ(entry->name, name("New", i));
        EXPECT_STREQ(entry->getStringValue(), "");
        EXPECT_EQ(entry->getIntValue(), 0);
        EXPECT_EQ(entry->getFloatValue(), 0.0f);
    }
    // Adding a name that is already there returns the existing entry and makes no second one.
    EXPECT_EQ(table.add(name("New", 2)), table.lookup(name("New", 2)));
    table.reset();
    // Only three of the six entries used before the reset are taken up, so the removal that
    // follows happens while others are still kept aside.
    for (int i = 0; i < 3; ++i) {
        table.add(name("New", i));
    }
    table.remove(table.lookup(name("New", 1)));
    for (int i = 3; i < 12; ++i) {
        table.add(name("New", i));
    }
    // Three entries less the removed one, plus the nine numbered 3 to 11, make 11.
    EXPECT_EQ(table.entryCount(), 11);
    for (int i = 0; i < 12; ++i) {
        // Number 1 was removed, so its lookup gives null and it gets no text. The others each get
        // their own number, which makes a lost or doubled entry visible in the set below.
        if (Dictionary::Entry* entry = table.lookup(name("New", i))) {
            entry->setStringValue(std::to_string(i).c_str());
        }
    }
    std::set<std::string> seen;
    table.forEachEntry([&](Dictionary::Entry* entry) { seen.insert(entry->getStringValue()); });
    EXPECT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen.count("1"), 0u);
    table.reset();
    table.add(name("Last", 0))->setStringValue("again");
    EXPECT_EQ(table.entryCount(), 1);
    EXPECT_STREQ(table.getVariable(name("Last", 0)), "again");
}

TEST(ConsoleVariables, DollarIsOptionalAndNamesIgnoreCase) {
    Con::setVariableValue("pref::x", "hello");
    EXPECT_STREQ(Con::getVariableValue("$PREF::X"), "hello");
    EXPECT_STREQ(Con::getVariableValue("Pref::x"), "hello");
    Con::setVariableInt("$pref::count", 42);
    EXPECT_EQ(Con::getVariableInt("pref::count", 0), 42);
    Con::setVariableFloat("pref::ratio", 0.25f);
    // A float set through Con is written with six decimals, unlike Entry::setFloatValue, where 2.5
    // reads as "2.5".
    EXPECT_STREQ(Con::getVariableValue("pref::ratio"), "0.250000");
    Con::setVariableBool("pref::flag", true);
    EXPECT_TRUE(Con::getVariableBool("pref::flag", false));
    // The second argument comes back when the variable does not exist.
    EXPECT_EQ(Con::getVariableInt("pref::neverSet", 7), 7);

    // With the leading dollar sign the name would be 1024 characters long. The write is dropped
    // and the read gives an empty text, so no shortened name stands in for it.
    std::string tooLong(1023, 'n');
    Con::setVariableValue(tooLong.c_str(), "lost");
    EXPECT_STREQ(Con::getVariableValue(tooLong.c_str()), "");
}

TEST(ConsoleVariables, UndefinedReadsWarnOnlyWhenAsked) {
    CapturedLog log;
    EXPECT_STREQ(Con::getVariableValue("$notThere"), "");
    EXPECT_TRUE(log.lines().empty());
    // The switch is itself a script variable, so it is turned on and off like any other. It goes
    // back to 0 before the checks, so a failed one cannot leave warnings on for later tests.
    Con::setVariableValue("$Con::WarnUndefinedVariables", "1");
    Con::getVariableValue("$notThere");
    Con::setVariableValue("$Con::WarnUndefinedVariables", "0");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "[Wrn][Script ] Variable referenced before assignment: \"$notThere\". (no scope)");
}

namespace {
// A console type over one byte holding 0 or 1, as a bound native bool is.
S32 gTestByteType = -1;
class TestByteType : public ConsoleBaseType {
public:
    // The base class gets the size of one byte and the address of gTestByteType, the variable
    // whose value is later passed as the type when a native variable is bound.
    TestByteType() : ConsoleBaseType(1, &gTestByteType, "TestByteType") {}
    // Stores 1 only for a single argument that reads as true; any other argument count stores 0.
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        *static_cast<U8*>(data) = argc == 1 && stringToBool(argv[0]) ? 1 : 0;
    }
    const char* getData(void* data, const EnumTable*, U32) override {
        return *static_cast<U8*>(data) ? "1" : "0";
    }
    const char* getTypeClassName() override { return "testByte"; }
};
// Built during static initialization, before any test runs, so the type is there when the binding
// below asks for it.
TestByteType gTestByteTypeDescriptor;
} // namespace

TEST(ConsoleVariables, BoundNativeVariablesSeeScriptWrites) {
    U8 native = 0;
    ASSERT_TRUE(Con::bindNativeVariable("testBoundFlag", gTestByteType, &native));
    Con::setVariableValue("$testBoundFlag", "true");
    EXPECT_EQ(native, 1);
    EXPECT_STREQ(Con::getVariableValue("$TESTBOUNDFLAG"), "1");
    // Changes the native variable behind the console's back. The read must fetch it anew, and with
    // true as the default, false can only come from the variable itself.
    native = 0;
    EXPECT_FALSE(Con::getVariableBool("testBoundFlag", true));
    Dictionary::Entry* entry = gEvalState.globalVars.lookup(internString("$testBoundFlag"));
    ASSERT_NE(entry, nullptr);
    // A write to the entry passes through the type's setData, which turns 5 into 1. The entry then
    // reads back the native value and not the 5 it was given.
    entry->setIntValue(5);
    EXPECT_EQ(native, 1);
    EXPECT_EQ(entry->getIntValue(), 1);
}

TEST(ConsoleCompletion, CyclesThroughGlobals) {
    Con::setVariableValue("$abc", "1");
    Con::setVariableValue("$abd", "2");
    char line[64];
    std::strcpy(line, "$ab");
    // The cursor stands after the three characters typed; the call completes the line in place and
    // returns the new end, 4.
    S32 cursor = Con::completeConsoleInput(line, 3, sizeof(line), true);
    EXPECT_STREQ(line, "$abc");
    EXPECT_EQ(cursor, 4);
    // The line now holds "$abc", yet the next match for "$ab" is wanted, so completion has to
    // remember the typed part between calls. Passing the returned cursor back continues the same
    // search.
    cursor = Con::completeConsoleInput(line, cursor, sizeof(line), true);
    EXPECT_STREQ(line, "$abd");
    // Past the last match the line stays as it is and does not go back to "$abc".
    cursor = Con::completeConsoleInput(line, cursor, sizeof(line), true);
    EXPECT_STREQ(line, "$abd");
    EXPECT_EQ(cursor, 4);

    std::strcpy(line, "echo($ab");
    // A false last argument searches backwards, so a new search begins with the last match. Only
    // the variable at the cursor is completed; the text before it stays.
    cursor = Con::completeConsoleInput(line, 8, sizeof(line), false);
    EXPECT_STREQ(line, "echo($abd");

    std::strcpy(line, "obj.ge");
    // With no match, both the line and the cursor come back unchanged.
    EXPECT_EQ(Con::completeConsoleInput(line, 6, sizeof(line), true), 6);
    EXPECT_STREQ(line, "obj.ge");
}

TEST(ScriptEvalStateDeathTest, FramesBelongToTheMainThread) {
    // The statement runs in a child process, so the handler installed there and the exit do not
    // touch the other tests. The child must end with code 1 and print the message; if pushFrame
    // returned, the thread would join and the check would fail.
    EXPECT_EXIT(
        {
            installAssertHandler();
            std::thread worker([] { gEvalState.pushFrame(nullptr, nullptr); });
            worker.join();
        },
        testing::ExitedWithCode(1), "cannot call script VM from background thread!");
}

TEST(Dictionary, ExportWritesSortedScriptLines) {
    // Export writes through the resource manager, relative to the working folder.
    WorkingFolder working;
    ResManager::create(true);
    Dictionary table;
    table.add(internString("$pref::Zeta"))->setIntValue(-3);
    table.add(internString("$pref::alpha"))->setFloatValue(0.5f);
    // The quotes and the line break must come out escaped, so that the exported line is a valid
    // script string on a single line.
    table.add(internString("$Pref::Beta"))->setStringValue("say \"hi\"\n");
    table.add(internString("$pref::long"))->setStringValue(std::string(3000, 'L').c_str());
    table.add(internString("$other"))->setStringValue("not exported");
    const std::string file = "prefs/saved.cs";
    table.exportVariables("$pref::*", file.c_str(), false);
    // The order ignores case: alpha, Beta, long, Zeta. Numbers are written bare and texts in
    // quotes, each line ends in a carriage return and a line feed, and $other is left out because
    // the pattern does not match it.
    const std::string expected = "$pref::alpha = 0.5;\r\n"
                                 "$Pref::Beta = \"say \\\"hi\\\"\\n\";\r\n"
                                 "$pref::long = \"" + std::string(3000, 'L') + "\";\r\n"
                                 "$pref::Zeta = -3;\r\n";
    EXPECT_EQ(TempDir::read(file), expected);
    // The last argument set to true appends, so the earlier lines must still stand before the new
    // one.
    table.exportVariables("$other", file.c_str(), true);
    EXPECT_EQ(TempDir::read(file), expected + "$other = \"not exported\";\r\n");

    CapturedLog log;
    // Without a file name the lines go to the log, and the small z in the pattern still matches
    // Zeta.
    table.exportVariables("$pref::z*", nullptr, false);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[Inf][General] $pref::Zeta = -3;");
    table.exportVariables("$pref::*", "../outside.cs", false);
    // A path that leads out of the working folder is refused with one message. The log still holds
    // the line exported before, so the message is picked out by its text.
    EXPECT_EQ(log.containing("Unable to open file '").size(), 1u);
    ResManager::destroy();
}

namespace {

// The element of table by base and number, made when asked; byName tells whether the table
// sent the caller to the element's name instead.
Dictionary::Entry* elementOf(Dictionary& table, const char* base, S32 index, bool create,
                             bool* byName = nullptr) {
    bool ignored = false;
    return table.element(internString(base), index, create, byName ? byName : &ignored);
}

} // namespace

// An array element is one variable whether it is reached by base and number or by its
// name, in any case, made either way first, also when it was named before its base was
// taken in; a number's text with a leading zero names another variable.
TEST(Dictionary, ArrayElementsAreOneEntryByNumberAndByName) {
    Dictionary table;
    // This name exists before $el is first used as a base, so taking the base in has to find it
    // and make it element 3.
    table.setVariable(internString("$el3"), "named first");
    table.setVariable(internString("$el"), "the base itself");
    Dictionary::Entry* made = elementOf(table, "$el", 7, true);
    ASSERT_NE(made, nullptr);
    made->setIntValue(70);
    // The three are $el3, $el and $el7; the base's own variable is separate from its elements.
    EXPECT_EQ(table.entryCount(), 3);
    EXPECT_STREQ(table.getVariable(internString("$EL7")), "70");
    EXPECT_STREQ(elementOf(table, "$el", 3, false)->getStringValue(), "named first");
    EXPECT_EQ(table.lookup(internString("$el3")), elementOf(table, "$el", 3, false));
    // Made by name after the base was taken in, this must be reachable as number 15 as well.
    table.setVariable(internString("$el15"), "by name after");
    EXPECT_STREQ(elementOf(table, "$el", 15, false)->getStringValue(), "by name after");
    table.setVariable(internString("$el07"), "another");
    EXPECT_STREQ(elementOf(table, "$el", 7, false)->getStringValue(), "70");
    EXPECT_STREQ(table.getVariable(internString("$el")), "the base itself");
    // With create false a missing element gives null and adds nothing, so the count below is 5:
    // the three from before, $el15 and $el07.
    EXPECT_EQ(elementOf(table, "$el", 8, false), nullptr);
    EXPECT_EQ(table.entryCount(), 5);
}

// Elements made by number are visited with their names, exported, deleted by pattern and
// removed alone; a reset leaves none.
TEST(Dictionary, ArrayElementsAreVisitedExportedAndDeleted) {
    Dictionary table;
    for (S32 i = 0; i < 12; ++i) {
        elementOf(table, "$vis", i, true)->setIntValue(i);
    }
    // Far beyond the first twelve, this element must still be visited under its full name like the
    // rest.
    elementOf(table, "$vis", 5000, true)->setIntValue(5000);
    std::set<std::string> names;
    table.forEachEntry([&](Dictionary::Entry* entry) { names.insert(entry->name); });
    EXPECT_EQ(names.size(), 13u);
    EXPECT_EQ(names.count("$vis11"), 1u);
    EXPECT_EQ(names.count("$vis5000"), 1u);
    EXPECT_EQ(table.lookup(internString("$vis4"))->name, internString("$vis4"));

    CapturedLog log;
    // A trailing "*" needs at least one character: $vis1 is not exported.
    table.exportVariables("$vis1*", nullptr, false);
    // Only $vis10 and $vis11 match the pattern.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "[Inf][General] $vis10 = 10;");

    table.deleteVariables("$vis1*");
    // Thirteen elements less $vis10 and $vis11 leave 11, and both ways of reaching an element must
    // then miss.
    EXPECT_EQ(table.entryCount(), 11);
    EXPECT_EQ(elementOf(table, "$vis", 10, false), nullptr);
    EXPECT_EQ(table.lookup(internString("$vis11")), nullptr);
    table.remove(elementOf(table, "$vis", 2, false));
    EXPECT_EQ(elementOf(table, "$vis", 2, false), nullptr);
    EXPECT_EQ(table.entryCount(), 10);
    table.reset();
    EXPECT_EQ(table.entryCount(), 0);
    EXPECT_EQ(table.lookup(internString("$vis3")), nullptr);
    EXPECT_EQ(elementOf(table, "$vis", 3, false), nullptr);
}

// Numbers far apart are kept apart until the list of a base reaches them; every element
// stays found.
TEST(Dictionary, SparseArrayElementsStayFoundAsTheListGrows) {
    Dictionary table;
    // The loop below runs through 700 but stops short of 2000, so one element is met by the
    // growing list while the others stay beyond it.
    const S32 far[] = {100000, 700, S32_MAX, 2000};
    for (S32 index : far) {
        elementOf(table, "$sp", index, true)->setIntValue(index);
    }
    for (S32 i = 0; i < 1500; ++i) {
        elementOf(table, "$sp", i, true)->setIntValue(i);
    }
    // 700 lies within the 1500 and is found again, not made twice, so only 2000, 100000 and
    // S32_MAX are added to the count.
    EXPECT_EQ(table.entryCount(), 1500 + 3);
    for (S32 index : far) {
        SCOPED_TRACE(index);
        ASSERT_NE(elementOf(table, "$sp", index, false), nullptr);
        EXPECT_EQ(elementOf(table, "$sp", index, false)->getIntValue(), index);
        // Name and number must still give the same entry, whether or not the list has reached it.
        EXPECT_EQ(table.lookup(internString(("$sp" + std::to_string(index)).c_str())),
                  elementOf(table, "$sp", index, false));
    }
}

// Bases ending in a digit, negative numbers and bases past the table's limit go by name.
TEST(Dictionary, OtherArrayElementsGoByName) {
    Dictionary table;
    bool byName = false;
    // Base $digit1 with number 5 spells $digit15, as does $digit with 15, so a base ending in a
    // digit cannot be told apart by number. Even with create set the result is null, and byName
    // sends the caller to the name.
    EXPECT_EQ(elementOf(table, "$digit1", 5, true, &byName), nullptr);
    EXPECT_TRUE(byName);
    EXPECT_EQ(elementOf(table, "$neg", -1, true, &byName), nullptr);
    EXPECT_TRUE(byName);
    for (U32 i = 0; i < 40; ++i) {
        // The closing x keeps the base from ending in a digit, which would send it by name for the
        // other reason.
        std::string base = "$many" + std::string(1, char('a' + i % 26)) + std::to_string(i) + "x";
        elementOf(table, base.c_str(), 1, true, &byName);
        if (byName) {
            // At least the first base must be taken in by number. The first one refused after that
            // ends the test as passed, so the exact limit is not fixed here.
            EXPECT_GT(i, 0u);
            return;
        }
    }
    // Reached only when all forty bases were accepted, which means no limit showed.
    ADD_FAILURE() << "every base was taken in";
}
