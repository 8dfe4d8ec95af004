// The logging core: prefixes, labels, level and flag checks, consumers and system names.
#include "core/log.h"

#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The text with every run of digits replaced by one '#'.
std::string digitsCollapsed(const std::string& text) {
    std::string out;
    for (char c : text) {
        bool digit = c >= '0' && c <= '9';
        // A digit is dropped when the output already ends in '#', so "12:5" becomes "#:#". Numbers
        // of different width, such as day 9 and day 10, therefore compare equal.
        if (!digit || out.empty() || out.back() != '#') {
            out += digit ? '#' : c;
        }
    }
    return out;
}

// Runs with time stamps switched off so prefixes are predictable.
class LogCore : public testing::Test {
protected:
    void SetUp() override {
        // The mode is shared by the whole process, so it is saved here and put back in TearDown,
        // which runs even after a failed assertion.
        mSavedMode = Con::getLogTimeStampMode();
        Con::setLogTimeStampMode(0);
    }
    void TearDown() override { Con::setLogTimeStampMode(mSavedMode); }
    // Being a member, it is constructed before SetUp and captures through the whole test.
    CapturedLog log;

private:
    S32 mSavedMode = 1;
};
} // namespace

TEST_F(LogCore, WrappersCarryTheirLevelSystemsAndPrefix) {
    // Lambdas without captures convert to plain function pointers, which lets a table row carry
    // its own logging call.
    struct Case { void (*emit)(); U32 level; U32 systems; const char* text; };
    // The label comes from a more specific flag than general when one is set: 0x4000001 prints
    // Anlytic, while 0 falls back to General. Short labels are padded to seven characters, and
    // logPlain adds no prefix at all.
    const Case cases[] = {
        {[] { Con::logPlain("plain %d", 1); }, 0, 0x1a, "plain 1"},
        {[] { Con::logInfo("hello"); }, 4, 0x1, "[Inf][General] hello"},
        {[] { Con::logError("bad %s", "x"); }, 2, 0x1, "[Err][General] bad x"},
        {[] { Con::logWarningIn(0xc, "w"); }, 3, 0xc, "[Wrn][GUI    ] w"},
        {[] { Con::logDebugIn(0x4000001, "d"); }, 5, 0x4000001, "[Dbg][Anlytic] d"},
        {[] { Con::logMessage(1, 0, "c"); }, 1, 0, "[Crt][General] c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CapturedLog one;
        c.emit();
        ASSERT_EQ(one.lines().size(), 1u);
        EXPECT_EQ(one.lines()[0].level, c.level);
        EXPECT_EQ(one.lines()[0].systems, c.systems);
        EXPECT_EQ(one.lines()[0].text, c.text);
    }
}

TEST_F(LogCore, RefusesBadLevelsAndUndefinedFlags) {
    // Level 5 is the highest accepted here. Level 6 has a name, as findLogLevel shows further
    // down, but cannot be logged with.
    Con::logMessage(6, 0x1, "never shown");
    Con::logMessage(4, 0x8000000, "never shown either");
    // Two lines for two calls: the error takes the place of the refused message.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "[Err][Logging] Invalid log level in Con::_printf: 6");
    EXPECT_EQ(log.lines()[1].text,
              "[Err][Logging] Undefined log flags specified in Con::_printf: 8000000");
    EXPECT_TRUE(log.containing("never shown").empty());
}

TEST_F(LogCore, LongMessagesAreCutNotRefused) {
    std::string huge(Con::LogLineBufferSize * 2, 'z');
    Con::logPlain("%s", huge.c_str());
    ASSERT_EQ(log.lines().size(), 1u);
    // One byte of the buffer goes to the terminating NUL, hence the minus one.
    EXPECT_EQ(log.lines()[0].text.size(), Con::LogLineBufferSize - 1);
}

TEST_F(LogCore, TimeStampModes) {
    struct Case { S32 mode; const char* shape; };
    // Mode 1 stamps date and time, 2 adds a fraction of a second, 3 leaves out the date. Mode 0
    // and the undefined 9 both print no stamp.
    const Case cases[] = {
        {1, "[#/#/# #:#:#][Inf][General] x"},
        {2, "[#/#/# #:#:#.#][Inf][General] x"},
        {3, "[#:#:#.#][Inf][General] x"},
        {0, "[Inf][General] x"},
        {9, "[Inf][General] x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CapturedLog one;
        Con::setLogTimeStampMode(c.mode);
        Con::logInfo("x");
        ASSERT_EQ(one.lines().size(), 1u);
        EXPECT_EQ(digitsCollapsed(one.lines()[0].text), c.shape) << one.lines()[0].text;
    }
}

TEST_F(LogCore, ParsesSystemNames) {
    struct Case { const char* text; U32 systems; int errors; };
    // Names are split at '|', stripped of blanks and matched without regard to case. An unknown
    // name logs one error and adds no bits, but its neighbours still count: general gives 0x1 and
    // threads 0x400000, together 0x400001.
    const Case cases[] = {
        {"script|gui", 0xc, 0},
        {"  Network | ASSERT ", 0x12, 0},
        {"all", 0x1a, 0},
        {"bogus", 0, 1},
        {"general|bogus|threads", 0x400001, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CapturedLog one;
        EXPECT_EQ(Con::parseLogSystems(c.text), c.systems);
        EXPECT_EQ(one.containing("Invalid log system constant: ").size(),
                  static_cast<size_t>(c.errors));
    }
    CapturedLog one;
    Con::parseLogSystems("general|bogus");
    ASSERT_EQ(one.lines().size(), 1u);
    EXPECT_EQ(one.lines()[0].text, "[Err][Script ] Invalid log system constant: bogus");
}

TEST_F(LogCore, LabelsAndLevelNames) {
    EXPECT_STREQ(Con::logSystemLabel(0), "General");
    EXPECT_STREQ(Con::logSystemLabel(0x2000001), "Games");
    EXPECT_STREQ(Con::logLevelName(3), "Wrn");
    EXPECT_STREQ(Con::logLevelName(42), "<und!>");
    // An undefined level yields the placeholder text and also logs an error naming the number.
    EXPECT_EQ(log.containing("no log enum entry for 42!").size(), 1u);
    U32 level = 0;
    EXPECT_TRUE(Con::findLogLevel("DEBUG", level));
    EXPECT_EQ(level, 5u);
    // "unknown" is a real entry with value 6, so the lookup succeeds; "loud" has no entry and
    // fails.
    EXPECT_TRUE(Con::findLogLevel("unknown", level));
    EXPECT_EQ(level, 6u);
    EXPECT_FALSE(Con::findLogLevel("loud", level));
}

TEST_F(LogCore, ConsumersRunInOrderAndDetachOnePairAtATime) {
    // Static, because a lambda without captures can reach it only then. It outlives the test body,
    // so it is cleared in case the test is repeated.
    static std::string order;
    order.clear();
    auto first = [](const Con::LogLine*, void*) { order += "1"; };
    auto second = [](const Con::LogLine*, void*) { order += "2"; };
    Con::attachLogConsumer(first, nullptr);
    Con::attachLogConsumer(second, nullptr);
    Con::attachLogConsumer(first, nullptr);
    Con::logInfo("a");
    // The same pair is attached twice and one call removes one of them, the earlier: what remains
    // is second then first, so "b" adds "21" and not "12".
    Con::detachLogConsumer(first, nullptr);
    Con::logInfo("b");
    Con::detachLogConsumer(first, nullptr);
    Con::detachLogConsumer(second, nullptr);
    Con::detachLogConsumer(second, nullptr); // nothing left to detach
    Con::logInfo("c");
    // The adjacent literals join into "12121": one part for each message that still had consumers.
    EXPECT_EQ(order, "121" "21");
}

TEST_F(LogCore, TraceIndentPrefixesThreeBlanksPerFrame) {
    Con::setLogTraceIndent(2);
    Con::logInfo("deep");
    // Put back before the assertions, since a failing ASSERT would return early and leave later
    // tests indented.
    Con::setLogTraceIndent(0);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "      [Inf][General] deep");
}
