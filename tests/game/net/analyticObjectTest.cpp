// Page-view analytics: the hits that reach a real local server, their parameters in order,
// the session and visitor numbers, and the domain hash.
#include "game/net/analyticObject.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "game/net/urlCoding.h"
#include "netTestSupport.h"

#include <mutex>

namespace {

typedef std::vector<std::pair<std::string, std::string>> Query;

// The query of a request target, split and URL-decoded, in order.
Query queryOf(const std::string& target) {
    Query query;
    const std::size_t mark = target.find('?');
    std::string rest = mark == std::string::npos ? "" : target.substr(mark + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string piece = rest.substr(0, amp);
        const std::size_t eq = piece.find('=');
        const std::string name = piece.substr(0, eq);
        const std::string value = eq == std::string::npos ? "" : piece.substr(eq + 1);
        query.emplace_back(urlDecoded(name.c_str(), name.size()),
                           urlDecoded(value.c_str(), value.size()));
        rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
    }
    return query;
}

std::string valueOf(const Query& query, const std::string& name) {
    for (const auto& pair : query) {
        if (pair.first == name) {
            return pair.second;
        }
    }
    return "<absent>";
}

class AnalyticTest : public CurlTest {
protected:
    void SetUp() override {
        CurlTest::SetUp();
        server.reset(new TestHttpServer([this](const TestHttpServer::Request& request) {
            std::lock_guard<std::mutex> lock(mutex);
            hits.push_back(request);
            return TestHttpServer::Response();
        }));
        Con::setVariableValue("Pref::Analytic::HitURL", server->url("/__utm.gif").c_str());
        for (const char* name : {"UniqueId", "SessionCount", "FirstTime", "LastTime", "CurrTime"}) {
            Con::setVariableValue((std::string("UserPref::Analytic::") + name).c_str(), "");
        }
        Con::setVariableValue("System::ID1", "");
        analytic = AnalyticObject::get();
        ASSERT_NE(analytic, nullptr);
        analytic->setDomainAndAccount("www.example.test", "UA-1-2");
        analytic->requestNewSession();
    }

    void TearDown() override {
        server.reset();
        CurlTest::TearDown();
    }

    // Waits for the count of hits; their queries, in order of arrival.
    std::vector<Query> waitForHits(std::size_t count) {
        EXPECT_TRUE(pumpUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return hits.size() >= count;
        }));
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Query> queries;
        for (const TestHttpServer::Request& hit : hits) {
            queries.push_back(queryOf(hit.target));
        }
        return queries;
    }

    std::unique_ptr<TestHttpServer> server;
    std::mutex mutex;
    std::vector<TestHttpServer::Request> hits;
    AnalyticObject* analytic = nullptr;
};

} // namespace

TEST(AnalyticHash, MatchesTheServicesDomainHash) {
    EXPECT_EQ(AnalyticObject::domainHash(""), 0u);
    EXPECT_EQ(AnalyticObject::domainHash("a"), 1589345u);
    EXPECT_EQ(AnalyticObject::domainHash("orbly.com"), 31547360u);
    EXPECT_EQ(AnalyticObject::domainHash("www.example.test"), 16559024u);
    EXPECT_EQ(std::string(Con::evaluateScript("return getAnalyticHash(\"orbly.com\");", false,
                                              nullptr)),
              "31547360");
}

TEST_F(AnalyticTest, TheObjectIsOneNamedAnalytic) {
    EXPECT_EQ(std::string(Con::evaluateScript("return getAnalytic() == Analytic.getId();", false,
                                              nullptr)),
              "1");
    EXPECT_EQ(AnalyticObject::get(), analytic);
}

TEST_F(AnalyticTest, HitsCarryTheirParametersInOrderAndNameThePreviousPage) {
    Con::evaluateScript("Analytic.trackPageView(\"lobby\");", false, nullptr);
    waitForHits(1);
    analytic->trackPageView("/shop");
    const std::vector<Query> queries = waitForHits(2);
    ASSERT_EQ(queries.size(), 2u);

    std::vector<std::string> names;
    for (const auto& pair : queries[0]) {
        names.push_back(pair.first);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"utmwv", "utmn", "utmhn", "utmcs", "utmsr",
                                               "utmsc", "utmul", "utmje", "utmfl", "utmdt",
                                               "utmhid", "utmr", "utmp", "utmac", "utmcc"}));
    EXPECT_EQ(valueOf(queries[0], "utmp"), "/lobby");
    EXPECT_EQ(valueOf(queries[0], "utmr"), "-");
    EXPECT_EQ(valueOf(queries[0], "utmhn"), "www.example.test");
    EXPECT_EQ(valueOf(queries[0], "utmac"), "UA-1-2");
    EXPECT_EQ(valueOf(queries[0], "utmdt"), "Orbly Client");
    EXPECT_EQ(valueOf(queries[1], "utmp"), "/shop");
    EXPECT_EQ(valueOf(queries[1], "utmr"), "http://www.example.test/lobby");
    EXPECT_EQ(std::stoul(valueOf(queries[1], "utmn")), std::stoul(valueOf(queries[0], "utmn")) + 1);
    EXPECT_EQ(valueOf(queries[0], "utmcc"), valueOf(queries[1], "utmcc"))
        << "one visitor and session";
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(hits[1].header("Referer"), "http://www.example.test/shop");
        EXPECT_EQ(hits[1].method, "GET");
    }

    const std::string first = Con::getVariableValue("UserPref::Analytic::FirstTime");
    const std::string cookie = "__utma=16559024." +
                               std::string(Con::getVariableValue("UserPref::Analytic::UniqueId")) +
                               "." + first + "." + first + "." + first + ".1;+__utmz=16559024." +
                               first + ".1.1.utmcsr=(direct)|utmccn=(direct)|utmcmd=(none);";
    EXPECT_EQ(valueOf(queries[0], "utmcc"), cookie);
    EXPECT_EQ(std::stoul(valueOf(queries[0], "utmhid")) ^ AnalyticObject::domainHash(cookie.c_str()),
              std::stoul(Con::getVariableValue("UserPref::Analytic::CurrTime")) & 0xFFFFFFFFu)
        << "utmhid holds the time and the cookie's hash";
}

TEST_F(AnalyticTest, ANewSessionCountsOnAndKeepsTheVisitor) {
    analytic->trackPageView("/a");
    waitForHits(1);
    const std::string visitor = Con::getVariableValue("UserPref::Analytic::UniqueId");
    EXPECT_EQ(std::string(Con::getVariableValue("UserPref::Analytic::SessionCount")), "1");
    Con::setVariableValue("UserPref::Analytic::CurrTime", "1000");
    Con::evaluateScript("Analytic.requestNewSession();", false, nullptr);
    analytic->trackPageView("/b");
    const std::vector<Query> queries = waitForHits(2);
    EXPECT_EQ(std::string(Con::getVariableValue("UserPref::Analytic::SessionCount")), "2");
    EXPECT_EQ(std::string(Con::getVariableValue("UserPref::Analytic::LastTime")), "1000");
    EXPECT_EQ(std::string(Con::getVariableValue("UserPref::Analytic::UniqueId")), visitor);
    EXPECT_EQ(valueOf(queries[1], "utmr"), "-") << "a new session has no referrer";
    EXPECT_EQ(analytic->getSessionPageViews(), 1);
}

TEST_F(AnalyticTest, TheVisitorNumberComesFromTheMachineOrTheFirstVisit) {
    analytic->trackPageView("/a");
    waitForHits(1);
    const U32 fromTime = U32(std::stoul(Con::getVariableValue("UserPref::Analytic::UniqueId")));
    const U32 firstTime = U32(std::stoul(Con::getVariableValue("UserPref::Analytic::FirstTime")));
    EXPECT_LE(fromTime ^ firstTime, 0x7FFFFFFFu);

    Con::setVariableValue("UserPref::Analytic::UniqueId", "0");
    Con::setVariableValue("System::ID1", "0123456789abcdef");
    analytic->requestNewSession();
    analytic->trackPageView("/b");
    waitForHits(2);
    const U32 fromMachine = U32(std::stoul(Con::getVariableValue("UserPref::Analytic::UniqueId")));
    EXPECT_LE(fromMachine ^ AnalyticObject::domainHash("0123456789abcdef"), 0x7FFFFFFFu);
}

TEST_F(AnalyticTest, WithoutDomainHashingTheHashIsOne) {
    analytic->setDomainHashing(false);
    analytic->trackPageView("/a");
    const std::vector<Query> queries = waitForHits(1);
    analytic->setDomainHashing(true);
    EXPECT_EQ(valueOf(queries[0], "utmcc").rfind("__utma=1.", 0), 0u) << valueOf(queries[0], "utmcc");
}
