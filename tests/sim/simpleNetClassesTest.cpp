// The script test classes over a real client and server pair: a scope-always object's
// message reaches the client at ghosting and after each change, and "msg" delivers its text,
// cut to 255 characters, on the named connection only.
#include "channelConnection.h"

#include "console/consoleCall.h"
#include "console/simSet.h"
#include "console/sim.h"
#include "sim/simpleNetClasses.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The logged lines holding the fragment, from the fragment on (without the level prefix).
std::vector<std::string> texts(const CapturedLog& log, const std::string& fragment) {
    std::vector<std::string> found;
    for (const CapturedLog::Line& line : log.containing(fragment)) {
        found.push_back(line.text.substr(line.text.find(fragment)));
    }
    return found;
}

TEST(SimpleNetClassesTest, TheObjectsMessageReachesTheClientAtGhostingAndAfterEachChange) {
    ChannelPair pair;
    SimpleNetObject* object = new SimpleNetObject;
    ASSERT_TRUE(object->addToSim());
    EXPECT_TRUE(object->isScopeAlways());
    EXPECT_TRUE(object->isGhostable());
    NetObject::flushDirtyObjects();
    Sim::clientGroup()->addObject(pair.server());

    CapturedLog log;
    pair.server()->activateGhosting(false);
    pair.exchange(4);
    ASSERT_TRUE(pair.server()->isGhostingStarted());
    EXPECT_EQ(texts(log, "Got message:"), std::vector<std::string>{"Got message: Hello World!"});

    const std::string id = std::to_string(object->getId());
    Con::evaluateScript((id + ".setMessage(\"second\");").c_str(), false, nullptr);
    EXPECT_EQ(object->dirtyMask() & SimpleNetObject::MessageMask, SimpleNetObject::MessageMask);
    NetObject::flushDirtyObjects();
    pair.exchange(2);
    const std::string longText(300, 'm');
    Con::evaluateScript((id + ".setMessage(\"" + longText + "\");").c_str(), false, nullptr);
    EXPECT_EQ(std::string(object->message()), longText.substr(0, 255));
    NetObject::flushDirtyObjects();
    pair.exchange(2);

    EXPECT_EQ(texts(log, "Got message:"),
              (std::vector<std::string>{"Got message: Hello World!", "Got message: second",
                                        "Got message: " + longText.substr(0, 255)}));
    pair.server()->endGhosting();
    pair.exchange();
    object->deleteSelf();
}

TEST(SimpleNetClassesTest, MsgDeliversItsTextCutTo255OnTheNamedConnection) {
    ChannelPair pair;
    CapturedLog log;
    const std::string clientId = std::to_string(pair.client()->getId());
    const std::string serverId = std::to_string(pair.server()->getId());
    const std::string longText(300, 'x');
    Con::evaluateScript(("msg(" + serverId + ", \"hello there\");").c_str(), false, nullptr);
    Con::evaluateScript(("msg(" + serverId + ", \"" + longText + "\");").c_str(), false, nullptr);
    // Names that are no connection are ignored.
    Con::evaluateScript("msg(\"NoSuchObject\", \"lost\"); msg(RootGroup, \"lost\");", false,
                        nullptr);
    pair.exchange(3);
    EXPECT_EQ(texts(log, "RMSG"),
              (std::vector<std::string>{"RMSG " + clientId + "  hello there",
                                        "RMSG " + clientId + "  " + longText.substr(0, 255)}));
    EXPECT_TRUE(pair.client()->errors.empty());
    EXPECT_TRUE(pair.server()->errors.empty());
}

// A client's messages are its own texts: the server counts them and echoes nothing.
TEST(SimpleNetClassesTest, AServerCountsAClientsMessagesInsteadOfEchoingThem) {
    ChannelPair pair;
    CapturedLog log;
    const std::string clientId = std::to_string(pair.client()->getId());
    for (int i = 0; i < 3; ++i) {
        Con::evaluateScript(("msg(" + clientId + ", \"from a client\");").c_str(), false,
                            nullptr);
    }
    pair.exchange(3);
    EXPECT_TRUE(log.containing("from a client").empty());
    EXPECT_EQ(pair.server()->refusalCount(PeerRefusals::Kind::MessageEvent), 3u);
    EXPECT_EQ(log.containing("message events refused").size(), 2u); // at 1 and 2
}

} // namespace
