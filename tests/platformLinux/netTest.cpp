// The network layer over real UDP sockets on 127.0.0.1: datagrams from a test socket
// arriving as packet events on the main thread, the datagrams that are dropped, sending,
// moving the socket while traffic flows, and the threads' start and stop.
#include "platform/platformNet.h"

#include "console/consoleCall.h"
#include "core/bitStream.h"
#include "console/consoleVariables.h"
#include "platform/gameInterface.h"
#include "platform/platformEvent.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr U32 PollRounds = 20000; // of about 1 ms each: far beyond any passing test
// In milliseconds, so 20 seconds: a datagram that never comes fails the test and does not hang it.
constexpr int ReceiveTimeoutMs = 20000;

// One packet event taken apart. The eventSize covers the whole event with its 10 leading bytes,
// while bytes holds the datagram alone.
struct Packet {
    NetAddress sender;
    U16 eventSize;
    std::string bytes;
};

// Filled by recordPacket while a test drains events. It outlives each test, so SetUp empties it,
// and some tests clear it again to count from a known point.
std::vector<Packet> gPackets;

// Reads the event by its byte offsets: the sender's IP in bytes 4 to 7, the port at 8 and the
// datagram from 10 on, so a 5-byte datagram comes as an event of 15 bytes. The subtraction relies
// on an event having at least those 10 bytes.
bool recordPacket(const PlatformEvent& event) {
    Packet packet;
    for (U32 i = 0; i < 4; ++i) {
        packet.sender.ip[i] = event.byteAt(4 + i);
    }
    packet.sender.port = event.u16At(8);
    packet.eventSize = event.size();
    packet.bytes.assign(reinterpret_cast<const char*>(event.bytes() + 10), event.size() - 10u);
    gPackets.push_back(packet);
    return true;
}

bool isLoopback(const NetAddress& address) {
    return address.ip[0] == 127 && address.ip[1] == 0 && address.ip[2] == 0 && address.ip[3] == 1;
}

// The port is in host byte order, as in the packets' sender addresses, which are compared directly
// with TestSocket::port().
NetAddress loopbackAddress(U16 port) {
    return NetAddress{{127, 0, 0, 1}, port};
}

// A datagram socket of the test's own on 127.0.0.1.
class TestSocket {
public:
    // Port 0 lets the kernel pick a free port, and getsockname is the only way to learn which one
    // it was. A failed bind is not reported here but kept for bound().
    explicit TestSocket(U16 port = 0) {
        mSocket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = socketAddress(port);
        mBound = bind(mSocket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
        socklen_t length = sizeof(local);
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&local), &length);
        mPort = ntohs(local.sin_port);
    }
    ~TestSocket() { close(mSocket); }
    // The object owns its descriptor, and a copy would close the same one a second time.
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    bool bound() const { return mBound; }
    U16 port() const { return mPort; }

    // True only when the whole datagram was handed over. An empty string is a valid call, since
    // UDP can carry a datagram of no bytes.
    bool sendTo(U16 port, const std::string& bytes) const {
        const sockaddr_in to = socketAddress(port);
        return sendto(mSocket, bytes.data(), bytes.size(), 0,
                      reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == ssize_t(bytes.size());
    }

    // The next datagram and its sender's port; false when none comes in time.
    bool receive(std::string& bytes, U16& senderPort) const {
        pollfd watched{mSocket, POLLIN, 0};
        // A result of 0 is the timeout and a negative one an error. Both count as nothing
        // received, and recvfrom is not entered, where it could block for good.
        if (poll(&watched, 1, ReceiveTimeoutMs) != 1) {
            return false;
        }
        // recvfrom cuts a datagram longer than its buffer without an error, so the buffer has to
        // stay larger than the longest one a test expects to get.
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof(from);
        const ssize_t got = recvfrom(mSocket, buffer, sizeof(buffer), 0,
                                     reinterpret_cast<sockaddr*>(&from), &length);
        if (got < 0) {
            return false;
        }
        bytes.assign(buffer, size_t(got));
        senderPort = ntohs(from.sin_port);
        return true;
    }

private:
    // Sockets want address and port in network byte order, so the conversion is done here once and
    // callers pass plain port numbers.
    static sockaddr_in socketAddress(U16 port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        return address;
    }

    int mSocket = -1;
    bool mBound = false;
    U16 mPort = 0;
};

// A port nothing listens on at the moment.
U16 freePort() {
    // The probe closes as the function returns, which frees the port for the program to open.
    // Nothing reserves it from then on.
    TestSocket probe;
    return probe.port();
}

// How many threads of this process carry the system name.
U32 threadsNamed(const std::string& name) {
    U32 count = 0;
    // Linux lists each thread of the process as a directory here, with the thread's name in its
    // comm file. If the list cannot be opened the loop is skipped and the count is 0.
    DIR* tasks = opendir("/proc/self/task");
    while (dirent* entry = tasks ? readdir(tasks) : nullptr) {
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string taskName;
        // A thread can end between the listing and the read. Its file then fails to open or to
        // read, and it is simply not counted.
        if (std::getline(comm, taskName) && taskName == name) {
            ++count;
        }
    }
    if (tasks) {
        closedir(tasks);
    }
    return count;
}

// A new thread names itself once it runs, and an ended one leaves the list soon after its
// join; so the count is awaited. False when it never comes.
bool awaitThreadsNamed(const std::string& name, U32 count) {
    for (U32 round = 0; round < PollRounds; ++round) {
        if (threadsNamed(name) == count) {
            return true;
        }
        usleep(1000);
    }
    return false;
}

// Builds a text that can be checked from its number alone: the padding starts at a letter chosen
// by the number, so numbered("n", 3, 6) is "n3:def". The size is a minimum, as the prefix, number
// and colon are never cut: a size of 1 with number 0 still gives "n0:".
std::string numbered(const char* prefix, U32 number, U32 sizeBytes) {
    std::string bytes = std::string(prefix) + std::to_string(number) + ":";
    for (U32 i = 0; bytes.size() < sizeBytes; ++i) {
        bytes.push_back(char('a' + (number + i) % 26));
    }
    return bytes;
}

// Each test runs with a fresh application and started network threads but no open socket; opening
// one is left to the test. Packets reach gPackets only when the test drains the application's
// queue.
class NetTest : public testing::Test {
protected:
    void SetUp() override {
        gPackets.clear();
        // The handler and the application are in place before the threads start, so a packet event
        // has somewhere to go from the first one on.
        GameInterface::setEventHandler(GameInterface::EventRoute::NetPacket, recordPacket);
        mApp = GameInterface::get();
        // The preference is read at each openUDP and not at the thread start, so a test can change
        // it between two opens.
        Con::setVariableValue("Pref::Net::BindAddress", "127.0.0.1");
        ASSERT_TRUE(startNetworkThread());
    }

    void TearDown() override {
        // The threads end before the application whose queue carries their packets is destroyed.
        stopNetworkThread();
        GameInterface::destroy();
        GameInterface::setEventHandler(GameInterface::EventRoute::NetPacket, nullptr);
        Con::setVariableValue("Pref::Net::BindAddress", "");
    }

    // Drains the application's queue until done holds; false when it never does.
    bool drainUntil(const std::function<bool()>& done) {
        for (U32 round = 0; round < PollRounds; ++round) {
            // Draining comes before the question because the conditions look at gPackets, which
            // changes only while events are drained.
            mApp->drainEvents();
            if (done()) {
                return true;
            }
            usleep(1000);
        }
        return false;
    }

    // Only the newest packet is compared, so the awaited datagram has to be the last one sent; one
    // delivered after it in the same drain would hide it.
    bool drainUntilPacket(const std::string& bytes) {
        return drainUntil([&] { return !gPackets.empty() && gPackets.back().bytes == bytes; });
    }

    // Opens the program's socket on a free port.
    U16 openFreePort() {
        // The port is returned even when the open fails; that failure is recorded by EXPECT and
        // the test goes on.
        const U16 port = freePort();
        EXPECT_TRUE(openUDP(port));
        return port;
    }

    GameInterface* mApp = nullptr;
};

} // namespace

TEST_F(NetTest, DatagramsArriveOnTheMainThreadInOrder) {
    CapturedLog log;
    const U16 port = openFreePort();
    EXPECT_EQ(log.containing("Binding server port to 127.0.0.1").size(), 1u);
    EXPECT_EQ(log.containing("UDP initialized on port " + std::to_string(port)).size(), 1u);
    TestSocket peer;
    std::vector<std::string> sent;
    // Bursts small enough for the socket's receive buffer.
    for (U32 burst = 0; burst < 8; ++burst) {
        for (U32 i = 0; i < 8; ++i) {
            const U32 number = burst * 8 + i;
            // Spreads the sizes over 1 to 1500 in an uneven order: number 5 gives 1655 % 1500 + 1
            // = 156. The smallest ones come out a little longer, because numbered() keeps its
            // prefix whole.
            sent.push_back(numbered("n", number, 1 + (number * 331) % 1500));
            ASSERT_TRUE(peer.sendTo(port, sent.back()));
        }
        // The next burst starts only when this one has fully arrived, since UDP drops what does
        // not fit the buffer and reports no error.
        ASSERT_TRUE(drainUntil([&] { return gPackets.size() == sent.size(); }));
    }
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(isLoopback(gPackets[i].sender));
        EXPECT_EQ(gPackets[i].sender.port, peer.port());
        EXPECT_EQ(gPackets[i].eventSize, sent[i].size() + 10);
        EXPECT_EQ(gPackets[i].bytes, sent[i]);
    }
}

TEST_F(NetTest, SendsToThePeerFromItsOwnPort) {
    const U16 port = openFreePort();
    TestSocket peer;
    // Exactly the limit, to show that the largest allowed size is itself still sent.
    const std::string largest(PlatformEvent::MaxDatagramBytes, 'x');
    for (const std::string& bytes : {std::string("hello"), largest}) {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(sendUDP(loopbackAddress(peer.port()), reinterpret_cast<const U8*>(bytes.data()),
                          U32(bytes.size())),
                  NetError::NoError);
        std::string got;
        U16 from = 0;
        ASSERT_TRUE(peer.receive(got, from));
        EXPECT_EQ(got, bytes);
        // The peer must see the port the program has bound, or its replies would go elsewhere.
        EXPECT_EQ(from, port);
    }
}

// Held sends leave in the order sent, each to its own address: more than one system call's
// worth, nested holds, and a datagram too large for the queue, which goes after those
// queued before it.
TEST_F(NetTest, HeldSendsLeaveInOrderEachToItsAddress) {
    const U16 port = openFreePort();
    TestSocket first;
    TestSocket second;
    std::vector<std::string> toFirst;
    std::vector<std::string> toSecond;
    // Sends and then notes the text as expected. The string is moved away while the sends are
    // still held, so the datagrams arrive intact only if the queue keeps its own copy of the
    // bytes.
    auto send = [](const TestSocket& peer, std::vector<std::string>& sent, std::string bytes) {
        EXPECT_EQ(sendUDP(loopbackAddress(peer.port()), reinterpret_cast<const U8*>(bytes.data()),
                          U32(bytes.size())),
                  NetError::NoError);
        sent.push_back(std::move(bytes));
    };
    {
        // The inner hold ends while this one is still in force, which must neither lose nor
        // reorder the 150 datagrams queued under it.
        const HeldUDPSends outer;
        {
            const HeldUDPSends inner;
            for (U32 i = 0; i < 150; ++i) {
                // Every third datagram, from 0 on, goes to the second peer: 50 there and 100 to
                // the first. The destination changes all the time, so one address for a whole
                // batch would be noticed.
                const bool toTheFirst = i % 3 != 0;
                send(toTheFirst ? first : second, toTheFirst ? toFirst : toSecond,
                     "datagram " + std::to_string(i));
            }
        }
        // One byte over the limit for a single datagram event, and followed by a small one, so the
        // held queue is used on both sides of it.
        send(first, toFirst, std::string(PlatformEvent::MaxDatagramBytes + 1, 'L'));
        send(second, toSecond, "last");
    }
    const struct {
        const TestSocket& peer;
        const std::vector<std::string>& sent;
    } peers[] = {{first, toFirst}, {second, toSecond}};
    // Each socket has its own receive queue, so the order is checked for each peer by itself; the
    // order between the two peers is not seen here.
    for (const auto& [peer, sent] : peers) {
        for (const std::string& expected : sent) {
            std::string got;
            U16 from = 0;
            ASSERT_TRUE(peer.receive(got, from)) << expected;
            EXPECT_EQ(got, expected);
            EXPECT_EQ(from, port);
        }
    }
}

// Each datagram is followed by a marker that is always kept, so what arrived in between is
// known without waiting for something that never comes.
TEST_F(NetTest, DropsEmptyAndOversizeDatagrams) {
    struct Case {
        U32 sizeBytes;
        bool kept;
    };
    // The limits lie between 0 and 1 and between 1500 and 1501. The 9000 row shows that a far
    // larger datagram is dropped whole and not cut down to a packet that fits.
    const Case cases[] = {
        {0, false}, {1, true}, {1499, true}, {1500, true}, {1501, false}, {9000, false},
    };
    const U16 port = openFreePort();
    TestSocket peer;
    U32 number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizeBytes);
        gPackets.clear();
        // The empty case is made separately because numbered() never returns an empty text.
        const std::string datagram = c.sizeBytes ? numbered("d", c.sizeBytes, c.sizeBytes) : "";
        const std::string marker = numbered("marker", number++, 10);
        ASSERT_TRUE(peer.sendTo(port, datagram));
        ASSERT_TRUE(peer.sendTo(port, marker));
        ASSERT_TRUE(drainUntilPacket(marker));
        // A kept datagram stands before its marker, giving two packets; for a dropped one the
        // marker is alone.
        ASSERT_EQ(gPackets.size(), c.kept ? 2u : 1u);
        if (c.kept) {
            EXPECT_EQ(gPackets[0].bytes, datagram);
        }
    }
}

TEST_F(NetTest, DropsItsOwnBroadcastHeardOnTheLoopback) {
    const U16 port = openFreePort();
    TestSocket peer;
    const std::string own = "own broadcast";
    // The program sends to its own port, so the datagram comes back with the program's own address
    // and port as its sender.
    EXPECT_EQ(
        sendUDP(loopbackAddress(port), reinterpret_cast<const U8*>(own.data()), U32(own.size())),
        NetError::NoError);
    // The marker comes from the same IP but another port. It must be kept, so the sender's IP
    // alone may not decide what is dropped.
    ASSERT_TRUE(peer.sendTo(port, "marker"));
    ASSERT_TRUE(drainUntilPacket("marker"));
    EXPECT_EQ(gPackets.size(), 1u);
}

TEST_F(NetTest, SendsNothingWhileAJournalPlaysBack) {
    openFreePort();
    TestSocket peer;
    const std::string replayed = "replayed";
    const std::string live = "live";
    mApp->setJournalMode(GameInterface::JournalPlaying);
    // During playback the call still answers NoError, so the caller takes the same path as in a
    // live run although nothing goes out.
    EXPECT_EQ(sendUDP(loopbackAddress(peer.port()), reinterpret_cast<const U8*>(replayed.data()),
                      U32(replayed.size())),
              NetError::NoError);
    mApp->setJournalMode(GameInterface::JournalNone);
    EXPECT_EQ(sendUDP(loopbackAddress(peer.port()), reinterpret_cast<const U8*>(live.data()),
                      U32(live.size())),
              NetError::NoError);
    std::string got;
    U16 from = 0;
    ASSERT_TRUE(peer.receive(got, from));
    // Had the first text been sent, it would have been the first to arrive.
    EXPECT_EQ(got, live);
}

// The packet scratch stream goes out up to its position, its last byte partly filled; a
// position set past its buffer sends nothing, so the next datagram is the first to arrive.
TEST_F(NetTest, SendsThePacketScratchStreamUpToItsPosition) {
    const U16 port = openFreePort();
    TestSocket peer;
    BitStream& packet = BitStream::packetScratchStream();
    // The 16-bit value is stored low byte first, as CD AB, and the 3 bits of 5 fill the low end of
    // the third byte as 05. Together the 19 bits round up to three bytes.
    packet.writeUnsigned(0xABCD, 16);
    packet.writeUnsigned(5, 3);
    EXPECT_EQ(BitStream::sendPacketScratchStream(loopbackAddress(peer.port())), NetError::NoError);
    std::string got;
    U16 from = 0;
    ASSERT_TRUE(peer.receive(got, from));
    EXPECT_EQ(got, std::string("\xCD\xAB\x05", 3));
    EXPECT_EQ(from, port);

    BitStream::packetScratchStream().seek(BitStream::PacketSizeBytes + 1);
    {
        CapturedLog log;
        EXPECT_EQ(BitStream::sendPacketScratchStream(loopbackAddress(peer.port())),
                  NetError::UnknownError);
        EXPECT_EQ(log.containing("past the 1500-byte packet buffer").size(), 1u);
    }
    // The position left past the end must be gone by now, or the full 1500 bytes would not fit.
    // This also shows that the exact buffer size is still sent.
    BitStream& full = BitStream::packetScratchStream();
    const std::string largest(BitStream::PacketSizeBytes, 'p');
    ASSERT_TRUE(full.writeBytes(U32(largest.size()), largest.data()));
    EXPECT_EQ(BitStream::sendPacketScratchStream(loopbackAddress(peer.port())), NetError::NoError);
    ASSERT_TRUE(peer.receive(got, from));
    EXPECT_EQ(got, largest);
}

// A peer sends to two ports in turn without pause while the program moves its socket
// between them: each move must reach the new socket's traffic, and every event must hold a
// whole datagram of the peer's.
TEST_F(NetTest, MovesBetweenPortsWhileTrafficFlows) {
    // The two probing sockets close at the end of their block, before openUDP needs the ports.
    U16 ports[2] = {};
    {
        const TestSocket first, second; // held together, so their ports differ
        ports[0] = first.port();
        ports[1] = second.port();
    }
    TestSocket peer;
    std::atomic<bool> stop{false};
    // Even numbers go to the first port marked A and odd ones to the second marked B, so the
    // letter of a received packet tells which port it was sent to.
    std::thread sender([&] {
        for (U32 number = 0; !stop.load(); ++number) {
            peer.sendTo(ports[number % 2], numbered(number % 2 ? "B" : "A", number, 600));
            usleep(100);
        }
    });
    CapturedLog log;
    // A failed wait ends the loop through this flag and is checked only after the join. Leaving
    // the test early would destroy a thread that is still joinable, which terminates the process.
    bool reached = true;
    for (U32 move = 0; move < 12 && reached; ++move) {
        const char* letter = move % 2 ? "B" : "A";
        EXPECT_TRUE(openUDP(ports[move % 2]));
        // Packets read from the old socket may still be waiting in the queue. So the wait looks
        // for the new port's letter in the newest packet, and the check below accepts either
        // letter.
        gPackets.clear();
        reached =
            drainUntil([&] { return !gPackets.empty() && gPackets.back().bytes[0] == *letter; });
        for (const Packet& packet : gPackets) {
            EXPECT_EQ(packet.sender.port, peer.port());
            // The number is read back from the text and the whole datagram rebuilt from it:
            // "B17:..." gives 17, which is odd, and must equal numbered("B", 17, 600). A cut or
            // mixed datagram would differ.
            const U32 number = U32(std::stoul(packet.bytes.substr(1)));
            EXPECT_EQ(packet.bytes, numbered(number % 2 ? "B" : "A", number, 600));
        }
    }
    stop.store(true);
    sender.join();
    EXPECT_TRUE(reached);
    // One line for each of the 12 moves, so no move was skipped or opened twice.
    EXPECT_EQ(log.containing("UDP initialized on port").size(), 12u);
}

TEST_F(NetTest, APortInUseLeavesNoSocketUntilTheNextOpen) {
    TestSocket holder;
    ASSERT_TRUE(holder.bound());
    CapturedLog log;
    // The holder keeps the port bound for the whole test, so this bind has to fail.
    EXPECT_FALSE(openUDP(holder.port()));
    EXPECT_EQ(log.containing("Unable to initialize UDP - error 5").size(), 1u);
    TestSocket peer;
    EXPECT_EQ(sendUDP(loopbackAddress(peer.port()), reinterpret_cast<const U8*>("x"), 1),
              NetError::UnknownError);
    // Opening another port works straight away, without restarting the network threads.
    const U16 port = openFreePort();
    ASSERT_TRUE(peer.sendTo(port, "after"));
    EXPECT_TRUE(drainUntilPacket("after"));
}

TEST_F(NetTest, BindsToTheAddressOfThePreference) {
    struct Case {
        const char* bindAddress;
        const char* line;
        U32 level;
    };
    // The last two rows are not plain dotted addresses: a host name is not looked up and a port
    // suffix is not split off. They only cause a warning, and the socket still opens and receives
    // on the loopback address.
    const Case cases[] = {
        {"", "Binding server port to default IP", Con::LevelInfo},
        {"127.0.0.1", "Binding server port to 127.0.0.1", Con::LevelInfo},
        {"localhost", "inet_addr() failed for localhost while binding!", Con::LevelWarn},
        {"127.0.0.1:80", "inet_addr() failed for 127.0.0.1:80 while binding!", Con::LevelWarn},
    };
    TestSocket peer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bindAddress);
        Con::setVariableValue("Pref::Net::BindAddress", c.bindAddress);
        CapturedLog log;
        const U16 port = openFreePort();
        const std::vector<CapturedLog::Line> lines = log.containing(c.line);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].level, c.level);
        // The expected line doubles as the datagram. It differs in each row, so a packet left from
        // an earlier row cannot satisfy the wait.
        ASSERT_TRUE(peer.sendTo(port, c.line));
        EXPECT_TRUE(drainUntilPacket(c.line));
    }
}

TEST_F(NetTest, SetNetPortOpensOnlyADecimalPort) {
    const std::string port = std::to_string(freePort());
    struct Case {
        const char* argument;
        const char* result;
    };
    // The refused texts are no number, one above the highest port 65535, a negative one and an
    // empty one. The valid port comes last, so its socket is the one the closing datagram reaches.
    const Case cases[] = {
        {"abc", "0"}, {"70000", "0"}, {"-1", "0"}, {"", "0"}, {port.c_str(), "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        CapturedLog log;
        // The count includes the function's name, so 2 means the name and one argument.
        EXPECT_STREQ(Con::executeFunction(2, "setNetPort", c.argument), c.result);
        EXPECT_EQ(log.containing("UDP initialized on port").size(), c.result[0] == '1' ? 1u : 0u);
    }
    TestSocket peer;
    ASSERT_TRUE(peer.sendTo(U16(std::stoul(port)), "opened"));
    EXPECT_TRUE(drainUntilPacket("opened"));
}

TEST_F(NetTest, StopsAndStartsAgainWithThreadsJoined) {
    EXPECT_TRUE(awaitThreadsNamed("Network", 1));
    EXPECT_TRUE(awaitThreadsNamed("DNS", 1));
    EXPECT_TRUE(startNetworkThread()); // already started
    TestSocket peer;
    for (U32 run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        CapturedLog log;
        stopNetworkThread(); // the reader waits in its receive, or for a socket in run 0
        EXPECT_TRUE(awaitThreadsNamed("Network", 0));
        EXPECT_TRUE(awaitThreadsNamed("DNS", 0));
        // Asked while the threads are stopped, this must be refused; its log line is the third one
        // expected below, between the stop and the new start.
        EXPECT_FALSE(openUDP(freePort()));
        EXPECT_EQ(sendUDP(loopbackAddress(peer.port()), reinterpret_cast<const U8*>("x"), 1),
                  NetError::UnknownError);
        ASSERT_TRUE(startNetworkThread());
        const char* const lines[] = {
            "shutting down network thread",        "shutting down async DNS lookups",
            "openUDP: the network is not started", "initializing network thread",
            "Initializing async DNS lookups",
        };
        const std::vector<CapturedLog::Line> logged = log.lines();
        size_t next = 0;
        // Looks for the five lines as an ordered subsequence: next moves on only when the line it
        // waits for appears, and others in between are passed over. It reaches 5 only if all came
        // in order.
        for (const CapturedLog::Line& line : logged) {
            if (next < std::size(lines) && line.text.find(lines[next]) != std::string::npos) {
                ++next;
            }
        }
        EXPECT_EQ(next, std::size(lines))
            << "missing: " << lines[std::min(next, std::size(lines) - 1)];
        // This socket stays open into the next round, so later stops have to end a reader that is
        // already receiving.
        const U16 port = openFreePort();
        const std::string bytes = "run " + std::to_string(run);
        ASSERT_TRUE(peer.sendTo(port, bytes));
        EXPECT_TRUE(drainUntilPacket(bytes));
    }
}
