// The game session over UDP on 127.0.0.1 and over local pairs: the game part of the connect
// request reaching "onConnectRequest" and "onConnect", protocol versions refused, malformed
// requests ignored whole, the disconnect reaching "onDrop", time-outs, packet errors, a
// script deleting a local pair while its control data is read, and the session methods.
#include "game/gameConnection.h"

#include "game/gameProcess.h"
#include "game/shapeBase.h"
#include "game/moveManager.h"

#include "console/consoleCall.h"
#include "console/consoleVariables.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "platform/platformTime.h"
#include "sim/netInterface.h"
#include "sim/netObject.h"
#include "spk/sparkwork.h"
#include "support/capturedLog.h"
#include "support/gamePackets.h"
#include "support/handshakeDatagrams.h"
#include "support/udpLoopback.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The server's scripts: a remote request is answered with $refuseWith (empty accepts), a
// local one gets it as its result; every callback leaves its arguments in a variable.
const char* const SessionScripts = R"(
function GameConnection::onConnectRequest(%this, %address, %user, %token) {
    $onConnectRequest = %address @ "|" @ %user @ "|" @ %token;
    if (%address !$= "local")
        %this.connectCallback($refuseWith, $refuseExtra);
    return $refuseWith;
}
function GameConnection::onConnect(%this, %user, %token, %skus) {
    $onConnect = %user @ "|" @ %token @ "|" @ %skus;
}
function GameConnection::onConnectionAccepted(%this) { $accepted = %this; }
function GameConnection::onConnectRequestRejected(%this, %reason, %extra) {
    $rejected = %reason @ "|" @ %extra;
}
function GameConnection::onConnectionDropped(%this, %reason) { $dropped = %reason; }
function GameConnection::onDrop(%this, %reason) { $onDrop = $onDrop @ "[" @ %reason @ "]"; }
function GameConnection::onConnectionError(%this, %text) { $connectionError = %text; }
function GameConnection::onClientConnectionTimedOut(%this) { $clientTimedOut = %this; }
function GameConnection::onClientConnectionPossiblyTimingOut(%this) { $possiblyTimingOut = 1; }
)";

// Console variables outlive a test, so SetUp empties them all: a value left over would end
// pumpUntilSet at once, and $onDrop would go on growing from the last test's text.
const char* const SessionVariables[] = {
    "$onConnectRequest", "$onConnect",      "$accepted",          "$rejected",
    "$dropped",          "$onDrop",         "$refuseWith",        "$refuseExtra",
    "$connectionError",  "$clientTimedOut", "$possiblyTimingOut",
};

std::string variable(const char* name) {
    return Con::getVariableValue(name);
}

// Client and server live in one process. The program socket is the server's end, and the client's
// datagrams go through the relay, so the server knows the client by the relay's address. Nothing
// moves on its own: a test must pump until the state it needs is reached.
class GameConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mProgram.isOpen());
        NetInterface::installEventHandler();
        Con::evaluateScript(SessionScripts, false, nullptr);
        for (const char* name : SessionVariables) {
            Con::setVariableValue(name, "");
        }
    }

    // The client is deleted by name first, then whatever is left in the connection list. The loop
    // takes element 0 again each time because deleting a connection shortens the list, which would
    // upset an iterator or a running index.
    void TearDown() override {
        if (SimObject* client = Sim::lookupObject("ServerConnection")) {
            client->deleteSelf();
        }
        while (!NetConnection::connectionList().empty()) {
            NetConnection::connectionList()[0]->deleteSelf();
        }
    }

    GameInterface* application() { return mProgram.application(); }
    U16 programPort() { return mProgram.port(); }

    // Waits for a non-empty value, so it suits only variables that were empty before and whose
    // callback stores some text.
    bool pumpUntilSet(const char* name) {
        return pumpUntil(application(), &mRelay, [&] { return !variable(name).empty(); });
    }

    // "ServerConnection", made and connected by script through the relay.
    GameConnection* connectClient() {
        // A port has at most five digits, 65535, so eight characters hold it with its terminator.
        char port[8];
        snprintf(port, sizeof(port), "%u", mRelay.serverAddress().port);
        // The session values must be set before connect, since the server's callbacks get them
        // from the connect request.
        Con::evaluateScript("new GameConnection(ServerConnection);"
                            "ServerConnection.setUser(\"ann\");"
                            "ServerConnection.setToken(\"t0k\");"
                            "ServerConnection.setSkus(\"5 7 9\");"
                            "ServerConnection.setTeleportTarget(\"plaza\");"
                            "ServerConnection.setAssetSet(\"assets\");"
                            "ServerConnection.setCrcRootDirVal(42);",
                            false, nullptr);
        // Connects to the relay's server-side port, not to the program's own. This only starts the
        // handshake: the returned object is not yet connected, and the caller waits for $accepted
        // and $onConnect.
        Con::evaluateFormatted("ServerConnection.connect(\"IP:127.0.0.1:%s\");", port);
        return static_cast<GameConnection*>(Sim::lookupObject("ServerConnection"));
    }

    // Takes the address as the server sees it, which for the scripted client is the relay's
    // clientAddress(). The result is null when no connection has that address, and tests use that
    // to show a refusal.
    GameConnection* serverSide(const NetAddress& client) {
        return static_cast<GameConnection*>(NetConnection::findByAddress(client));
    }

    // A raw client's request with the digest of a fresh challenge; the answer, if any.
    bool sendRawRequest(const UdpTestSocket& raw, U32 sequence, const GameRequest& request) {
        ChallengeDigest digest;
        // The order of the two operands matters: takeChallenge fills the digest that the request
        // then carries, under the same sequence. True means only that the request was sent, not
        // that it was accepted.
        return takeChallenge(application(), raw, programPort(), sequence, digest) &&
               raw.sendTo(programPort(),
                          connectRequestDatagram(sequence, digest, "GameConnection",
                                                 [&](BitStream& s) { request.write(s); }));
    }

    // Must stay declared before mRelay, whose initializer asks it for the port; members are built
    // in the order of declaration.
    ProgramSocket mProgram;
    UdpRelay mRelay{mProgram.port()};
};

TEST_F(GameConnectionTest, AClientConnectsAndTheServerSeesItsSessionValues) {
    GameConnection* client = connectClient();
    ASSERT_NE(client, nullptr);
    // The two callbacks run on different sides, the accept on the client and onConnect on the
    // server, so both are awaited before either side is examined.
    ASSERT_TRUE(pumpUntilSet("$accepted"));
    ASSERT_TRUE(pumpUntilSet("$onConnect"));
    char clientAddress[NetAddressTextSize];
    netAddressToText(mRelay.clientAddress(), clientAddress);
    EXPECT_EQ(variable("$onConnectRequest"), std::string(clientAddress) + "|ann|t0k");
    EXPECT_EQ(variable("$onConnect"), "ann|t0k|5 7 9");
    EXPECT_EQ(variable("$accepted"), std::to_string(client->getId()));

    GameConnection* server = serverSide(mRelay.clientAddress());
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->getGroup(), Sim::clientGroup());
    EXPECT_STREQ(server->getTeleportTarget(), "plaza");
    EXPECT_STREQ(server->getAssetSet(), "assets");
    EXPECT_EQ(server->getCrcRootDirVal(), 42);
    EXPECT_EQ(server->getProtocolVersion(), 11u);
    EXPECT_EQ(client->getProtocolVersion(), 11u);
    EXPECT_TRUE(client->isConnectionToServer());
    EXPECT_FALSE(server->isConnectionToServer());
    EXPECT_EQ(GameConnection::getConnectionToServer(), client);
    EXPECT_EQ(Con::evaluateScript("return getServerConnection();", false, nullptr),
              std::to_string(client->getId()));

    // Packets carry the game part both ways and are read without error.
    CapturedLog log;
    // Moves the clock on by the whole send credit, so that neither side holds back its packet in
    // the two sends that follow.
    advanceAccumulatedTime(NetConnection::MaxSendCreditMs);
    NetInterface::get()->sendPacketsToServer(true);
    NetInterface::get()->sendPacketsToClients();
    ASSERT_TRUE(pumpUntil(application(), &mRelay, [&] {
        return server->getLastReceivedSeq() > 0 && client->getLastReceivedSeq() > 0;
    }));
    // The log was opened after the handshake, so it holds only what was written while these
    // packets were sent and read.
    EXPECT_TRUE(log.containing("error").empty());
}

TEST_F(GameConnectionTest, ADisconnectReachesTheServersOnDrop) {
    connectClient();
    ASSERT_TRUE(pumpUntilSet("$onConnect"));
    ASSERT_TRUE(pumpUntilSet("$accepted"));
    // This pointer turns null when its object is deleted, so the test can see the server's half go
    // without touching freed memory.
    SimObjectPtr<GameConnection> server(serverSide(mRelay.clientAddress()));
    ASSERT_FALSE(server.isNull());
    Con::evaluateScript("ServerConnection.delete(\"Quit\");", false, nullptr);
    ASSERT_TRUE(pumpUntilSet("$onDrop"));
    EXPECT_EQ(variable("$dropped"), "Quit");
    // The callback appends a bracketed reason at every call, so this text also proves a single
    // call; two would leave "[Quit][Quit]".
    EXPECT_EQ(variable("$onDrop"), "[Quit]");
    EXPECT_TRUE(server.isNull());
    EXPECT_EQ(Sim::clientGroup()->size(), 0u);
}

TEST_F(GameConnectionTest, TheServersScriptMayRefuseAClient) {
    // Set before the client connects, because onConnectRequest hands both variables to
    // connectCallback as soon as the request arrives.
    Con::setVariableValue("$refuseWith", "Full");
    Con::setVariableValue("$refuseExtra", "try later");
    connectClient();
    ASSERT_TRUE(pumpUntilSet("$rejected"));
    EXPECT_EQ(variable("$rejected"), "Full|try later");
    // A refused client does not stay behind unconnected: its object is deleted, and the name is
    // free again.
    EXPECT_EQ(Sim::lookupObject("ServerConnection"), nullptr);
    EXPECT_TRUE(variable("$onConnect").empty());
}

TEST_F(GameConnectionTest, ProtocolVersionsOutsideElevenAreRefused) {
    struct Case {
        U32 version;
        U32 minVersion;
        U8 answerType;
        const char* reason;
    };
    // The server speaks 11 only. A client at 12 that goes down to 11 is accepted at 11, while one
    // that needs at least 12 is refused as too new. In these rows type 34 is followed by a reason
    // and type 36 by the agreed version.
    const Case cases[] = {
        {10, 10, 34, "CHR_PROTOCOL_LESS"},
        {12, 12, 34, "CHR_PROTOCOL_GREATER"},
        {11, 11, 36, nullptr},
        {12, 11, 36, nullptr},
    };
    U32 sequence = 100;
    for (const Case& c : cases) {
        // Joins both versions into one number for the failure text: 12 and 11 give 1211.
        SCOPED_TRACE(c.version * 100 + c.minVersion);
        // A new socket for each case means a new address, so a connection accepted in one case
        // cannot be found in the next.
        UdpTestSocket raw;
        GameRequest request;
        request.protocolVersion = c.version;
        request.minProtocolVersion = c.minVersion;
        ASSERT_TRUE(sendRawRequest(raw, ++sequence, request));
        std::string answer;
        ASSERT_TRUE(receiveWhileRunning(application(), raw, answer));
        DatagramReader reader(answer);
        EXPECT_EQ(reader.type(), c.answerType);
        // The reader moves on with each call, so the fields must be taken in the order sent: type,
        // sequence, then the reason or the version. The sequence must be the one this request
        // carried.
        EXPECT_EQ(reader.readU32(), sequence);
        if (c.reason) {
            EXPECT_EQ(reader.readString(), c.reason);
            EXPECT_EQ(serverSide(raw.address()), nullptr);
        } else {
            EXPECT_EQ(reader.readU32(), 11u);
            EXPECT_NE(serverSide(raw.address()), nullptr);
        }
    }
}

TEST_F(GameConnectionTest, AMalformedRequestIsIgnoredWhole) {
    struct Case {
        const char* name;
        GameRequest request;
    };
    std::vector<Case> cases(3);
    cases[0].name = "more SKUs than the datagram holds";
    cases[0].request.skuCountOverride = 1000;
    cases[1].name = "an asset set of 1024 characters";
    cases[1].request.assetSet = std::string(1024, 'a');
    cases[2].name = "a count of 2^32 - 1";
    // The largest 32-bit count: adding 1 to it gives 0, and multiplying it by an entry's size
    // wraps as well, so a length check done in 32 bits could take it for a small one.
    cases[2].request.skuCountOverride = 0xFFFFFFFF;
    U32 sequence = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UdpTestSocket raw;
        ASSERT_TRUE(sendRawRequest(raw, ++sequence, c.request));
        EXPECT_TRUE(answeredNothingBefore(application(), raw, programPort()));
        EXPECT_EQ(serverSide(raw.address()), nullptr);
        // An empty variable shows that the request was dropped before the script was asked, not
        // refused by it.
        EXPECT_TRUE(variable("$onConnectRequest").empty());
    }
    UdpTestSocket raw;
    GameRequest longest;
    // One character less than the refused 1024. That this one is accepted and arrives complete
    // shows that the limit on the asset set, not the size of the datagram, stopped the longer one.
    longest.assetSet = std::string(1023, 'a');
    ASSERT_TRUE(sendRawRequest(raw, ++sequence, longest));
    ASSERT_TRUE(pumpUntilSet("$onConnect"));
    ASSERT_NE(serverSide(raw.address()), nullptr);
    EXPECT_EQ(std::string(serverSide(raw.address())->getAssetSet()), longest.assetSet);
}

TEST_F(GameConnectionTest, ASilentClientTimesOutAndIsDropped) {
    UdpTestSocket raw;
    // After this request the raw socket sends nothing more, so from the server's side the client
    // has gone silent.
    ASSERT_TRUE(sendRawRequest(raw, 300, GameRequest()));
    ASSERT_TRUE(pumpUntilSet("$onConnect"));
    SimObjectPtr<GameConnection> server(serverSide(raw.address()));
    // The limit of 100 steps makes a connection that fails to time out end in a failed check
    // instead of an endless loop. The clock is moved by hand, so no real time is spent waiting.
    for (U32 step = 0; step < 100 && !server.isNull(); ++step) {
        advanceAccumulatedTime(NetInterface::HandshakeTimerPeriodMs);
        NetInterface::get()->checkHandshakeTimers();
    }
    EXPECT_TRUE(server.isNull());
    // The warning callback must have run as well as the final time-out: the connection is reported
    // as possibly timing out before it is given up.
    EXPECT_EQ(variable("$possiblyTimingOut"), "1");
    EXPECT_FALSE(variable("$clientTimedOut").empty());
    EXPECT_EQ(variable("$onDrop"), "[TimedOut]");
}

// Mangled copies of a real game request, each from its own address with a correct digest
// for its (changed) sequence, so the request readers see every one.
TEST_F(GameConnectionTest, MangledRequestsNeverCrash) {
    GameRequest request;
    // The all-zero digest only fills its place in the datagram, since a correct one is written
    // over it in each copy.
    const std::string datagram = connectRequestDatagram(400, ChallengeDigest{}, "GameConnection",
                                                        [&](BitStream& s) { request.write(s); });
    U16 port = 30000;
    // The digest is rewritten anyway: its bits are left alone.
    forEachMangled(datagram, 21 * 8, [&](const std::string& mangled) {
        // The port goes up with each copy, so a connection or request left by an earlier copy does
        // not match the address of this one.
        feedWithCorrectDigest(mangled, NetAddress{{127, 0, 0, 1}, port++});
    });
    // There is no expectation on the answers, because a mangled copy may still be a valid request;
    // the test passes by getting here.
    SUCCEED();
}

// ---- Ghosts over UDP ----------------------------------------------------------------------

// A replicated object with one value, followed by its ghosts.
class UdpGhostObject : public NetObject {
public:
    DECLARE_CONOBJECT(UdpGhostObject, NetObject);
    UdpGhostObject() { setNetFlags(Ghostable); }
    // The mark is what makes the server send an update. A change to value alone would stay on the
    // server once the ghost exists.
    void setValue(U32 v) {
        value = v;
        markDirty(0x1);
    }
    U32 packUpdate(NetConnection*, U32 mask, BitStream* stream) override {
        // The value is written whatever the mask says, as it is the only state. Returning 0
        // reports that no bit is left over for a later packet.
        stream->write(value);
        return 0;
    }
    // Must read exactly what packUpdate wrote; a different width would shift everything behind it
    // in the packet.
    void unpackUpdate(NetConnection*, BitStream* stream) override { stream->read(&value); }
    U32 value = 0;
};
IMPLEMENT_CO_NETOBJECT(UdpGhostObject);

// Both sides send a packet each round, as the main loop does, with the clock moving on.
bool pumpPacketsUntil(GameInterface* application, UdpRelay* relay,
                      const std::function<bool()>& done) {
    return pumpUntil(application, relay, [&] {
        // Runs in each round before the sends, since the connections limit their sending by this
        // clock. The condition is tested last, and a packet just sent may be read only in a later
        // round.
        advanceAccumulatedTime(40);
        NetInterface::get()->sendPacketsToClients();
        NetInterface::get()->sendPacketsToServer(true);
        return done();
    });
}

TEST_F(GameConnectionTest, GhostsFollowTheirObjectsOverUdp) {
    GameConnection* client = connectClient();
    ASSERT_TRUE(pumpUntilSet("$accepted"));
    ASSERT_TRUE(pumpUntilSet("$onConnect"));
    GameConnection* server = serverSide(mRelay.clientAddress());
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(server->hasGhostRecords());
    EXPECT_TRUE(client->hasLocalGhosts());

    // One object is ghosted because of its ScopeAlways flag and the other through the scope query,
    // so both ways into scope are covered. Their values are set before any ghost exists, so no
    // dirty mark is needed.
    UdpGhostObject* always = new UdpGhostObject;
    always->setNetFlags(NetObject::ScopeAlways);
    always->value = 7;
    ASSERT_TRUE(always->addToSim());
    UdpGhostObject* moving = new UdpGhostObject;
    moving->value = 1;
    ASSERT_TRUE(moving->addToSim());
    // The default scope query names every ghostable object of the tree.
    Sim::rootGroup()->addObject(moving);
    // A plain object to stand as the scope object, whose default query finds the moving one. It is
    // not marked Ghostable here and is not among the two ghosts counted below.
    NetObject* camera = new NetObject;
    ASSERT_TRUE(camera->addToSim());
    server->setScopeObject(camera);
    Con::evaluateFormatted("%d.activateGhosting(0);", S32(server->getId()));

    // Goes from a server object to its copy on the client: the server's record gives the ghost
    // index, and the client looks up the same index. The result is null while there is no record
    // or the ghost has not arrived yet.
    const auto ghostOf = [&](NetObject* object) -> UdpGhostObject* {
        const GhostInfo* record = server->findGhostRecord(object);
        return record ? static_cast<UdpGhostObject*>(client->clientGhostAt(S32(record->index)))
                      : nullptr;
    };
    ASSERT_TRUE(pumpPacketsUntil(application(), &mRelay, [&] {
        return server->isGhostingStarted() && ghostOf(moving) && ghostOf(always);
    }));
    EXPECT_EQ(ghostOf(always)->value, 7u);
    EXPECT_EQ(ghostOf(moving)->value, 1u);
    // Each value is awaited before the next is set. Updates carry the current value and not a
    // history, so three quick changes could arrive as 40 alone.
    for (U32 value : {2u, 3u, 40u}) {
        moving->setValue(value);
        ASSERT_TRUE(pumpPacketsUntil(application(), &mRelay,
                                     [&] { return ghostOf(moving)->value == value; }));
    }
    EXPECT_EQ(Con::evaluateFormatted("return %d.getGhostsActive();", S32(client->getId())),
              std::string("2"));

    // Held by a pointer that clears itself, because ghostOf starts from the server object and
    // cannot be asked once that is deleted.
    SimObjectPtr<UdpGhostObject> ghost(ghostOf(moving));
    moving->deleteSelf();
    ASSERT_TRUE(pumpPacketsUntil(application(), &mRelay, [&] { return ghost.isNull(); }));
    always->deleteSelf();
    camera->deleteSelf();
}

// ---- Remote commands and moves over UDP -----------------------------------------------------

TEST_F(GameConnectionTest, RemoteCommandsTravelBothWaysOverUdp) {
    // The command name is added to a prefix: 'Foo' runs serverCmdFoo and 'Bar' runs clientCmdBar.
    // Only the server's function gets the sending connection as an extra first argument.
    Con::evaluateScript("function serverCmdFoo(%client, %a, %b, %c) {"
                        "  $serverFoo = %client @ \"|\" @ %a @ \"|\" @ %b @ \"|\" @ %c; }"
                        "function clientCmdBar(%a, %b) { $clientBar = %a @ \"|\" @ %b; }",
                        false, nullptr);
    Con::setVariableValue("$serverFoo", "");
    Con::setVariableValue("$clientBar", "");
    connectClient();
    ASSERT_TRUE(pumpUntilSet("$accepted"));
    ASSERT_TRUE(pumpUntilSet("$onConnect"));
    GameConnection* server = serverSide(mRelay.clientAddress());
    ASSERT_NE(server, nullptr);

    // The arguments cover a small number, a negative one and a text with a leading zero. "07" must
    // arrive as it was written, not turned into the number 7.
    Con::evaluateScript("commandToServer('Foo', 7, -300, \"07\");", false, nullptr);
    ASSERT_TRUE(
        pumpPacketsUntil(application(), &mRelay, [&] { return !variable("$serverFoo").empty(); }));
    EXPECT_EQ(variable("$serverFoo"), std::to_string(server->getId()) + "|7|-300|07");

    // The lowest and highest signed 32-bit values, one given as text and one as a number, must
    // both survive the trip.
    Con::evaluateFormatted("commandToClient(%d, 'Bar', \"-2147483648\", 2147483647);",
                           S32(server->getId()));
    ASSERT_TRUE(
        pumpPacketsUntil(application(), &mRelay, [&] { return !variable("$clientBar").empty(); }));
    EXPECT_EQ(variable("$clientBar"), "-2147483648|2147483647");
}

TEST_F(GameConnectionTest, MovesReachTheServerAndAreAcknowledged) {
    GameConnection* client = connectClient();
    ASSERT_TRUE(pumpUntilSet("$accepted"));
    ASSERT_TRUE(pumpUntilSet("$onConnect"));
    GameConnection* server = serverSide(mRelay.clientAddress());
    ASSERT_NE(server, nullptr);
    ShapeBase* control = new ShapeBase;
    server->setControlObject(control);

    // The forward action is static and is sampled by each collectMove, so it is set before the
    // loop and put back to 0 after it, or later moves would go forward too.
    MoveManager::smForwardAction = 1.0f;
    for (U32 i = 0; i < 5; ++i) {
        client->collectMove();
    }
    MoveManager::smForwardAction = 0.0f;
    ASSERT_TRUE(pumpPacketsUntil(application(), &mRelay, [&] { return server->moveCount() == 5; }));
    MoveCommand* moves = nullptr;
    U32 count = 0;
    // Gives a pointer to the moves and their count. Ids start at 0, so the fifth move has id 4 and
    // carries the forward action as y = 1.
    server->getMoveList(&moves, &count);
    ASSERT_EQ(count, 5u);
    EXPECT_EQ(moves[4].id, 4u);
    EXPECT_EQ(moves[4].y, 1.0f);
    // The client keeps its moves until the server has taken them. Clearing them here lets the next
    // packets acknowledge all five, after which the client's list is empty and starts at index 5.
    server->clearMoves(count);
    ASSERT_TRUE(pumpPacketsUntil(application(), &mRelay, [&] { return client->moveCount() == 0; }));
    EXPECT_EQ(client->firstMoveIndex(), 5u);
    // Detached before it is deleted, so that the connection is not left with a pointer to a dead
    // object.
    server->setControlObject(nullptr);
    delete control;
}

// ---- Local pairs --------------------------------------------------------------------------

class GameLocalPairTest : public GameConnectionTest {
protected:
    const char* connectLocal() {
        Con::evaluateScript("new GameConnection(ServerConnection);"
                            "ServerConnection.setUser(\"bo\");"
                            "ServerConnection.setSkus(\"3 1\");",
                            false, nullptr);
        // The result is what onConnectRequest returned, so an empty text means accepted and
        // another text is the reason for the refusal.
        return Con::evaluateScript("return ServerConnection.connectLocal();", false, nullptr);
    }
};

TEST_F(GameLocalPairTest, ConnectLocalBuildsBothHalves) {
    EXPECT_STREQ(connectLocal(), "");
    // No token was set, so the part after the last bar is empty. The address is the word "local",
    // for which the script does not call connectCallback but answers through its return value.
    EXPECT_EQ(variable("$onConnectRequest"), "local|bo|");
    EXPECT_EQ(variable("$onConnect"), "bo||3 1");
    GameConnection* client = GameConnection::getConnectionToServer();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(client, Sim::lookupObject("ServerConnection"));
    SimObject* server = Sim::lookupObject("LocalClientConnection");
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->getGroup(), Sim::clientGroup());

    CapturedLog log;
    advanceAccumulatedTime(NetConnection::MaxSendCreditMs);
    NetInterface::get()->sendPacketsToServer(true);
    NetInterface::get()->sendPacketsToClients();
    // Nothing is pumped here: the halves of a local pair hand packets to each other directly, so
    // both sequences have already moved when the sends return.
    EXPECT_GT(static_cast<NetConnection*>(server)->getLastReceivedSeq(), 0u);
    EXPECT_GT(client->getLastReceivedSeq(), 0u);
    EXPECT_TRUE(log.containing("error").empty());
}

TEST_F(GameLocalPairTest, AScriptRefusalIsTheResult) {
    CapturedLog log;
    Con::setVariableValue("$refuseWith", "Go away");
    EXPECT_STREQ(connectLocal(), "Go away");
    EXPECT_EQ(Sim::lookupObject("ServerConnection"), nullptr);
    EXPECT_EQ(log.containing("connectlocal error: Go away").size(), 1u);
}

// A data packet to the client whose game part names a control ghost: no ghost exists.
TEST_F(GameLocalPairTest, AMalformedPacketEndsTheConnection) {
    ASSERT_STREQ(connectLocal(), "");
    // The connection is deleted inside processRawPacket, so a plain pointer could not be examined
    // afterwards.
    SimObjectPtr<GameConnection> client(GameConnection::getConnectionToServer());
    U8 bytes[16] = {};
    BitStream packet(bytes, sizeof(bytes));
    packet.writeBool(true);
    packet.writeBool(false);    // connectSeq 0
    packet.writeUnsigned(1, 9); // the first data packet
    packet.writeUnsigned(0, 9); // nothing acknowledged
    packet.writeUnsigned(0, 2); // data
    packet.writeUnsigned(0, 3); // no mask
    packet.writeBool(false);    // no flash
    packet.writeBool(true);     // a control ghost
    // A second stream starts reading at bit 0 and ends with the bytes written, so the reader
    // cannot go on into the unused part of the array.
    BitStream in(bytes, packet.tell());
    client->processRawPacket(in);
    EXPECT_TRUE(client.isNull());
    EXPECT_FALSE(variable("$connectionError").empty());
}

TEST_F(GameLocalPairTest, AShortPacketToTheServerDropsTheClient) {
    ASSERT_STREQ(connectLocal(), "");
    NetConnection* server = static_cast<NetConnection*>(Sim::lookupObject("LocalClientConnection"));
    ASSERT_NE(server, nullptr);
    // The header below takes 1 + 1 + 9 + 9 + 2 + 3 = 25 bits, which fit in four bytes. The packet
    // ends there, with no game part for the server to read.
    U8 bytes[4] = {};
    BitStream packet(bytes, sizeof(bytes));
    packet.writeBool(true);
    packet.writeBool(false);
    packet.writeUnsigned(1, 9);
    packet.writeUnsigned(0, 9);
    packet.writeUnsigned(0, 2);
    packet.writeUnsigned(0, 3);
    BitStream in(bytes, packet.tell());
    server->processRawPacket(in);
    // Looked up by name, because the plain pointer is dead once the packet has dropped the
    // connection.
    EXPECT_EQ(Sim::lookupObject("LocalClientConnection"), nullptr);
    EXPECT_EQ(variable("$onDrop"), "[Packet Error.]");
}

// The client's frame sends its zone-in notice once, when it first has a view object.
namespace {

// The effects pack sends the notice through the link its start installs, so it runs here as
// the program's start runs it.
struct EffectsPackRun {
    // Tying start and shutdown to an object's life runs the shutdown even when a failed ASSERT
    // leaves the test early.
    EffectsPackRun() { Sparkwork::init(); }
    ~EffectsPackRun() { Sparkwork::shutdown(); }
};

} // namespace

TEST_F(GameLocalPairTest, TheClientFrameSendsOneZoneInNotice) {
    // It needs a name, since an unnamed temporary would shut the pack down again at the end of
    // this line.
    const EffectsPackRun pack;
    ASSERT_STREQ(connectLocal(), "");
    GameConnection* client = GameConnection::getConnectionToServer();
    ASSERT_NE(client, nullptr);
    auto* server = static_cast<GameConnection*>(Sim::lookupObject("LocalClientConnection"));
    ASSERT_NE(server, nullptr);
    // The client frame comes first because it decides on the notice; the packet sent after it then
    // carries the notice to the server in the same round.
    const auto frameAndPacket = [&] {
        clientProcess(0, false);
        advanceAccumulatedTime(NetConnection::MaxSendCreditMs);
        NetInterface::get()->sendPacketsToServer(true);
    };

    // There is no view object yet, so this frame must leave both sides not zoned in.
    frameAndPacket();
    EXPECT_FALSE(client->isZonedIn());
    EXPECT_FALSE(server->isZonedIn());

    ShapeBase* view = new ShapeBase;
    client->setControlObject(view);
    frameAndPacket();
    EXPECT_TRUE(client->isZonedIn());
    EXPECT_TRUE(server->isZonedIn());

    // Only the server's flag is cleared, by hand. A repeated notice would set it again, so its
    // staying false over two more frames proves that the client sent just one.
    server->setZonedIn(false);
    frameAndPacket();
    frameAndPacket();
    EXPECT_FALSE(server->isZonedIn());

    // The shape is detached before it is deleted, as the client would otherwise keep a pointer to
    // it.
    client->setControlObject(nullptr);
    delete view;
}

namespace {

// A shape the server ghosts to be the client's control object.
class GhostedShape : public ShapeBase {
public:
    DECLARE_CONOBJECT(GhostedShape, ShapeBase);
    // Without this flag the server could not ghost the shape, and the client would have no object
    // to receive as its control object.
    GhostedShape() { setNetFlags(Ghostable); }
};
IMPLEMENT_CO_NETOBJECT(GhostedShape);

} // namespace

// A member's script may leave as soon as its view starts, deleting its connection or both
// halves of the pair from the callbacks run while the control data is read: the packet
// being read and the one being sent end there, and the pair's packets go on without them.
TEST_F(GameLocalPairTest, AScriptLeavingWhenItGetsItsControlObjectEndsThePacketsThere) {
    struct Case {
        const char* callback;
        const char* deletes;
        bool clientRemains;
        bool serverRemains;
    };
    // The rows delete the client half, both halves, or only the server half, whose packet is then
    // still being sent. The last row deletes both from the second callback.
    const Case cases[] = {
        {"initialControlSet", "ServerConnection.delete(\"Left\");", false, true},
        {"initialControlSet",
         "ServerConnection.delete(\"Left\"); LocalClientConnection.delete(\"Stopped\");", false,
         false},
        {"initialControlSet", "LocalClientConnection.delete(\"Stopped\");", true, false},
        {"onControlObjectChanged",
         "ServerConnection.delete(\"Left\"); LocalClientConnection.delete(\"Stopped\");", false,
         false},
    };
    // Lives on the stack and serves all cases, so it is registered by hand and taken out with
    // removeFromSim at the end, after the last shape that uses it is gone.
    ShapeBaseData data;
    ASSERT_TRUE(data.assignDataBlockId() && data.addToSim());
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.callback) + ": " + k.deletes);
        // Builds the script function for this case. Its test of %this limits the deletion and the
        // count to the client half, because both halves are of the class and share the function.
        Con::evaluateScript((std::string("function GameConnection::") + k.callback +
                             "(%this) { if (%this == nameToID(ServerConnection)) {"
                             " $left = $left + 1; " +
                             k.deletes + " } }")
                                .c_str(),
                            false, nullptr);
        Con::setVariableValue("$left", "0");
        ASSERT_STREQ(connectLocal(), "");
        auto* server = static_cast<GameConnection*>(Sim::lookupObject("LocalClientConnection"));
        ASSERT_NE(server, nullptr);
        GhostedShape* shape = new GhostedShape;
        // The data block is set first, since the shape is registered with it already in place.
        ASSERT_TRUE(shape->setDataBlock(&data) && shape->addToSim());
        server->setControlObject(shape);
        server->activateGhosting(false);

        CapturedLog log;
        // Twenty rounds leave time for ghosting to start and the control object to arrive. The
        // loop goes on after the deletion on purpose, so that sending also runs with one half or
        // none left.
        for (U32 round = 0; round < 20; ++round) {
            advanceAccumulatedTime(NetConnection::ScopeQueryPeriodMs);
            NetInterface::get()->sendPacketsToClients();
            NetInterface::get()->sendPacketsToServer(true);
        }
        // Exactly one: 0 would mean the callback did not run and nothing was tested, and 2 that
        // reading went on and called it again.
        EXPECT_EQ(variable("$left"), "1");
        EXPECT_EQ(Sim::lookupObject("ServerConnection") != nullptr, k.clientRemains);
        EXPECT_EQ(Sim::lookupObject("LocalClientConnection") != nullptr, k.serverRemains);
        // Leaving out the first letter matches both "Error" and "error".
        EXPECT_TRUE(log.containing("rror").empty());

        // The half that remains must go before the next case, which creates both under the same
        // names.
        for (const char* half : {"ServerConnection", "LocalClientConnection"}) {
            if (SimObject* connection = Sim::lookupObject(half)) {
                connection->deleteSelf();
            }
        }
        // Checked before the shape is deleted: with the connections gone, it must no longer refer
        // to a controlling client.
        EXPECT_EQ(shape->getControllingClient(), nullptr);
        shape->deleteSelf();
        // Script functions outlive the case, so the callback is replaced by an empty one;
        // otherwise it would delete connections in later cases and tests.
        Con::evaluateScript((std::string("function GameConnection::") + k.callback +
                             "(%this) {}")
                                .c_str(),
                            false, nullptr);
    }
    data.removeFromSim();
}

// ---- Session methods ----------------------------------------------------------------------

TEST_F(GameConnectionTest, SessionMethods) {
    CapturedLog log;
    Con::evaluateScript("new GameConnection(ServerConnection);", false, nullptr);
    struct Case {
        const char* script;
        const char* result;
    };
    // The rows run in order on one connection, so the defaults are read before a setter changes
    // them. The last row finds no server connection although the object exists, because it was
    // created but not connected.
    const Case cases[] = {
        {"return ServerConnection.getTeleportTarget();", ""},
        {"return ServerConnection.getAssetSet();", ""},
        {"return ServerConnection.getCrcRootDirVal();", "-1"},
        {"return ServerConnection.getSkus();", ""},
        {"ServerConnection.setSkus(\"12 -4 7\"); return ServerConnection.getSkus();", "12 -4 7"},
        {"ServerConnection.setCrcRootDirVal(\"77\"); return ServerConnection.getCrcRootDirVal();",
         "77"},
        {"ServerConnection.setTeleportTarget(\"roof\"); "
         "return ServerConnection.getTeleportTarget();",
         "roof"},
        {"return ServerConnection.isAIControlled();", "0"},
        {"return getServerConnection();", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_STREQ(Con::evaluateScript(c.script, false, nullptr), c.result);
    }
    // The log was opened before the table ran, so the single match belongs to the last row.
    EXPECT_EQ(
        log.containing("GameConnection::getServerConnection - no connection available.").size(),
        1u);
    Con::evaluateScript("ServerConnection.connectCallback(\"\", \"\");", false, nullptr);
    EXPECT_EQ(log.containing("has no connect request waiting").size(), 1u);
}

} // namespace
