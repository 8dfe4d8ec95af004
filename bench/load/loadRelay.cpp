// The load test's UDP relay: one pair of sockets a member, one thread polling them all.
#include "loadRelay.h"

#include "core/log.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Bounds how long the relay thread can go without looking at mStop again, so on an idle relay the
// destructor's join waits about this long at most.
constexpr int PollTimeoutMs = 50;
constexpr size_t DatagramBytes = 2048;

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back in
// network order. On failure the result is -1, the handle is already closed and *port is left as it
// was.
int loopbackSocket(unsigned short* port) {
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (handle < 0 || bind(handle, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        getsockname(handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (handle >= 0) {
            close(handle);
        }
        return -1;
    }
    *port = ntohs(address.sin_port);
    return handle;
}

} // namespace

LoadRelay::LoadRelay(const std::string& server, unsigned count) : mPairs(count) {
    const size_t colon = server.rfind(':');
    mServer.sin_family = AF_INET;
    // Without a colon, npos + 1 wraps to 0 and the whole string is parsed as the port; the result
    // doesn't matter, because the test below rejects that string.
    mServer.sin_port = htons(static_cast<unsigned short>(std::atoi(server.c_str() + colon + 1)));
    if (colon == std::string::npos ||
        inet_pton(AF_INET, server.substr(0, colon).c_str(), &mServer.sin_addr) != 1) {
        Con::logError("LoadRelay: not an address - %s", server.c_str());
        return;
    }
    // An early return leaves mOpen false and starts no thread; the sockets made up to then stay in
    // mPairs for the destructor to close.
    for (Pair& pair : mPairs) {
        unsigned short serverSidePort = 0;
        pair.memberSide = loopbackSocket(&pair.memberPort);
        pair.serverSide = loopbackSocket(&serverSidePort);
        if (pair.memberSide < 0 || pair.serverSide < 0) {
            Con::logError("LoadRelay: no socket on 127.0.0.1");
            return;
        }
    }
    mOpen = true;
    mThread = std::thread([this] { run(); });
}

// The thread has to be joined before the sockets close, or it could poll a handle number that the
// system has already given to something else.
LoadRelay::~LoadRelay() {
    mStop = true;
    if (mThread.joinable()) {
        mThread.join();
    }
    for (const Pair& pair : mPairs) {
        for (const int handle : {pair.memberSide, pair.serverSide}) {
            if (handle >= 0) {
                close(handle);
            }
        }
    }
}

std::string LoadRelay::memberAddress(unsigned index) const {
    return "127.0.0.1:" + std::to_string(mPairs[index].memberPort);
}

// Each pair adds two entries, member side first, so entry i belongs to pair i / 2 and an even i is
// the member side. Entry 5, for example, is the server side of pair 2.
void LoadRelay::run() {
    std::vector<pollfd> polled;
    for (const Pair& pair : mPairs) {
        polled.push_back({pair.memberSide, POLLIN, 0});
        polled.push_back({pair.serverSide, POLLIN, 0});
    }
    while (!mStop) {
        if (poll(polled.data(), polled.size(), PollTimeoutMs) <= 0) {
            continue;
        }
        for (size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].revents & POLLIN) {
                passOn(mPairs[i / 2], i % 2 == 0);
            }
        }
    }
}

// What the program sends goes to the server; what the server sends goes back to the
// address the program last sent from.
void LoadRelay::passOn(Pair& pair, bool fromMember) {
    char bytes[DatagramBytes];
    sockaddr_in from = {};
    socklen_t length = sizeof(from);
    const int handle = fromMember ? pair.memberSide : pair.serverSide;
    // One datagram is taken per ready socket and round; further ones keep the socket readable, so
    // the next poll returns at once. MSG_DONTWAIT keeps a socket that turns out empty from
    // stalling every other member.
    const ssize_t size = recvfrom(handle, bytes, sizeof(bytes), MSG_DONTWAIT,
                                  reinterpret_cast<sockaddr*>(&from), &length);
    if (size < 0) {
        return;
    }
    if (fromMember) {
        // Stored on every datagram, so replies follow the program if its port changes. Until the
        // first one arrives there is nowhere to send replies, and they are dropped.
        pair.program = from;
        pair.programKnown = true;
        sendto(pair.serverSide, bytes, size_t(size), 0, reinterpret_cast<sockaddr*>(&mServer),
               sizeof(mServer));
    } else if (pair.programKnown) {
        sendto(pair.memberSide, bytes, size_t(size), 0,
               reinterpret_cast<sockaddr*>(&pair.program), sizeof(pair.program));
    }
}
