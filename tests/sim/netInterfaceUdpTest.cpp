// The handshake over real UDP on 127.0.0.1: one program socket is client and server through
// a relay, and test sockets play peers that say what they like. Challenge, request and
// accept; a lost accept; wrong digests, stale sequences and forged disconnects; refused
// classes and class groups; queries; "allowConnections"; the server's limits and its list
// of requests waiting for an answer; and mangled datagrams.
#include "sim/netInterface.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "core/bitStream.h"
#include "platform/platformTime.h"
#include "sim/netConnection.h"
#include "support/capturedLog.h"
#include "support/handshakeDatagrams.h"
#include "support/udpLoopback.h"
#include "testConnection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs both ends of the handshake in one process over a shared program socket, with a relay
// between them so that client and server see different addresses and the tests can count, drop or
// record datagrams. Raw test sockets skip the relay and write to the program's port themselves.
// Control stays with the test: it pumps the application until a condition holds, and moves the
// clock and calls the handshake timers by hand. The interface, the connection list and the console
// variables are shared by the whole process, so TearDown deletes the connections and puts the
// settings back for the next test.
class NetInterfaceUdpTest : public testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here keeps the test body from running, so no test waits on a socket that
        // never opened.
        ASSERT_TRUE(mProgram.isOpen());
        NetInterface::installEventHandler();
        NetInterface::get()->setAllowConnections(true);
    }

    void TearDown() override {
        // The pointers go null when their object is deleted, so clients that gave up or were
        // rejected during the test are skipped and not deleted twice.
        for (SimObjectPtr<TestConnection>& made : mMade) {
            if (made.getObject()) {
                made->deleteSelf();
            }
        }
        // What is left was not made by startClient, such as the server's side of each handshake.
        // The loop takes the front entry again and again, so it ends only because deleting a
        // connection removes it from the list.
        while (!NetConnection::connectionList().empty()) {
            NetConnection::connectionList()[0]->deleteSelf();
        }
        NetInterface::get()->setAllowConnections(true);
        // A static flag: left on, it would keep the server from answering requests in later tests.
        TestConnection::smAnswerLater = false;
        NetInterface::registerLimitVariables();
        for (const char* limit : {"MaxPlayers 128", "MaxConnectionsPerAddress 16",
                                  "MaxPendingPerAddress 4", "MaxPendingConnections 32",
                                  "PendingTimeout 30000"}) {
            setLimit(limit);
        }
    }

    // "name value" of a "Pref::Server::" limit.
    static void setLimit(const std::string& nameAndValue) {
        // "MaxPlayers 3" sets "Pref::Server::MaxPlayers" to "3". The text needs its blank: without
        // one, find gives npos, npos + 1 wraps to 0, and the whole text would serve as both name
        // and value.
        const size_t blank = nameAndValue.find(' ');
        Con::setVariableValue(("Pref::Server::" + nameAndValue.substr(0, blank)).c_str(),
                              nameAndValue.substr(blank + 1).c_str());
    }

    // The answer to a raw peer's request of a fresh sequence: 36 accept, 34 reject (its
    // reason in reason), 0 none.
    U8 requestFrom(const UdpTestSocket& raw, U32 sequence, std::string* reason = nullptr) {
        ChallengeDigest digest;
        std::string answer;
        // A 0 from here means that no challenge came back or the request could not be sent; a 0
        // from the end means that the request went out and got neither an accept nor a reject.
        if (!takeChallenge(application(), raw, programPort(), sequence, digest) ||
            !raw.sendTo(programPort(), connectRequestDatagram(sequence, digest,
                                                              "TestConnection",
                                                              writeBaseRequest))) {
            return 0;
        }
        // What arrives before the answer to a query sent after the request.
        raw.sendTo(programPort(), infoQueryDatagram(0, 1));
        U8 answerType = 0;
        // The reply to the query marks the end: an accept or reject read before it is the answer,
        // and reaching it with none read leaves 0. This spares waiting out a timeout to prove
        // silence, but it needs connections to be allowed, since queries go unanswered otherwise.
        while (pumpUntil(application(), nullptr, [&] { return raw.receive(answer); })) {
            DatagramReader reader(answer);
            if (reader.type() == NetInterface::InfoReply) {
                break;
            }
            if (reader.type() == NetInterface::ConnectAccept ||
                reader.type() == NetInterface::ConnectReject) {
                answerType = reader.type();
                // The sequence stands before the reason in a reject, so it must be read past even
                // though it is not used.
                reader.readU32();
                if (reason && answerType == NetInterface::ConnectReject) {
                    *reason = reader.readString();
                }
            }
        }
        return answerType;
    }

    GameInterface* application() { return mProgram.application(); }
    U16 programPort() { return mProgram.port(); }

    // A client connection to the server through the relay, its handshake started.
    TestConnection* startClient() {
        TestConnection* client = new TestConnection;
        client->addToSim();
        // Kept before the handshake starts, so TearDown finds the client whatever happens next.
        // Its address is the relay's server end, not the program's port; otherwise the filters
        // would see none of its traffic.
        mMade.emplace_back(client);
        client->setNetAddress(mRelay.serverAddress());
        NetInterface::get()->startConnection(client);
        return client;
    }

    bool connected(TestConnection* client) {
        // This waits for the client's side only. The server's side comes into being earlier, when
        // it accepts, as the lost accept test shows.
        return pumpUntil(application(), &mRelay, [&] { return !client->established.empty(); });
    }

    TestConnection* serverSide(const NetAddress& client) {
        // The cast holds because the requests accepted in these tests name TestConnection. It
        // passes null through where the address has no connection, so callers check for that.
        return static_cast<TestConnection*>(NetConnection::findByAddress(client));
    }

    // A raw peer's connection: challenge, then a request with the digest and the base part.
    bool connectRaw(const UdpTestSocket& raw, U32 sequence) {
        // Unlike requestFrom, this judges the first datagram to arrive after the request, so the
        // socket must have nothing unread when it is called.
        ChallengeDigest digest;
        std::string accept;
        return takeChallenge(application(), raw, programPort(), sequence, digest) &&
               raw.sendTo(programPort(), connectRequestDatagram(sequence, digest, "TestConnection",
                                                                writeBaseRequest)) &&
               receiveWhileRunning(application(), raw, accept) &&
               DatagramReader(accept).type() == 36;
    }

    // Members are built in the order they are declared: the relay's initializer asks mProgram for
    // its port, so mProgram has to stay above it.
    ProgramSocket mProgram;
    UdpRelay mRelay{mProgram.port()};
    std::vector<SimObjectPtr<TestConnection>> mMade;
};

TEST_F(NetInterfaceUdpTest, ChallengeRequestAndAcceptConnectBothSides) {
    CapturedLog log;
    TestConnection* client = startClient();
    EXPECT_NE(client->getHandshakeSeq(), 0u);
    ASSERT_TRUE(connected(client));
    // The flag tells the two ends apart: true on the side that started the connection, false below
    // on the side that accepted it.
    EXPECT_EQ(client->established, std::vector<bool>{true});
    EXPECT_TRUE(client->isNetworkConnection());
    EXPECT_EQ(client->getConnectSeq(), client->getHandshakeSeq());
    TestConnection* server = serverSide(mRelay.clientAddress());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->established, std::vector<bool>{false});
    EXPECT_EQ(server->getHandshakeSeq(), client->getHandshakeSeq());
    for (const char* line : {"Adding a pending connection", "Sending Connect challenge Request",
                             "Got Connect challenge Request", "Got Connect challenge Response",
                             "Sending Connect Request", "Got Connect Request"}) {
        EXPECT_FALSE(log.containing(line).empty()) << line;
    }

    // A verdict on the client's packet needs traffic both ways: the server must receive the
    // packet, then send one of its own that carries the acknowledgement back.
    client->maybeSendPacket(true, true);
    ASSERT_TRUE(pumpUntil(application(), &mRelay, [&] { return !server->payloads.empty(); }));
    server->maybeSendPacket(true, true);
    ASSERT_TRUE(pumpUntil(application(), &mRelay, [&] { return !client->verdicts.empty(); }));
    EXPECT_EQ(client->verdicts, std::vector<bool>{true});

    TestConnection* second = startClient();
    EXPECT_EQ(second->getHandshakeSeq(), client->getHandshakeSeq() + 1);
}

TEST_F(NetInterfaceUdpTest, ALostAcceptIsResentWithoutASecondConnection) {
    U32 acceptsDropped = 0;
    U32 requestsSent = 0;
    // Returning false drops the datagram. Only the first accept (type 36) is lost, so the one sent
    // for the repeated request gets through.
    mRelay.setServerToClientFilter([&](std::string& datagram) {
        if (datagram[0] == 36 && acceptsDropped == 0) {
            ++acceptsDropped;
            return false;
        }
        return true;
    });
    mRelay.setClientToServerFilter([&](std::string& datagram) {
        requestsSent += datagram[0] == 32 ? 1 : 0;
        return true;
    });
    TestConnection* client = startClient();
    // The dropped accept proves that the server has already made its connection while the client
    // still waits, which is the state this test is about.
    ASSERT_TRUE(pumpUntil(application(), &mRelay, [&] { return acceptsDropped == 1; }));
    TestConnection* server = serverSide(mRelay.clientAddress());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(client->getHandshakeState(), U32(NetConnection::AwaitingConnectResponse));
    // Moves the program's clock past the retry interval and runs the timer check at each step, so
    // the client repeats its request without the test really waiting.
    for (U32 waitedMs = 0; waitedMs <= NetInterface::ConnectRetryMs + 1500; waitedMs += 1500) {
        advanceAccumulatedTime(NetInterface::HandshakeTimerPeriodMs);
        NetInterface::get()->checkHandshakeTimers();
    }
    ASSERT_TRUE(connected(client));
    EXPECT_EQ(requestsSent, 2u);
    // The same pointer and a single established entry show that the repeat was answered from the
    // existing connection. The list holds two because the client and the server's side live in one
    // process.
    EXPECT_EQ(serverSide(mRelay.clientAddress()), server);
    EXPECT_EQ(server->established.size(), 1u);
    EXPECT_EQ(NetConnection::connectionList().size(), 2u);
}

TEST_F(NetInterfaceUdpTest, AnUnansweredHandshakeGivesUpAfterFiveTries) {
    U32 challengesSent = 0;
    // Counts the challenge requests (type 26) and lets nothing through, so the server never hears
    // of this client.
    mRelay.setClientToServerFilter([&](std::string& datagram) {
        challengesSent += datagram[0] == 26 ? 1 : 0;
        return false;
    });
    TestConnection* client = startClient();
    SimObjectPtr<TestConnection> watched(client);
    // The client is deleted when it gives up, so the loop watches it through the pointer that goes
    // null. The 40 steps are only a bound that stops the loop if it never does.
    for (U32 step = 0; step < 40 && watched.getObject(); ++step) {
        advanceAccumulatedTime(NetInterface::HandshakeTimerPeriodMs);
        NetInterface::get()->checkHandshakeTimers();
        mRelay.pump();
    }
    EXPECT_TRUE(watched.isNull());
    // Datagrams are counted when the relay pumps them, which can be after the client is gone. The
    // result is not checked here because the next line shows the real count if the wait fails.
    pumpUntil(application(), &mRelay, [&] { return challengesSent == 5; });
    EXPECT_EQ(challengesSent, 5u);
}

TEST_F(NetInterfaceUdpTest, AWrongDigestIsIgnored) {
    UdpTestSocket raw;
    ChallengeDigest digest;
    ASSERT_TRUE(takeChallenge(application(), raw, programPort(), 77, digest));
    // One flipped bit in one of the four words is enough. The request then meets silence, not a
    // reject.
    digest.words[2] ^= 0x100;
    raw.sendTo(programPort(),
               connectRequestDatagram(77, digest, "TestConnection", writeBaseRequest));
    EXPECT_TRUE(answeredNothingBefore(application(), raw, programPort()));
    EXPECT_EQ(NetConnection::findByAddress(raw.address()), nullptr);
}

TEST_F(NetInterfaceUdpTest, TheDigestStaysTheSameForTheSameRequest) {
    UdpTestSocket raw;
    ChallengeDigest first;
    ChallengeDigest again;
    ChallengeDigest otherSequence;
    // All three challenges come from one socket, so the address stays the same and only the
    // sequence differs in the third.
    ASSERT_TRUE(takeChallenge(application(), raw, programPort(), 5, first));
    ASSERT_TRUE(takeChallenge(application(), raw, programPort(), 5, again));
    ASSERT_TRUE(takeChallenge(application(), raw, programPort(), 6, otherSequence));
    EXPECT_EQ(std::vector<U32>(first.words, first.words + 4),
              std::vector<U32>(again.words, again.words + 4));
    EXPECT_NE(std::vector<U32>(first.words, first.words + 4),
              std::vector<U32>(otherSequence.words, otherSequence.words + 4));
}

// Sequences compare across the 32-bit wrap: 0xFFFFFFFF is older than 2.
TEST_F(NetInterfaceUdpTest, AStaleSequenceIsIgnoredAndANewerOneReplaces) {
    UdpTestSocket raw;
    ASSERT_TRUE(connectRaw(raw, 2));
    NetConnection* first = NetConnection::findByAddress(raw.address());
    ASSERT_NE(first, nullptr);
    SimObjectPtr<NetConnection> watchedFirst(first);

    ChallengeDigest staleDigest;
    // The old sequence gets a correct digest of its own, so only its age can be why the request is
    // ignored. As a signed 32-bit difference, 0xFFFFFFFF - 2 is -3, hence older.
    ASSERT_TRUE(takeChallenge(application(), raw, programPort(), 0xFFFFFFFFu, staleDigest));
    raw.sendTo(programPort(), connectRequestDatagram(0xFFFFFFFFu, staleDigest, "TestConnection",
                                                     writeBaseRequest));
    EXPECT_TRUE(answeredNothingBefore(application(), raw, programPort()));
    EXPECT_EQ(NetConnection::findByAddress(raw.address()), first);

    ASSERT_TRUE(connectRaw(raw, 3));
    EXPECT_TRUE(watchedFirst.isNull());
    NetConnection* replacement = NetConnection::findByAddress(raw.address());
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(replacement->getHandshakeSeq(), 3u);
}

// Past the connections of one address (any port), or of everyone, a request is rejected as
// "CHR_SERVER_FULL"; other hosts play 127.0.0.2 and 127.0.0.3.
TEST_F(NetInterfaceUdpTest, RequestsPastTheConnectionLimitsAreRejectedAsServerFull) {
    setLimit("MaxConnectionsPerAddress 2");
    setLimit("MaxPlayers 3");
    UdpTestSocket first;
    UdpTestSocket second;
    UdpTestSocket third;
    UdpTestSocket otherHost(2);
    UdpTestSocket thirdHost(3);
    struct Case {
        const UdpTestSocket* peer;
        U8 answer;
    };
    const Case cases[] = {
        {&first, 36}, {&second, 36}, {&third, 34}, {&otherHost, 36}, {&thirdHost, 34},
    };
    U32 sequence = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.peer->address().ip[3] * 100000 + c.peer->port());
        std::string reason;
        EXPECT_EQ(requestFrom(*c.peer, ++sequence, &reason), c.answer);
        if (c.answer == 34) {
            EXPECT_EQ(reason, "CHR_SERVER_FULL");
        }
    }
    EXPECT_EQ(NetConnection::connectionList().size(), 3u);
    // A client beginning again replaces its own connection, which does not count.
    EXPECT_EQ(requestFrom(first, ++sequence), 36);
    // The repeat used sequence 46, newer than the 41 of its first connection, and was accepted
    // with both limits full: one connection went and one came, so the count stays 3.
    EXPECT_EQ(NetConnection::connectionList().size(), 3u);
}

// A request the answer of which is awaited is kept once: its repeats make nothing new. At
// most MaxPendingPerAddress wait from one address (more are ignored, unanswered), and one
// not answered within PendingTimeout is dropped.
TEST_F(NetInterfaceUdpTest, RequestsAwaitingTheirAnswerAreKeptOnceBoundedAndTimedOut) {
    TestConnection::smAnswerLater = true;
    setLimit("MaxPendingPerAddress 2");
    setLimit("PendingTimeout 5000");
    // The counter is static and carries over from earlier tests, so only its growth is compared.
    const U32 readBefore = TestConnection::smRequestsRead;
    UdpTestSocket raw;
    ChallengeDigest digest;
    ASSERT_TRUE(takeChallenge(application(), raw, programPort(), 9, digest));
    const std::string request =
        connectRequestDatagram(9, digest, "TestConnection", writeBaseRequest);
    for (U32 i = 0; i < 5; ++i) {
        raw.sendTo(programPort(), request);
    }
    EXPECT_TRUE(answeredNothingBefore(application(), raw, programPort()));
    // Five equal requests were sent, but only the first was read into a new connection.
    EXPECT_EQ(TestConnection::smRequestsRead - readBefore, 1u);
    EXPECT_EQ(NetInterface::get()->awaitingAnswerCount(), 1u);
    NetConnection* waiting = NetInterface::get()->findAwaitingAnswer(raw.address(), 9);
    ASSERT_NE(waiting, nullptr);
    SimObjectPtr<NetConnection> watched(waiting);

    UdpTestSocket second;
    UdpTestSocket third;
    // Both calls give 0, for different reasons: the second peer's request takes the last of the
    // two places and waits, while the third's is ignored. Only the count of requests read tells
    // them apart.
    EXPECT_EQ(requestFrom(second, 10), 0);
    EXPECT_EQ(requestFrom(third, 11), 0);
    EXPECT_EQ(TestConnection::smRequestsRead - readBefore, 2u) << "the third was ignored";
    EXPECT_EQ(NetInterface::get()->awaitingAnswerCount(), 2u);

    // The answer, when it comes, takes the request out of the list.
    NetConnection* answered = NetInterface::get()->findAwaitingAnswer(second.address(), 10);
    ASSERT_NE(answered, nullptr);
    NetInterface::get()->acceptConnection(answered);
    EXPECT_EQ(NetInterface::get()->awaitingAnswerCount(), 1u);
    // The steps add up to more than the timeout plus one timer period, so at least one check falls
    // after the 5000 ms have passed.
    for (U32 waitedMs = 0; waitedMs <= 5000 + NetInterface::HandshakeTimerPeriodMs;
         waitedMs += NetInterface::HandshakeTimerPeriodMs) {
        advanceAccumulatedTime(NetInterface::HandshakeTimerPeriodMs);
        NetInterface::get()->checkHandshakeTimers();
    }
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(NetInterface::get()->awaitingAnswerCount(), 0u);
    // The accepted connection outlives the timeout because it had left the waiting list; the one
    // never answered was deleted, not just taken off the list.
    EXPECT_EQ(NetConnection::findByAddress(second.address()), answered);
}

TEST_F(NetInterfaceUdpTest, OnlyADisconnectWithTheConnectionsSequenceCounts) {
    UdpTestSocket raw;
    ASSERT_TRUE(connectRaw(raw, 1000));
    TestConnection* server = serverSide(raw.address());
    ASSERT_NE(server, nullptr);
    SimObjectPtr<TestConnection> watched(server);
    raw.sendTo(programPort(), disconnectDatagram(1001, "forged"));
    raw.sendTo(programPort(), disconnectDatagram(0, "forged"));
    EXPECT_TRUE(answeredNothingBefore(application(), raw, programPort()));
    EXPECT_FALSE(watched.isNull());
    EXPECT_TRUE(server->disconnectReasons.empty());

    // The same kind of datagram with the right sequence ends the connection, so the earlier two
    // were ignored for their sequence and not for their form.
    raw.sendTo(programPort(), disconnectDatagram(1000, "bye"));
    ASSERT_TRUE(pumpUntil(application(), nullptr, [&] { return watched.isNull(); }));
}

TEST_F(NetInterfaceUdpTest, RefusedClassesAndClassGroupsMakeNoConnection) {
    UdpTestSocket raw;
    ChallengeDigest digest;
    ASSERT_TRUE(takeChallenge(application(), raw, programPort(), 9, digest));
    // In turn: a class that is no connection, the base connection class itself, an unknown name
    // and an empty one. One challenge serves them all, since the digest stays good for the same
    // address and sequence.
    for (const char* className : {"SimObject", "NetConnection", "NoSuchClass", ""}) {
        raw.sendTo(programPort(), connectRequestDatagram(9, digest, className, writeBaseRequest));
    }
    EXPECT_TRUE(answeredNothingBefore(application(), raw, programPort()));
    EXPECT_EQ(NetConnection::findByAddress(raw.address()), nullptr);

    // The class is acceptable this time, but the words 1 and 0 take the place of what
    // writeBaseRequest writes. Unlike a refused class, this gets an answer: a reject with the
    // sequence and a reason.
    raw.sendTo(programPort(),
               connectRequestDatagram(9, digest, "TestConnection", [](BitStream& stream) {
                   stream.write(U32(1));
                   stream.write(U32(0));
               }));
    std::string reject;
    ASSERT_TRUE(receiveWhileRunning(application(), raw, reject));
    DatagramReader reader(reject);
    EXPECT_EQ(reader.type(), 34);
    EXPECT_EQ(reader.readU32(), 9u);
    EXPECT_EQ(reader.readString(), "CHR_INVALID");
    EXPECT_EQ(NetConnection::findByAddress(raw.address()), nullptr);
}

// The relay answers in the server's place: a reject for the client's sequence.
TEST_F(NetInterfaceUdpTest, ARejectReachesThePendingClient) {
    // Keeps the server from seeing the challenge request, so the only answers the client gets are
    // the ones made below.
    mRelay.setClientToServerFilter([](std::string&) { return false; });
    TestConnection* client = startClient();
    SimObjectPtr<TestConnection> watched(client);
    for (U32 sequence : {client->getHandshakeSeq() + 1, client->getHandshakeSeq()}) {
        mRelay.sendAsServer(buildDatagram(34, [&](BitStream& stream) {
            stream.write(sequence);
            stream.writeSizedString("Server full");
            stream.writeLongString(1024, "come back later");
        }));
    }
    ASSERT_TRUE(pumpUntil(application(), &mRelay, [&] { return watched.isNull(); }));
    // The client is deleted by now, so its rejection is read from a static, where the datagram's
    // two strings are joined by "|".
    EXPECT_EQ(TestConnection::smLastRejection, "Server full|come back later");
}

TEST_F(NetInterfaceUdpTest, QueriesAreAnsweredWithTheServerName) {
    UdpTestSocket raw;
    Con::setVariableValue("Pref::Server::Name", "A server name of forty characters, long.");
    raw.sendTo(programPort(), infoQueryDatagram(0x42, 0xabcdef01));
    std::string reply;
    ASSERT_TRUE(receiveWhileRunning(application(), raw, reply));
    DatagramReader reader(reply);
    U8 flags = 0;
    reader.stream().read(&flags);
    EXPECT_EQ(reader.type(), 16);
    EXPECT_EQ(flags, 0x42);
    EXPECT_EQ(reader.readU32(), 0xabcdef01u);
    // The two strings passed over are the build and protocol versions, which come before the name.
    reader.readString();
    reader.readString();
    // The 40-character name arrives cut to its first 24 characters.
    EXPECT_EQ(reader.readString(), "A server name of forty c");
    Con::setVariableValue("Pref::Server::Name", "");
}

TEST_F(NetInterfaceUdpTest, AReplyPrintsWithItsControlCharactersShown) {
    const std::string reply = buildDatagram(16, [](BitStream& stream) {
        stream.write(U8(0));
        stream.write(U32(1));
        stream.writeSizedString("1.0");
        stream.writeSizedString("11");
        stream.writeSizedString("evil\x1b[2Jname");
    });
    std::string copy = reply;
    testing::internal::CaptureStdout();
    // Handed over directly and not through a socket, so the printing happens inside this call,
    // while stdout is captured.
    NetInterface::get()->processDatagram(
        NetAddress{{127, 0, 0, 1}, 1}, reinterpret_cast<const U8*>(copy.data()), U32(copy.size()));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The escape byte 0x1b comes out as "?", so a terminal would not take the rest as a command;
    // the printable "[2J" after it stays.
    EXPECT_EQ(printed, "build version: 1.0\nprotocol version: 11\nserver name: evil?[2Jname\n");
}

// The query first, then the challenge: once the challenge is logged, both were handled.
TEST_F(NetInterfaceUdpTest, WithConnectionsRefusedNothingIsAnswered) {
    CapturedLog log;
    UdpTestSocket raw;
    // Goes through the script function and not the setter, so the console command is tested too.
    Con::evaluateScript("allowConnections(0);", false, nullptr);
    EXPECT_FALSE(NetInterface::get()->getAllowConnections());
    raw.sendTo(programPort(), infoQueryDatagram(0, 1));
    raw.sendTo(programPort(), challengeRequestDatagram(5));
    ASSERT_TRUE(pumpUntil(application(), nullptr, [&] {
        return !log.containing("Got Connect challenge Request").empty();
    }));
    // Allowed again only once both datagrams were handled; any sooner, and they could still be
    // answered.
    NetInterface::get()->setAllowConnections(true);
    EXPECT_TRUE(answeredNothingBefore(application(), raw, programPort()));
}

// Every cut and every one-bit change of the datagrams of a real exchange, from either end
// and from strangers; requests get a correct digest for their (changed) sequence so the
// readers behind the digest see them.
TEST_F(NetInterfaceUdpTest, MangledDatagramsAreIgnoredSafely) {
    std::vector<std::string> seen;
    // Copies each datagram and lets it pass unchanged, so the handshake succeeds while it is
    // recorded.
    auto record = [&](std::string& datagram) {
        seen.push_back(datagram);
        return true;
    };
    mRelay.setClientToServerFilter(record);
    mRelay.setServerToClientFilter(record);
    TestConnection* client = startClient();
    ASSERT_TRUE(connected(client));
    client->maybeSendPacket(true, true);
    // Five make the whole exchange: challenge request, challenge answer, connect request, accept,
    // and the client's data packet.
    ASSERT_TRUE(pumpUntil(application(), &mRelay, [&] { return seen.size() >= 5; }));

    U16 strangerPort = 40000;
    // Nothing in this loop may pump the relay: its filters append to seen, and growing the vector
    // would break the iteration over it.
    for (const std::string& datagram : seen) {
        forEachMangled(datagram, 0, [&](const std::string& mangled) {
            feedWithCorrectDigest(mangled, mRelay.clientAddress());
            feedWithCorrectDigest(mangled, mRelay.serverAddress());
            // The port moves on with each mangled copy, so the stranger is a new address each time
            // and not one that an earlier copy made known.
            feedWithCorrectDigest(mangled, NetAddress{{127, 0, 0, 1}, strangerPort++});
        });
    }
    // The test asks only that the calls return; what the mangled datagrams did to the two
    // connections is not checked.
    SUCCEED();
}

} // namespace

// A client that connects before any port was chosen gets a socket on a port the system
// picks; its handshake goes out from there and the server's answers come back to it.
TEST(NetInterfaceUdpNoPort, AClientWithNoOpenPortOpensOneAndGoesOnWithTheHandshake) {
    Con::setVariableValue("Pref::Net::BindAddress", "127.0.0.1");
    GameInterface* application = GameInterface::get();
    ASSERT_TRUE(startNetworkThread());
    // This is why the fixture is not used: its program socket would already have opened a port.
    ASSERT_FALSE(isUDPOpen());
    NetInterface::installEventHandler();
    UdpTestSocket server;
    SimObjectPtr<TestConnection> client(new TestConnection);
    client->addToSim();
    client->setNetAddress(server.address());
    NetInterface::get()->startConnection(client);
    EXPECT_TRUE(isUDPOpen());

    std::string request;
    U16 clientPort = 0;
    // The sender's port is taken from the datagram, as the test cannot know which one the system
    // picked.
    ASSERT_TRUE(
        pumpUntil(application, nullptr, [&] { return server.receive(request, 0, &clientPort); }));
    DatagramReader challenge(request);
    EXPECT_EQ(challenge.type(), 26);
    const U32 sequence = challenge.readU32();
    EXPECT_EQ(sequence, client->getHandshakeSeq());
    EXPECT_NE(clientPort, 0);

    // Any words will do: the client cannot check a digest, it only sends it back, which the fourth
    // word shows below.
    const ChallengeDigest digest = {{1, 2, 3, 4}};
    ASSERT_TRUE(server.sendTo(clientPort, buildDatagram(30, [&](BitStream& stream) {
                                  stream.write(sequence);
                                  for (U32 word : digest.words) {
                                      stream.write(word);
                                  }
                              })));
    std::string connect;
    U16 connectPort = 0;
    ASSERT_TRUE(
        pumpUntil(application, nullptr, [&] { return server.receive(connect, 0, &connectPort); }));
    DatagramReader reader(connect);
    EXPECT_EQ(reader.type(), 32);
    EXPECT_EQ(reader.readU32(), sequence);
    EXPECT_EQ(reader.readDigest().words[3], 4u);
    // The same port on both datagrams shows that the handshake stayed on the socket opened for it.
    EXPECT_EQ(connectPort, clientPort);

    // There is no TearDown here, so the test cleans up after itself: the client goes first, while
    // the network and the application it uses still exist.
    client->deleteSelf();
    stopNetworkThread();
    GameInterface::destroy();
    Con::setVariableValue("Pref::Net::BindAddress", "");
}
