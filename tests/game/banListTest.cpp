// BanList: bans for a time and for ever, expiry purged on lookup, one entry per id, the
// port wildcard of "ip:" addresses, and the export that re-creates the table when executed.
#include "game/banList.h"

#include "console/consoleCall.h"
#include "platform/platformTime.h"
#include "shapeBaseTestSupport.h"
#include "support/scriptRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every test starts and ends with an empty table, because BanList::instance() is one object shared
// by all tests, the C++ calls and the script functions. Entries left over would change the sizes
// and indices the next test checks.
class BanListTest : public testing::Test {
protected:
    void SetUp() override {
        ShapeTestFiles::startResources();
        BanList::instance().clear();
    }
    void TearDown() override {
        BanList::instance().clear();
        ResManager::destroy();
    }

    WorkingFolder mWorking;
    BanList& mList = BanList::instance();
};

} // namespace

TEST_F(BanListTest, BansLastTheirTimeOrForEver) {
    const S32 now = 1000000;
    mList.addAbsolute(7, "ip:10.0.0.1:28000", now + 60, now);
    mList.addAbsolute(8, "ip:10.0.0.2:28000", 0, now);
    // An end time in the past drops the ban, but 0 just above, also less than now, is the mark for
    // a ban without end and must be stored.
    mList.addAbsolute(9, "ip:10.0.0.3:28000", now - 1, now);
    EXPECT_EQ(mList.entries().size(), 2u) << "a ban already over is not stored";
    // The end second still counts: a ban until 1000060 holds at 1000060 and is over at 1000061.
    // The lookup that finds it over also removes it, so the size check has to follow that call.
    EXPECT_TRUE(mList.isBanned(7, now + 60));
    EXPECT_FALSE(mList.isBanned(7, now + 61));
    EXPECT_EQ(mList.entries().size(), 1u) << "the expired entry is gone";
    EXPECT_TRUE(mList.isBanned(8, now + 1000000000));
    mList.removeBan(8);
    EXPECT_FALSE(mList.isBanned(8, now));
}

TEST_F(BanListTest, OneEntryPerIdKeepingTheFirstAddressWithAPortWildcard) {
    const S32 now = 1000000;
    struct Case { const char* given; const char* stored; };
    const Case cases[] = {
        {"ip:10.0.0.1:28000", "ip:10.0.0.1:*"},
        {"IP:host:1", "IP:host:*"},
        {"ip:noport", "ip:noport"},
        {"local:1", "local:1"},
    };
    S32 id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        mList.addAbsolute(id, c.given, 0, now);
        // New entries go to the end, so last() is the one just added. The prefix matches in either
        // letter case and is kept as given; without a second colon there is no port to replace.
        EXPECT_STREQ(mList.entries().last().transportAddress, c.stored);
        ++id;
    }
    // Id 1 again: the entry's end time changes from 0 to 1000005, while the address stored first
    // stays and no fifth entry appears.
    mList.addAbsolute(1, "ip:10.9.9.9:1", now + 5, now);
    EXPECT_EQ(mList.entries().size(), 4u);
    EXPECT_STREQ(mList.entries()[0].transportAddress, "ip:10.0.0.1:*");
    EXPECT_EQ(mList.entries()[0].bannedUntil, now + 5);
    const std::string longAddress(300, 'a');
    mList.addAbsolute(99, longAddress.c_str(), 0, now);
    EXPECT_EQ(std::string(mList.entries().last().transportAddress).size(),
              BanList::AddressSize - 1) << "cut to what the entry holds";
}

TEST_F(BanListTest, ScriptFunctionsWorkOnTheOneTableAndItsExportRecreatesIt) {
    // A duration of -1 is stored as end time 0, a ban for ever. The third address holds quotes and
    // a quit() call, which would run on exec if the export wrote them unescaped.
    run("BanList::add(5, \"ip:1.2.3.4:99\", 60);"
        "BanList::add(6, \"ip:1.2.3.5:99\", -1);"
        "BanList::addAbsolute(7, \"odd\\\"); quit(); (\\\"\", 0);");
    // The id alone decides: 5 is banned under another address, and 4 is not, although it comes
    // with the address banned for 5.
    EXPECT_EQ(run("return BanList::isBanned(5, \"anything\");"), "1");
    EXPECT_EQ(run("return BanList::isBanned(4, \"ip:1.2.3.4:99\");"), "0");
    ASSERT_EQ(mList.entries().size(), 3u);
    EXPECT_EQ(mList.entries()[1].bannedUntil, 0);
    const S32 until = mList.entries()[0].bannedUntil;
    // The function adds the 60 seconds to a clock it reads itself, so a small difference is
    // allowed.
    EXPECT_NEAR(until, S32(currentTimeSeconds()) + 60, 2);

    run("BanList::export(\"bans/list.cs\");");
    const std::string text = mWorking.folder().read("bans/list.cs");
    EXPECT_EQ(text.find("BanList::addAbsolute(5, \"ip:1.2.3.4:*\", " + std::to_string(until) +
                        ");\r\n"),
              0u);
    // Emptied first, so that the three entries found afterwards can only come from executing the
    // file.
    mList.clear();
    run("exec(\"bans/list.cs\");");
    ASSERT_EQ(mList.entries().size(), 3u) << text;
    EXPECT_EQ(mList.entries()[0].bannedUntil, until);
    EXPECT_STREQ(mList.entries()[2].transportAddress, "odd\"); quit(); (\"")
        << "the address came back as text, not as script";
    run("BanList::removeBan(6, \"\");");
    EXPECT_EQ(mList.entries().size(), 2u);
}
