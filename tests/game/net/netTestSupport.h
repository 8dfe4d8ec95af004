// What the HTTP tests share: the record of script callbacks, and a fixture that runs the
// HTTP worker for each test and plays the main loop's per-frame flush.
#pragma once

#include "console/simObjectPtr.h"
#include "game/net/curlManager.h"
#include "game/net/curlObject.h"
#include "support/testHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One script callback as the recorder methods on CURLObject saw it.
struct RecordedCall {
    std::string object;
    std::string callback;
    std::vector<std::string> arguments;
};

std::vector<RecordedCall>& recordedCalls();

// Test-server handlers: a reply with the body; a reply that sends a few bytes of its body
// and then never ends.
TestHttpServer::Handler replyWith(const std::string& body, int status = 200,
                                  const std::string& reason = "OK");
TestHttpServer::Handler neverEnding();
// Occurrences of part in text.
std::size_t occurrences(const std::string& text, const std::string& part);

class CurlTest : public testing::Test {
protected:
    void SetUp() override;
    // Deletes what the test made and is still there, then stops the worker.
    void TearDown() override;

    // A new object of class T, registered under the name (which its recorded callbacks
    // carry) with the className when given; deleted at the end of the test if still there.
    template <class T> T* make(const char* name, const char* className = nullptr) {
        T* object = new T;
        if (className) {
            object->assignFieldByName("className", className);
        }
        EXPECT_TRUE(object->addToSimNamed(name));
        mObjects.push_back(SimObjectPtr<SimObject>(object));
        return object;
    }

    // Flushes every 2 ms until done() holds; false after 10 s.
    bool pumpUntil(const std::function<bool()>& done);
    // Waits, without flushing, until the worker has finished the object's transfer.
    bool waitUntilFinished(CURLObject* object);
    // The recorded callbacks of one object, in order.
    std::vector<RecordedCall> callsOf(const std::string& object) const;
    // The callback names of one object, in order.
    std::vector<std::string> callbackNames(const std::string& object) const;
    // True once the object has had "onDone" or "onError".
    bool completed(const std::string& object) const;

private:
    std::vector<SimObjectPtr<SimObject>> mObjects;
};
