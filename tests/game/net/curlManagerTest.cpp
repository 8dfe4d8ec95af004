// CURLManager: adding and removing transfers, a flush pass whose callbacks stop, start and
// delete transfers, the idle worker, and the listing of "dumpCURLObjects".
#include "game/net/curlManager.h"

#include "console/consoleCall.h"
#include "netTestSupport.h"
#include "support/capturedLog.h"
#include "support/curlTestSupport.h"

TEST_F(CurlTest, AddRefusesNullAndASecondAddOfTheSameObject) {
    TestHttpServer server(replyWith("x"));
    CURLObject* fetch = make<CURLObject>("Twice");
    fetch->setURL(server.url("/").c_str(), true);
    CapturedLog log;
    EXPECT_FALSE(CURLManager::add(nullptr));
    EXPECT_EQ(log.containing("Passed NULL CURLObject.").size(), 1u);
    EXPECT_TRUE(CURLManager::add(fetch));
    EXPECT_FALSE(CURLManager::add(fetch));
    EXPECT_EQ(listedCurlTransfers(), 1);
    CURLManager::remove(fetch);
    EXPECT_EQ(listedCurlTransfers(), 0);
}

// Every object is finished before the one flush pass. Each stops itself in its body
// callback, and the first also starts a new transfer and deletes the last object.
TEST_F(CurlTest, AFlushPassSurvivesCallbacksThatStopStartAndDeleteTransfers) {
    TestHttpServer server(replyWith("body"));
    Con::evaluateScript("function PassMember::onRecvData(%this, %text) {"
                        "   netTestRecord(%this.getName(), \"onRecvData\");"
                        "   %this.stop();"
                        "   if ($passFirst $= \"\") {"
                        "      $passFirst = %this.getName();"
                        "      Late.start();"
                        "      if (isObject($passVictim) && $passVictim != %this)"
                        "         $passVictim.delete();"
                        "   }"
                        "}",
                        false, nullptr);
    Con::evaluateScript("$passFirst = \"\";", false, nullptr);
    std::vector<CURLObject*> members;
    for (const char* name : {"PassA", "PassB", "PassC"}) {
        CURLObject* member = make<CURLObject>(name, "PassMember");
        member->setRecvData(true);
        member->setURL(server.url("/").c_str(), true);
        members.push_back(member);
    }
    CURLObject* late = make<CURLObject>("Late");
    late->setURL(server.url("/late").c_str(), true);
    for (CURLObject* member : members) {
        ASSERT_TRUE(member->start());
    }
    for (CURLObject* member : members) {
        ASSERT_TRUE(waitUntilFinished(member));
    }
    // The victim is whichever member the pass reaches last: a deleted object must not be
    // flushed, so all three can only have run if the first one was not the victim.
    const std::string victimScript = "$passVictim = " + std::to_string(members[2]->getId()) + ";";
    Con::evaluateScript(victimScript.c_str(), false, nullptr);
    CURLManager::flushAll();

    const std::string first = Con::evaluateScript("return $passFirst;", false, nullptr);
    for (const char* name : {"PassA", "PassB", "PassC"}) {
        SCOPED_TRACE(name);
        const bool victim = std::string(name) == "PassC" && first != "PassC";
        const std::vector<std::string> expected =
            victim ? std::vector<std::string>() : std::vector<std::string>{"onRecvData", "onDone"};
        EXPECT_EQ(callbackNames(name), expected);
    }
    EXPECT_TRUE(callsOf("Late").empty()); // started during the pass: flushed from the next one
    EXPECT_EQ(listedCurlTransfers(), 1);
    ASSERT_TRUE(pumpUntil([&] { return completed("Late"); }));
    EXPECT_EQ(listedCurlTransfers(), 0);
}

TEST_F(CurlTest, TheIdleWorkerParksAndAStartWakesIt) {
    // The worker may park before the test's log is attached, so the test watches it park
    // again once a first transfer has finished.
    CapturedLog log;
    TestHttpServer server(replyWith("awake"));
    CURLObject* first = make<CURLObject>("First");
    first->setURL(server.url("/").c_str(), true);
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("First"); }));
    ASSERT_TRUE(pumpUntil(
        [&] { return !log.containing("CURLManager waiting on active connections").empty(); }));
    CURLObject* fetch = make<CURLObject>("Waker");
    fetch->setURL(server.url("/").c_str(), true);
    ASSERT_TRUE(fetch->start());
    ASSERT_TRUE(pumpUntil([&] { return completed("Waker"); }));
    EXPECT_EQ(callbackNames("Waker"), (std::vector<std::string>{"onDone"}));
}

TEST_F(CurlTest, DumpCURLObjectsListsEachTransferWithoutItsQuery) {
    TestHttpServer server(neverEnding());
    CURLObject* fetch = make<CURLObject>("Listed");
    fetch->setURL(server.url("/list?session=abc").c_str(), true);
    ASSERT_TRUE(fetch->start());
    CapturedLog log;
    Con::evaluateScript("dumpCURLObjects();", false, nullptr);
    EXPECT_EQ(log.containing("mCurlMap.size(): 1").size(), 1u);
    char entry[64];
    std::snprintf(entry, sizeof(entry), "%p = ", static_cast<void*>(fetch));
    const std::vector<CapturedLog::Line> lines = log.containing(entry);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find(std::string(entry) + server.url("/list")), std::string::npos);
    EXPECT_EQ(lines[0].text.find("session"), std::string::npos);
}
