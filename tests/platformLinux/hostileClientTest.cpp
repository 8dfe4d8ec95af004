// A world server run as the real program, with a good client run beside it and hostile peers
// on the loopback attacking it: forged dynamic-content orders, floods of connect requests and
// handshakes, peers that never acknowledge, and floods meant for the log. Through every
// attack the good client stays connected, and the server's memory and log stay bounded.
#include "support/hostilePeer.h"
#include "support/programRun.h"
#include "support/tempDir.h"
#include "support/textCount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Both programs' scripts begin with this: the server's port from the command line.
const char* const PortWordScript = R"(
function portWord() {
   for (%i = 0; %i < $Game::argc; %i++)
      if ($Game::argv[%i] $= "-serverPort") return $Game::argv[%i + 1];
   return "";
}
)";

// Small limits, so the tests reach each of them with a few peers.
const char* const ServerScript = R"(
function doStart() {
   $Pref::Net::BindAddress = "127.0.0.1";
   $Pref::Server::MaxPlayers = 8;
   $Pref::Server::MaxConnectionsPerAddress = 4;
   $Pref::Server::MaxPendingPerAddress = 2;
   $Pref::Server::MaxPendingConnections = 3;
   $Pref::Server::PendingTimeout = 1500;
   $Pref::Net::PingTimeout = 1500;
   $Pref::Net::PingRetries = 3;
   $Pref::Net::MaxQueuedEvents = 4096;
   datablock CameraData(WorldCameraData) { category = "test"; };
   if (!setNetPort(portWord())) { echo("hostile server: no port"); doQuit(); return; }
   echo("hostile server: listening");
}
// Users named "slow..." wait for an answer that never comes.
function GameConnection::onConnectRequest(%this, %address, %user, %token) {
   echo("request " @ %user @ ".");
   if (getSubStr(%user, 0, 4) !$= "slow") %this.connectCallback("", "");
}
function GameConnection::onConnect(%this, %user, %token, %skus) {
   %this.member = %user;
   %this.camera = new Camera() { dataBlock = WorldCameraData; isDC = true; };
   if (%user $= "good" || %user $= "hostile") %this.camera.setName("Cam_" @ %user);
   %this.setControlObject(%this.camera);
   %this.transmitDataBlocks(1);
   echo("connected " @ %user @ ".");
}
function GameConnection::onDataBlocksDone(%this, %sequence) {
   %this.activateGhosting(0);
   // Every member sees the good client's camera.
   if (isObject(Cam_good)) Cam_good.scopeToClient(%this);
   echo("ghosting " @ %this.member @ ".");
}
function GameConnection::onDrop(%this, %reason) {
   echo("dropped " @ %this.member @ ". " @ %reason);
   if (isObject(%this.camera)) %this.camera.delete();
}
function serverCmdAlive(%client, %n) {
   echo("alive " @ %n @ " url " @ Cam_good.getDCObject().getDownloadURL() @ ".");
}
function serverCmdWhere(%client) {
   echo("where " @ %client.member @ " good " @ %client.GetGhostIndex(Cam_good) @ " own " @
        %client.GetGhostIndex(%client.camera) @ ".");
}
function serverCmdReport(%client) {
   %dc = %client.camera.getDCObject();
   echo("report " @ %client.member @ " download " @ %dc.getDownloadURL() @ " " @
        %dc.getDownloadLocalFilename() @ " upload " @ %dc.getUploadURL() @ ".");
}
)";

// The good client: connects as "good" and says it is alive twice a second.
const char* const ClientScript = R"(
function doStart() {
   $Pref::Net::BindAddress = "127.0.0.1";
   setNetPort(0);
   %connection = new GameConnection(ServerConnection);
   %connection.setUser("good");
   %connection.connect("IP:127.0.0.1:" @ portWord());
}
function GameConnection::onConnectionAccepted(%this) { schedule(500, 0, "alive", 1); }
function alive(%n) {
   if (!isObject(ServerConnection)) return;
   commandToServer('Alive', %n);
   schedule(500, 0, "alive", %n + 1);
}
function GameConnection::onConnectionDropped(%this, %reason) { echo("good: dropped " @ %reason); }
function GameConnection::onConnectionError(%this, %text) { echo("good: error " @ %text); }
function GameConnection::onConnectRequestTimedOut(%this) { echo("good: timed out"); }
function GameConnection::onServerConnectionTimedOut(%this) { echo("good: timed out"); }
function GameConnection::onConnectRequestRejected(%this, %reason) {
   echo("good: rejected " @ %reason);
}
)";

// The connection messages a client sends once it has loaded the datablocks and the
// ghost-always objects; a first ghosting has sequence 0.
constexpr U32 ReadyForNormalGhosts = 1;
constexpr U32 DataBlocksDownloadDone = 7;
constexpr S32 UploadOrder = 1;
constexpr S32 DownloadOrder = 2;
// What an attack may add to the server's resident memory and to its log: a few peers'
// connections and a sanitizer's quarantine of freed memory; a few dozen counted lines and the
// good client's. Without the server's limits these attacks take megabytes of each.
constexpr long MemoryBoundKb = 32 * 1024;
constexpr long LogBoundBytes = 32 * 1024;

using Clock = std::chrono::steady_clock;

int msSince(Clock::time_point start) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

long fileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? long(info.st_size) : 0;
}

// The number after the last "alive " line of the log; 0 before the first.
int lastAlive(const std::string& log) {
    const std::size_t at = log.rfind("alive ");
    return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 6);
}

// The server, the good client, and the folders they run in, shared by the tests.
struct World {
    TempDir serverFolder;
    TempDir clientFolder;
    TempDir runtime;
    U16 port = 0;
    std::unique_ptr<ProgramRun> server;
    std::unique_ptr<ProgramRun> client;
};

class HostileClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        sWorld = new World;
        World& world = *sWorld;
        mkdir((world.runtime.path() + "/server").c_str(), 0700);
        mkdir((world.runtime.path() + "/client").c_str(), 0700);
        world.serverFolder.write("common/main.cs", std::string(PortWordScript) + ServerScript);
        world.serverFolder.write("common/big.png", std::string(200 * 1024, 'p'));
        world.clientFolder.write("common/main.cs", std::string(PortWordScript) + ClientScript);
        {
            UdpTestSocket probe;
            world.port = probe.port();
        }
        const std::string port = std::to_string(world.port);
        // A small quarantine, so that freed memory comes back within an attack.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        const std::string quarantine = std::string("ASAN_OPTIONS=") +
                                       (sanitizer ? std::string(sanitizer) + ":" : "") +
                                       "quarantine_size_mb=4";
        world.server.reset(new ProgramRun(world.serverFolder.path(),
                                          {"-dedicated", "-serverPort", port},
                                          world.runtime.path() + "/server", {quarantine}));
        if (!world.server->waitForLog("hostile server: listening", 30000)) {
            return;
        }
        world.client.reset(new ProgramRun(world.clientFolder.path(),
                                          {"-dedicated", "-serverPort", port},
                                          world.runtime.path() + "/client"));
        world.server->waitForLog("alive 1 ", 30000);
    }
    static void TearDownTestSuite() {
        delete sWorld;
        sWorld = nullptr;
    }

    // Each attack starts with the good client heard and ends with it heard again, the server
    // running, and its memory and log grown within their bounds.
    void SetUp() override {
        ASSERT_TRUE(sWorld->server && sWorld->client && sWorld->server->isRunning());
        const std::string log = serverLog();
        ASSERT_GT(lastAlive(log), 0) << log;
        mAliveBefore = lastAlive(log);
        mMemoryBeforeKb = residentKb(sWorld->server->pid());
        mLogBefore = fileSize(logPath());
    }
    void TearDown() override {
        mKept.clear(); // the test's peers are gone
        if (!sWorld->server || !sWorld->client) {
            return;
        }
        ASSERT_TRUE(sWorld->server->isRunning());
        const int before = lastAlive(serverLog());
        EXPECT_TRUE(waitFor([&] { return lastAlive(serverLog()) > before; }, 15000));
        const std::string log = serverLog();
        EXPECT_EQ(countOf(log, "dropped good."), 0u);
        EXPECT_EQ(countOf(sWorld->client->log(), "good: "), 0u) << sWorld->client->log();
        EXPECT_GT(lastAlive(log), mAliveBefore);
        const long memoryKb = residentKb(sWorld->server->pid());
        const long logBytes = fileSize(logPath());
        std::printf("server memory %ld kB -> %ld kB, log %ld -> %ld bytes\n", mMemoryBeforeKb,
                    memoryKb, mLogBefore, logBytes);
        EXPECT_LT(memoryKb - mMemoryBeforeKb, MemoryBoundKb);
        EXPECT_LT(logBytes - mLogBefore, LogBoundBytes);
    }

    static std::string logPath() { return sWorld->serverFolder.file("console.log"); }
    static std::string serverLog() { return sWorld->server->log(); }
    // The log written since the test began.
    std::string logSinceStart() const {
        const std::string log = serverLog();
        return std::size_t(mLogBefore) < log.size() ? log.substr(std::size_t(mLogBefore)) : "";
    }
    static U16 port() { return sWorld->port; }

    // Peers that acknowledge while a test waits, so the server keeps them.
    void keep(HostilePeer& peer) { mKept.push_back(&peer); }
    void pumpKept(int waitMs) {
        if (mKept.empty()) {
            usleep(useconds_t(waitMs) * 1000);
        }
        for (HostilePeer* peer : mKept) {
            peer->pump(waitMs / int(mKept.size()));
        }
    }
    // Whether done came true within limitMs, the kept peers pumped meanwhile.
    bool waitFor(const std::function<bool()>& done, int limitMs = 20000) {
        const Clock::time_point start = Clock::now();
        while (!done()) {
            if (msSince(start) > limitMs || !sWorld->server->isRunning()) {
                return false;
            }
            pumpKept(20);
        }
        return true;
    }
    // A line holding fragment within limitMs; a failure shows the log since the test began.
    testing::AssertionResult waitForLine(const std::string& fragment, int limitMs = 20000) {
        if (waitFor([&] { return logSinceStart().find(fragment) != std::string::npos; }, limitMs)) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure() << "no \"" << fragment << "\" in\n" << logSinceStart();
    }
    // Sends count packets from peer, each written by events with its number, no more at a
    // time than the send window holds: on a starved server the loopback's buffer overflows,
    // and a run of lost packets longer than the window ends the connection.
    void sendPaced(HostilePeer& peer, int count,
                   const std::function<void(BitStream&, int)>& events) {
        for (int i = 0; i < count; ++i) {
            const Clock::time_point start = Clock::now();
            while (peer.sendWindowFull() && msSince(start) < 5000) {
                peer.pump(4);
            }
            ASSERT_TRUE(peer.sendEvents([&](HostilePeer&, BitStream& stream) {
                events(stream, i);
            })) << "packet "
                << i;
            if (i % 4 == 3) {
                pumpKept(4);
            }
        }
    }
    // A connected peer as user, past its datablocks and ghost-always objects, so that it
    // takes ghosts.
    void join(HostilePeer& peer, const std::string& user) {
        ASSERT_TRUE(peer.connect(port(), user)) << peer.rejectReason();
        keep(peer);
        ASSERT_TRUE(waitForLine("connected " + user + "."));
        ASSERT_TRUE(peer.sendEvents([&](HostilePeer&, BitStream& stream) {
            HostilePeer::writeConnectionMessage(stream, DataBlocksDownloadDone, 1, 0);
        }));
        ASSERT_TRUE(waitForLine("ghosting " + user + "."));
        ASSERT_TRUE(peer.sendEvents([&](HostilePeer&, BitStream& stream) {
            HostilePeer::writeConnectionMessage(stream, ReadyForNormalGhosts, 0, 0);
        }));
    }
    // Sends the remote command named by text (its own string slot); the line it makes.
    void command(HostilePeer& peer, U32 slot, const std::string& name) {
        ASSERT_TRUE(peer.sendEvents([&](HostilePeer&, BitStream& stream) {
            HostilePeer::writeNetString(stream, slot, name);
            HostilePeer::writeRemoteCommand(stream, slot, {});
        }));
    }

    // Sends the command again every half second until a line holding fragment comes: after a
    // flood a starved server's loopback buffer drops datagrams, and events are not resent.
    testing::AssertionResult commandUntilLine(HostilePeer& peer, U32 slot, const std::string& name,
                                              const std::string& fragment) {
        Clock::time_point sent = Clock::now() - std::chrono::seconds(1);
        waitFor([&] {
            if (msSince(sent) >= 500) {
                command(peer, slot, name);
                sent = Clock::now();
            }
            return logSinceStart().find(fragment) != std::string::npos;
        });
        return waitForLine(fragment, 0);
    }

    static World* sWorld;
    int mAliveBefore = 0;
    long mMemoryBeforeKb = 0;
    long mLogBefore = 0;
    std::vector<HostilePeer*> mKept;
};

World* HostileClientTest::sWorld = nullptr;

// The last line of the log since the test began that starts with prefix, from prefix on.
std::string lastLineFrom(const std::string& log, const std::string& prefix) {
    const std::size_t at = log.rfind(prefix);
    if (at == std::string::npos) {
        return "";
    }
    return log.substr(at, log.find('\n', at) - at);
}

} // namespace

// Only the object's controlling client orders its content, only download orders of web
// addresses act, and a flood of orders is held to a few a second without growing the server.
TEST_F(HostileClientTest, ContentOrdersActOnlyFromTheirControllerAndAreRateLimited) {
    HostilePeer hostile(5);
    ASSERT_NO_FATAL_FAILURE(join(hostile, "hostile"));
    // The ghost indices of the good client's camera and of its own, on its connection.
    int goodIndex = -1;
    int ownIndex = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            command(hostile, 0, "Where");
            pumpKept(200);
            const std::string line = lastLineFrom(logSinceStart(), "where hostile ");
            return std::sscanf(line.c_str(), "where hostile good %d own %d", &goodIndex,
                               &ownIndex) == 2 &&
                   goodIndex >= 0 && ownIndex >= 0;
        },
        20000))
        << logSinceStart();

    struct Order {
        const char* what;
        S32 type;
        std::string url;
        std::string fileName;
        bool own;
    };
    const Order refused[] = {
        {"another member's object", DownloadOrder, "http://127.0.0.1:9/forged.png", "forged.png",
         false},
        {"an upload order", UploadOrder, "http://127.0.0.1:9/up", "common/main.cs", true},
        {"an ftp address", DownloadOrder, "ftp://127.0.0.1/x.png", "x.png", true},
        {"a local file", DownloadOrder, "file:///etc/passwd", "passwd.png", true},
        {"a file name climbing out", DownloadOrder, "http://127.0.0.1:9/x.png", "../x.png", true},
        {"an absolute file name", DownloadOrder, "http://127.0.0.1:9/x.png", "/tmp/x.png", true},
    };
    std::size_t reports = 0;
    for (const Order& order : refused) {
        SCOPED_TRACE(order.what);
        ++reports;
        ASSERT_TRUE(hostile.sendEvents([&](HostilePeer&, BitStream& stream) {
            HostilePeer::writeContentOrder(stream, order.type, order.url, order.fileName,
                                           order.own ? ownIndex : goodIndex);
        }));
        command(hostile, 1, "Report");
        ASSERT_TRUE(waitFor([&] {
            return countOf(logSinceStart(), "report hostile download   upload .") >= reports;
        })) << logSinceStart();
    }
    ASSERT_TRUE(hostile.sendEvents([&](HostilePeer&, BitStream& stream) {
        HostilePeer::writeContentOrder(stream, DownloadOrder, "http://127.0.0.1:9/own.png",
                                       "own.png", ownIndex);
    }));
    command(hostile, 1, "Report");
    EXPECT_TRUE(waitForLine("report hostile download http://127.0.0.1:9/own.png own.png upload ."));

    // 8,000 orders with texts all different, five to a packet.
    const Clock::time_point floodStart = Clock::now();
    ASSERT_NO_FATAL_FAILURE(sendPaced(hostile, 1600, [&](BitStream& stream, int packet) {
        for (int i = 0; i < 5; ++i) {
            const std::string name = "flood" + std::to_string(packet * 5 + i) + ".png";
            HostilePeer::writeContentOrder(stream, DownloadOrder,
                                           "http://127.0.0.1:9/" + name + std::string(150, 'u'),
                                           name, ownIndex);
        }
    }));
    ASSERT_TRUE(
        commandUntilLine(hostile, 1, "Report", "report hostile download http://127.0.0.1:9/flood"));
    // Every order of the flood may be given; those refused were refused for their rate (four
    // a second). Counted at powers of two; a sanitizer build loses some on the loopback.
    const int floodSeconds = msSince(floodStart) / 1000 + 1;
    EXPECT_TRUE(waitForLine("4096 dynamic-content orders refused")) << floodSeconds << " s";
    const std::string log = logSinceStart();
    // Only the address and file name in each report.
    EXPECT_EQ(countOf(log, "flood"),
              2 * countOf(log, "report hostile download http://127.0.0.1:9/flood"));
    EXPECT_NE(lastLineFrom(serverLog(), "alive ").find(" url ."), std::string::npos);
    hostile.disconnect("done");
    EXPECT_TRUE(waitForLine("dropped hostile."));
}

// Connect requests waiting for the script are kept once, capped per address and in all, and
// dropped when overdue; connections are capped per address and in all; a repeated request
// of an accepted connection is answered again without a new connection.
TEST_F(HostileClientTest, ConnectionsAndWaitingRequestsStayWithinTheirLimits) {
    // One waiting request, sent 200 times, is heard once.
    HostilePeer slow1(6);
    const U32 sequence1 = slow1.nextSequence();
    ChallengeDigest digest1;
    ASSERT_TRUE(slow1.takeChallenge(port(), sequence1, digest1, 5000));
    for (int i = 0; i < 200; ++i) {
        slow1.sendRaw(slow1.gameConnectRequest(sequence1, digest1, "slow1"));
        if (i % 16 == 15) {
            usleep(2000);
        }
    }
    ASSERT_TRUE(waitForLine("request slow1."));
    // Per address: a second waits, a third from the same address is not heard.
    HostilePeer slow2(6);
    HostilePeer slow3(6);
    HostilePeer slow4(7);
    HostilePeer slow5(8);
    struct Waiter {
        HostilePeer* peer;
        const char* user;
        bool heard;
    };
    const Waiter waiters[] = {
        {&slow2, "slow2", true},  // the second of 127.0.0.6
        {&slow3, "slow3", false}, // the third of 127.0.0.6
        {&slow4, "slow4", true},  // the third waiting in all
        {&slow5, "slow5", false}, // the fourth waiting in all
    };
    for (const Waiter& waiter : waiters) {
        SCOPED_TRACE(waiter.user);
        const U32 sequence = waiter.peer->nextSequence();
        ChallengeDigest digest;
        ASSERT_TRUE(waiter.peer->takeChallenge(port(), sequence, digest, 5000));
        waiter.peer->sendRaw(waiter.peer->gameConnectRequest(sequence, digest, waiter.user));
        if (waiter.heard) {
            EXPECT_TRUE(waitForLine(std::string("request ") + waiter.user + "."));
        }
    }
    // Overdue, the waiting three are dropped; then the refused ones are heard.
    EXPECT_TRUE(waitFor(
        [&] { return countOf(logSinceStart(), "had no answer in 1500 ms; dropped") >= 3; }));
    std::string log = logSinceStart();
    EXPECT_EQ(countOf(log, "request slow1."), 1u);
    EXPECT_EQ(countOf(log, "request slow3."), 0u);
    EXPECT_EQ(countOf(log, "request slow5."), 0u);
    for (HostilePeer* peer : {&slow3, &slow5}) {
        const U32 sequence = peer->nextSequence();
        ChallengeDigest digest;
        ASSERT_TRUE(peer->takeChallenge(port(), sequence, digest, 5000));
        peer->sendRaw(
            peer->gameConnectRequest(sequence, digest, peer == &slow3 ? "slow3" : "slow5"));
    }
    EXPECT_TRUE(waitForLine("request slow3."));
    EXPECT_TRUE(waitForLine("request slow5."));

    // A request repeated while and after it is accepted makes one connection; the repeats
    // after the accept are answered with it again.
    std::vector<std::unique_ptr<HostilePeer>> peers;
    peers.emplace_back(new HostilePeer(9));
    HostilePeer& first = *peers.front();
    const U32 sequence = first.nextSequence();
    ChallengeDigest digest;
    ASSERT_TRUE(first.takeChallenge(port(), sequence, digest, 5000));
    const std::string request = first.gameConnectRequest(sequence, digest, "near0");
    for (int i = 0; i < 50; ++i) {
        first.sendRaw(request);
    }
    ASSERT_TRUE(first.awaitAnswer(sequence, 5000));
    keep(first);
    for (int i = 0; i < 50; ++i) {
        first.sendRaw(request);
    }
    EXPECT_TRUE(first.awaitAnswer(sequence, 5000));
    ASSERT_TRUE(waitForLine("connected near0."));
    // Four connections from one address; the fifth hears that the server is full.
    for (int i = 1; i < 5; ++i) {
        SCOPED_TRACE(i);
        peers.emplace_back(new HostilePeer(9));
        const bool accepted = peers.back()->connect(port(), "near" + std::to_string(i));
        EXPECT_EQ(accepted, i < 4);
        if (accepted) {
            keep(*peers.back());
        } else {
            EXPECT_EQ(peers.back()->rejectReason(), "CHR_SERVER_FULL");
        }
    }
    log = logSinceStart();
    EXPECT_EQ(countOf(log, "request near0."), 1u);
    EXPECT_EQ(countOf(log, "connected near0."), 1u);
    // Connections from other addresses until the server is full: eight in all, with the
    // good client, four of 127.0.0.9 and the waiting requests not yet overdue.
    int accepted = 0;
    std::string lastReason;
    for (U8 host = 10; host < 20 && lastReason.empty(); ++host) {
        peers.emplace_back(new HostilePeer(host));
        if (peers.back()->connect(port(), "far" + std::to_string(host))) {
            keep(*peers.back());
            ++accepted;
        } else {
            lastReason = peers.back()->rejectReason();
        }
    }
    EXPECT_EQ(lastReason, "CHR_SERVER_FULL");
    EXPECT_LE(accepted, 3);
    // Once the waiting requests are overdue and the peers have left, there is room again.
    EXPECT_TRUE(waitFor(
        [&] { return countOf(logSinceStart(), "had no answer in 1500 ms; dropped") >= 5; }));
    for (const std::unique_ptr<HostilePeer>& peer : peers) {
        if (!peer->rejectReason().empty()) {
            continue;
        }
        peer->disconnect("done");
    }
    mKept.clear();
    log = logSinceStart();
    EXPECT_EQ(countOf(log, "connected near"), 4u);
    HostilePeer later(10);
    EXPECT_TRUE(waitFor([&] {
        return countOf(logSinceStart(), "dropped near") + countOf(logSinceStart(), "dropped far") >=
               size_t(4 + accepted);
    }));
    EXPECT_TRUE(later.connect(port(), "later")) << later.rejectReason();
    later.disconnect("done");
    EXPECT_TRUE(waitForLine("dropped later."));
}

// A peer that fills its send queue without acknowledging, one that asks for a second file
// while the first is sent, and one that goes on sending but acknowledges nothing are dropped.
TEST_F(HostileClientTest, PeersThatStallTheirQueuesAreDropped) {
    // Requests of missing files, each path answered with an event that is never acknowledged:
    // 4,096 of them fill the queue in 67 packets.
    HostilePeer leech(20);
    ASSERT_TRUE(leech.connect(port(), "leech")) << leech.rejectReason();
    leech.setAcknowledging(false);
    std::vector<std::string> missing;
    for (int i = 0; i < 31; ++i) {
        missing.push_back("m" + std::to_string(i) + ".png");
    }
    for (int i = 0; i < 200 && !leech.isDisconnected(); ++i) {
        ASSERT_TRUE(leech.sendEvents([&](HostilePeer&, BitStream& stream) {
            HostilePeer::writeDownloadRequest(stream, missing);
            HostilePeer::writeDownloadRequest(stream, missing);
        }));
        if (i % 8 == 7) {
            usleep(4000);
            leech.pump(0);
        }
    }
    EXPECT_TRUE(waitForLine("Send queue overflow."));
    EXPECT_TRUE(waitForLine("dropped leech."));

    // A second request while a file goes out.
    HostilePeer greedy(21);
    ASSERT_TRUE(greedy.connect(port(), "greedy")) << greedy.rejectReason();
    keep(greedy);
    ASSERT_TRUE(greedy.sendEvents([&](HostilePeer&, BitStream& stream) {
        HostilePeer::writeDownloadRequest(stream, {"common/big.png"});
    }));
    ASSERT_TRUE(waitForLine("Sending file common/big.png."));
    ASSERT_TRUE(greedy.sendEvents([&](HostilePeer&, BitStream& stream) {
        HostilePeer::writeDownloadRequest(stream, {"common/big.png"});
    }));
    EXPECT_TRUE(waitForLine("a second request while a file is being sent"));
    EXPECT_TRUE(waitForLine("dropped greedy."));
    EXPECT_TRUE(waitFor([&] { return greedy.isDisconnected(); }));
    mKept.clear();

    // Packets go on arriving, but none of the server's is ever acknowledged.
    HostilePeer mute(22);
    ASSERT_TRUE(mute.connect(port(), "mute")) << mute.rejectReason();
    mute.setAcknowledging(false);
    ASSERT_TRUE(mute.sendEvents([&](HostilePeer&, BitStream& stream) {
        HostilePeer::writeDownloadRequest(stream, {"nothing.png"});
    }));
    EXPECT_TRUE(waitFor(
        [&] {
            mute.sendEvents([](HostilePeer&, BitStream&) {});
            mute.pump(200);
            return logSinceStart().find("dropped mute.") != std::string::npos;
        },
        20000));
    EXPECT_NE(logSinceStart().find("acknowledged no packet in"), std::string::npos);
}

// Floods of junk datagrams, handshakes, unknown commands, message events, requests of
// missing files and repeated loading steps leave a few counted lines, never their texts, and
// the script hears each loading step once.
TEST_F(HostileClientTest, FloodsLeaveCountsInTheLogNotTheirTexts) {
    UdpTestSocket junk(30);
    for (int i = 0; i < 3000; ++i) {
        std::string datagram(1 + i % 200, char(i * 37));
        datagram[0] = char(i);
        junk.sendTo(port(), datagram + "junktext");
        if (i % 32 == 31) {
            usleep(2000);
        }
    }
    HostilePeer handshakes(31);
    ChallengeDigest forged{};
    for (int i = 0; i < 500; ++i) {
        const U32 sequence = handshakes.nextSequence();
        handshakes.sendRaw(challengeRequestDatagram(sequence));
        handshakes.sendRaw(handshakes.gameConnectRequest(sequence, forged, "forger"));
        if (i % 16 == 15) {
            usleep(2000);
        }
    }
    HostilePeer noisy(32);
    ASSERT_NO_FATAL_FAILURE(join(noisy, "noisy"));
    ASSERT_TRUE(noisy.sendEvents([&](HostilePeer&, BitStream& stream) {
        for (U32 slot = 0; slot < 8; ++slot) {
            HostilePeer::writeNetString(stream, slot, "noisecmd" + std::to_string(slot));
        }
    }));
    ASSERT_NO_FATAL_FAILURE(sendPaced(noisy, 1000, [&](BitStream& stream, int packet) {
        for (U32 i = 0; i < 5; ++i) {
            HostilePeer::writeRemoteCommand(stream, (U32(packet) * 5 + i) % 8, {"noisearg"});
        }
        HostilePeer::writeMessageEvent(stream, "noisemessage" + std::to_string(packet));
        if (packet % 4 == 0) {
            HostilePeer::writeDownloadRequest(stream, {"noisefile.png"});
        }
        // The loading steps again, of this ghosting and datablock load and of others.
        const U32 sequence = packet % 3 == 0 ? U32(packet) : 0;
        HostilePeer::writeConnectionMessage(stream, DataBlocksDownloadDone, sequence + 1, 0);
        HostilePeer::writeConnectionMessage(stream, ReadyForNormalGhosts, sequence, 0);
    }));
    ASSERT_TRUE(commandUntilLine(noisy, 9, "Where", "where noisy "));
    // Counted at powers of two; a sanitizer build loses some of the flood on the loopback.
    EXPECT_TRUE(waitForLine("2048 unknown remote commands refused"));
    EXPECT_TRUE(waitForLine("256 message events refused"));
    EXPECT_TRUE(waitForLine("64 requests for files not served (No such file) refused"));
    EXPECT_TRUE(waitForLine("512 connection messages out of turn refused"));
    const std::string log = logSinceStart();
    // The script heard each loading step once.
    EXPECT_EQ(countOf(log, "ghosting noisy."), 1u);
    EXPECT_EQ(countOf(log, "Ghost Always objects received."), 1u);
    for (const char* text :
         {"junktext", "forger", "noisecmd", "noisearg", "noisemessage", "noisefile"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(countOf(log, text), 0u);
    }
    noisy.disconnect("done");
    EXPECT_TRUE(waitForLine("dropped noisy."));
}
