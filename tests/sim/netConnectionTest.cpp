// Connections on a local pair under the virtual clock: the send rate and its credit, the
// send window and acknowledgement backlog, simulated latency and loss, payload errors, the
// watch over a silent peer, the rate preferences, and local pairs themselves.
#include "sim/netConnection.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/simEvent.h"
#include "core/bitStream.h"
#include "platform/platformTime.h"
#include "sim/netInterface.h"
#include "support/capturedLog.h"
#include "testConnection.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The client half of a local pair and its server half.
class LocalPairTest : public testing::Test {
protected:
    void SetUp() override {
        TestConnection* client = new TestConnection;
        ASSERT_TRUE(client->addToSim());
        mClient = client;
        char error[NetInterface::ErrorTextSize];
        ASSERT_TRUE(NetInterface::get()->connectLocal(client, error)) << error;
        // connectLocal makes the server half itself, so it has to be fetched afterwards. The cast
        // relies on that half having the client's class.
        mServer = static_cast<TestConnection*>(NetConnection::getLocalClientConnection());
        ASSERT_NE(mServer.getObject(), nullptr);
    }

    void TearDown() override {
        for (TestConnection* half : {mClient.getObject(), mServer.getObject()}) {
            if (half) {
                half->deleteSelf();
            }
        }
    }

    TestConnection* client() { return mClient.getObject(); }
    TestConnection* server() { return mServer.getObject(); }

    SimObjectPtr<TestConnection> mClient;
    SimObjectPtr<TestConnection> mServer;
};

TEST_F(LocalPairTest, BothHalvesAreLocalAndPacketsArriveWithinTheCall) {
    EXPECT_STREQ(server()->getObjectName(), "LocalClientConnection");
    // Each half is told once that it is established: true for the half that asked to connect,
    // false for the half made to answer it.
    EXPECT_EQ(client()->established, std::vector<bool>{true});
    EXPECT_EQ(server()->established, std::vector<bool>{false});
    EXPECT_TRUE(server()->getConnectionFlags() & NetConnection::LocalClientConnection);
    for (TestConnection* half : {client(), server()}) {
        EXPECT_STREQ(Con::executeObjectMethod(half, 1, "getAddress"), "local");
        EXPECT_TRUE(half->isInConnectionList());
        EXPECT_EQ(Con::executeObjectMethod(half, 1, "getPacketLoss"), std::string("0"));
    }
    // The first argument sends without waiting for the send period, though it does not override a
    // full window. The second says whether the call comes from a tick.
    client()->maybeSendPacket(true, true);
    EXPECT_EQ(server()->payloads, std::vector<U32>{1});
    server()->maybeSendPacket(true, true);
    EXPECT_EQ(client()->payloads, std::vector<U32>{1});
    // The verdict on the client's packet came back inside the server's data packet; no separate
    // acknowledgement was needed.
    EXPECT_EQ(client()->verdicts, std::vector<bool>{true});
}

// Sends at the client rate (1024 / 10 = 102 ms); the credit is what the last send was late.
TEST_F(LocalPairTest, LatenessLetsTheNextPacketGoEarly) {
    const U32 periodMs = NetConnection::sendPeriodToClientMs();
    // The steps below are worked out for 102 ms, and the client rate is a static that other tests
    // change, so it is checked first.
    ASSERT_EQ(periodMs, 102u);
    // Whatever credit the first send found, sending until refused leaves less than a period.
    for (U32 i = 0; i < 20; ++i) {
        client()->maybeSendPacket(false, true);
    }
    const U32 credit = client()->getSendCredit();
    ASSERT_LT(credit, periodMs);
    struct Step {
        const char* name;
        U32 advanceMs;
        bool sends;
        U32 creditAfter;
    };
    // Each step builds on the one before. A send 20 ms late leaves 20 ms of credit; after 81 ms
    // the sum is 101, too little, and after 82 it is 102, so the packet goes and the credit is
    // spent. Five seconds late would earn far more, but the credit stops at its maximum.
    const Step steps[] = {
        {"one ms before its time", periodMs - credit - 1, false, credit},
        {"20 ms late", 21, true, 20},
        {"20 ms early is 1 ms too soon", periodMs - 21, false, 20},
        {"20 ms early", 1, true, 0},
        {"seconds late", 5000, true, NetConnection::MaxSendCreditMs},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        advanceAccumulatedTime(step.advanceMs);
        const U32 before = client()->dataPacketsWritten;
        client()->maybeSendPacket(false, true);
        EXPECT_EQ(client()->dataPacketsWritten - before, step.sends ? 1u : 0u);
        EXPECT_EQ(client()->getSendCredit(), step.creditAfter);
    }
}

// The server never hears the client, so the client's 30 packets stay unjudged; 25 packets
// from the server then fill the client's acknowledgement backlog.
TEST_F(LocalPairTest, AFullWindowLetsOnlyAcknowledgementsGo) {
    client()->mute = true;
    for (U32 i = 0; i < 30; ++i) {
        client()->maybeSendPacket(true, true);
    }
    EXPECT_EQ(client()->dataPacketsWritten, 30u);
    EXPECT_TRUE(client()->sendWindowFull());
    // Even a forced send is refused now. The list of sent types does not grow either, so no bare
    // acknowledgement goes out while the backlog has room.
    client()->maybeSendPacket(true, true);
    EXPECT_EQ(client()->dataPacketsWritten, 30u);
    EXPECT_EQ(client()->sentTypes.size(), 30u);

    // The mute client judges none of these, so the server's own window fills too; 25 packets stay
    // below its limit of 30.
    for (U32 i = 0; i < 25; ++i) {
        server()->maybeSendPacket(true, true);
    }
    ASSERT_TRUE(client()->ackBacklogFull());
    // A tick with both window and backlog full sends a bare acknowledgement. The packet list grows
    // to 31 while the data count stays at 30.
    client()->maybeSendPacket(false, true);
    EXPECT_EQ(client()->dataPacketsWritten, 30u);
    ASSERT_EQ(client()->sentTypes.size(), 31u);
    EXPECT_EQ(client()->sentTypes.back(), U32(ConnectionProtocol::AckPacket));
    client()->maybeSendPacket(false, false); // no tick: nothing while the window is full
    EXPECT_EQ(client()->sentTypes.size(), 31u);
}

TEST_F(LocalPairTest, AFullBacklogSendsBetweenTicks) {
    client()->maybeSendPacket(false, false);
    EXPECT_EQ(client()->dataPacketsWritten, 0u);
    for (U32 i = 0; i < 25; ++i) {
        server()->maybeSendPacket(true, true);
    }
    ASSERT_TRUE(client()->ackBacklogFull());
    // The window has room here, so the full backlog is relieved by an ordinary data packet, even
    // without a tick.
    client()->maybeSendPacket(false, false);
    EXPECT_EQ(client()->dataPacketsWritten, 1u);
}

TEST_F(LocalPairTest, SimulatedLatencyDelaysAndLossDrops) {
    client()->setSimulatedNetParams(0.0f, 100);
    client()->maybeSendPacket(true, true);
    EXPECT_TRUE(server()->payloads.empty());
    // A delayed packet arrives through simulation time, so the test advances the simulation and
    // not the accumulated clock. It is still missing at 99 ms and there at 100.
    Sim::advanceBy(99);
    EXPECT_TRUE(server()->payloads.empty());
    Sim::advanceBy(1);
    EXPECT_EQ(server()->payloads, std::vector<U32>{1});

    // The count of 3 covers the method name and its two arguments. A loss of 1 drops every packet,
    // so the server keeps the single payload it already had.
    Con::executeObjectMethod(client(), 3, "setSimulatedNetParams", "1", "0");
    for (U32 i = 0; i < 10; ++i) {
        client()->maybeSendPacket(true, true);
    }
    EXPECT_EQ(server()->payloads.size(), 1u);
}

TEST_F(LocalPairTest, APayloadReadPastItsEndIsAConnectionError) {
    server()->overRead = true;
    client()->maybeSendPacket(true, true);
    ASSERT_EQ(server()->errors.size(), 1u);
    EXPECT_EQ(server()->errors[0], "invalid packet - read past its end");
}

TEST(NetConnectionPeer, ASilentPeerIsPingedFifteenTimesThenTimedOut) {
    TestConnection* connection = new TestConnection;
    ASSERT_TRUE(connection->addToSim());
    connection->mute = true;
    connection->setNetAddress(NetAddress{{127, 0, 0, 1}, 9});
    connection->setConnectionFlag(NetConnection::NetworkConnection, true);
    connection->onConnected();
    SimObjectPtr<TestConnection> watched(connection);
    U32 pingsWhenGone = 0;
    U32 possiblyTimingOut = 0;
    // Fifteen unanswered pings at 4500 ms each take about 68 seconds. The 200 steps of 1500 ms
    // allow 300, so the limit only matters if the time-out fails to come.
    for (U32 step = 0; step < 200 && watched.getObject(); ++step) {
        advanceAccumulatedTime(NetInterface::HandshakeTimerPeriodMs);
        // Both counters are read before the timers are checked, because that check may delete the
        // connection. After the loop they hold the state just before it went.
        pingsWhenGone = U32(connection->sentTypes.size());
        possiblyTimingOut = connection->possiblyTimingOut;
        NetInterface::get()->checkHandshakeTimers();
    }
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(pingsWhenGone, 15u);
    // The warning is given once, not with each further ping.
    EXPECT_EQ(possiblyTimingOut, 1u);
}

// A peer that keeps talking but acknowledges nothing would keep everything sent to it
// waiting: it is dropped once its oldest packet has waited longer than the ping time-out
// (4500 ms) times the retries (15), checked every 1500 ms.
TEST(NetConnectionPeer, APeerThatNeverAcknowledgesIsTimedOut) {
    TestConnection* connection = new TestConnection;
    ASSERT_TRUE(connection->addToSim());
    connection->mute = true;
    connection->setNetAddress(NetAddress{{127, 0, 0, 1}, 10});
    connection->setConnectionFlag(NetConnection::NetworkConnection, true);
    connection->onConnected();
    connection->maybeSendPacket(true, true);
    SimObjectPtr<TestConnection> watched(connection);
    const U32 sentMs = getAccumulatedTimeMs();
    U32 waitedMs = 0;
    while (watched.getObject() && waitedMs < 200000) {
        advanceAccumulatedTime(NetInterface::HandshakeTimerPeriodMs);
        // This stands for hearing from the peer. It must come before the check so that silence
        // cannot be the cause, leaving only the unacknowledged packet to end the connection.
        connection->keepAlive();
        waitedMs = getAccumulatedTimeMs() - sentMs;
        NetInterface::get()->checkHandshakeTimers();
    }
    EXPECT_TRUE(watched.isNull());
    // The limit is 67500 ms, exactly 45 checks of 1500. At that check the wait is not yet longer
    // than the limit, so the drop is due at 69000, and the upper bound allows one check more.
    EXPECT_GT(waitedMs, 4500u * 15u);
    EXPECT_LE(waitedMs, 4500u * 15u + 2 * NetInterface::HandshakeTimerPeriodMs);
}

TEST(NetConnectionPeer, APeerHeardAgainIsRestored) {
    TestConnection connection;
    connection.mute = true;
    connection.setConnectionFlag(NetConnection::NetworkConnection, true);
    // 5000 ms is just past the 4500 ms ping time-out, so the check counts one ping without giving
    // the peer up.
    advanceAccumulatedTime(5000);
    EXPECT_FALSE(connection.checkPeerAlive(getAccumulatedTimeMs()));
    EXPECT_EQ(connection.getPingCount(), 1u);
    connection.keepAlive();
    EXPECT_EQ(connection.restored, 1u);
    EXPECT_EQ(connection.getPingCount(), 0u);
}

TEST(NetConnectionRates, CheckMaxRateHoldsThePreferencesToTheirRanges) {
    struct Case {
        const char* toServer;
        const char* toClient;
        const char* size;
        S32 expectedToServer;
        S32 expectedToClient;
        S32 expectedSize;
    };
    // The first row lies outside all three ranges and is pulled to the nearest limit: 100 to 32, 0
    // to 1 and 900 to 1000. In the second only the size is too large, and the third passes
    // unchanged.
    const Case cases[] = {
        {"100", "0", "900", 32, 1, 1000},
        {"8", "32", "2000", 8, 32, 1500},
        {"16", "20", "1200", 16, 20, 1200},
    };
    TestConnection* connection = new TestConnection;
    ASSERT_TRUE(connection->addToSim());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toServer);
        Con::setVariableValue("Pref::Net::PacketRateToServer", c.toServer);
        Con::setVariableValue("Pref::Net::PacketRateToClient", c.toClient);
        Con::setVariableValue("pref::Net::PacketSize", c.size);
        Con::executeObjectMethod(connection, 1, "checkMaxRate");
        EXPECT_EQ(NetConnection::smPacketRateToServer, c.expectedToServer);
        EXPECT_EQ(NetConnection::smPacketRateToClient, c.expectedToClient);
        EXPECT_EQ(NetConnection::smPacketSize, c.expectedSize);
        // The periods must follow the corrected rates, in whole milliseconds: a rate of 20 gives
        // 51, not 51.2.
        EXPECT_EQ(NetConnection::sendPeriodToServerMs(), U32(1024 / c.expectedToServer));
        EXPECT_EQ(NetConnection::sendPeriodToClientMs(), U32(1024 / c.expectedToClient));
    }
    connection->deleteSelf();
    // The rates and the size are static and would carry over into other tests; the credit test
    // needs a client rate of 10. checkMaxRate runs again after they are put back.
    NetConnection::smPacketRateToServer = 32;
    NetConnection::smPacketRateToClient = 10;
    NetConnection::smPacketSize = 1000;
    NetConnection::checkMaxRate();
}

TEST(NetConnectionLocal, AClassThatCannotServeAPeerIsRefused) {
    CapturedLog log;
    NetConnection* client = new NetConnection;
    ASSERT_TRUE(client->addToSim());
    SimObjectPtr<NetConnection> watched(client);
    char error[NetInterface::ErrorTextSize];
    EXPECT_FALSE(NetInterface::get()->connectLocal(client, error));
    EXPECT_STREQ(error, "Unknown Error");
    // A refused connectLocal deletes the client it was given, so the caller must not touch or
    // delete it afterwards. The weak pointer is what allows the test to see this.
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(log.containing("connectlocal error: Unknown Error").size(), 1u);
}

} // namespace
