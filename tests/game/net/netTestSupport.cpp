// The HTTP test fixture.
#include "netTestSupport.h"

#include "console/consoleVariables.h"
#include "platform/platformTime.h"

#include <chrono>

namespace {

// Supplies the waiting loop, the server replies and the lookups in the callback record that the
// HTTP tests use. SetUp empties the record and starts the manager; a test then starts transfers
// and calls pumpUntil, whose flushes let the callbacks reach the record. callsOf filters that
// record by object name, and callbackNames and completed build on it. TearDown deletes the
// remaining objects before it shuts the manager down.
constexpr auto PumpLimit = std::chrono::seconds(30);

// The condition is tested before the deadline, so one that came true during the last sleep still
// counts. Without flushing, the loop only sleeps and tests.
bool waitFor(const std::function<bool()>& done, bool flushing) {
    const auto deadline = std::chrono::steady_clock::now() + PumpLimit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        if (flushing) {
            CURLManager::flushAll();
        }
        sleepMs(2);
    }
    return true;
}

} // namespace

TestHttpServer::Handler replyWith(const std::string& body, int status, const std::string& reason) {
    // The copies made by this capture keep the reply valid after the caller's strings are gone.
    return [=](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.status = status;
        response.reason = reason;
        response.body = body;
        return response;
    };
}

TestHttpServer::Handler neverEnding() {
    return [](const TestHttpServer::Request&) {
        TestHttpServer::Response response;
        response.body = std::string(1000, 'x');
        response.holdAfterBytes = 10;
        return response;
    };
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search moves on by one character, so overlapping matches count: "aa" is found twice in
    // "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

void CurlTest::SetUp() {
    recordedCalls().clear();
    CURLManager::init();
}

void CurlTest::TearDown() {
    for (SimObjectPtr<SimObject>& object : mObjects) {
        if (!object.isNull()) {
            static_cast<SimObject*>(object)->deleteSelf();
        }
    }
    CURLManager::shutdown();
    // The variable outlives a test, so it is emptied to keep one test's setting from the next.
    Con::setVariableValue("Pref::Net::CertificateAuthorityFile", "");
}

bool CurlTest::pumpUntil(const std::function<bool()>& done) {
    return waitFor(done, true);
}

bool CurlTest::waitUntilFinished(CURLObject* object) {
    return waitFor([object] { return object->isFinished(); }, false);
}

std::vector<RecordedCall> CurlTest::callsOf(const std::string& object) const {
    std::vector<RecordedCall> calls;
    for (const RecordedCall& call : recordedCalls()) {
        if (call.object == object) {
            calls.push_back(call);
        }
    }
    return calls;
}

std::vector<std::string> CurlTest::callbackNames(const std::string& object) const {
    std::vector<std::string> names;
    for (const RecordedCall& call : callsOf(object)) {
        names.push_back(call.callback);
    }
    return names;
}

// Stays true after a second start, because the record is emptied only in SetUp.
bool CurlTest::completed(const std::string& object) const {
    for (const RecordedCall& call : callsOf(object)) {
        if (call.callback == "onDone" || call.callback == "onError") {
            return true;
        }
    }
    return false;
}
