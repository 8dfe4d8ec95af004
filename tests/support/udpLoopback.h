// UDP on 127.0.0.1 for the connection tests: test sockets, the program's own socket on a
// free port with the network thread running, and a relay that lets the one program socket
// be both a client and its server.
//
// The relay: the client connection talks to the relay's client-facing socket, which
// forwards each datagram to the program's socket from its server-facing socket, and back.
// So the server sees its client at one address and the client its server at another, and
// the relay may drop or change datagrams on the way.
#pragma once

#include "platform/gameInterface.h"
#include "platform/platformNet.h"
#include "console/consoleVariables.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

// Bound to a free port of 127.0.0.1, or of 127.0.0.hostByte to play another host (every
// 127.x address is the loopback); it sends to ports of 127.0.0.1.
class UdpTestSocket {
public:
    explicit UdpTestSocket(U8 hostByte = 1) : mHostByte(hostByte) {
        mSocket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local = loopback(0, hostByte);
        mBound = bind(mSocket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
        socklen_t length = sizeof(local);
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&local), &length);
        mPort = ntohs(local.sin_port);
    }
    ~UdpTestSocket() { close(mSocket); }
    UdpTestSocket(const UdpTestSocket&) = delete;
    UdpTestSocket& operator=(const UdpTestSocket&) = delete;

    bool bound() const { return mBound; }
    U16 port() const { return mPort; }
    NetAddress address() const { return NetAddress{{127, 0, 0, mHostByte}, mPort}; }

    bool sendTo(U16 port, const std::string& bytes) const {
        const sockaddr_in to = loopback(port);
        return sendto(mSocket, bytes.data(), bytes.size(), 0,
                      reinterpret_cast<const sockaddr*>(&to), sizeof(to)) == ssize_t(bytes.size());
    }

    // The next datagram within timeoutMs (0: only one already there), and the port it came
    // from when fromPort is given.
    bool receive(std::string& bytes, int timeoutMs = 0, U16* fromPort = nullptr) const {
        pollfd watched{mSocket, POLLIN, 0};
        if (poll(&watched, 1, timeoutMs) != 1) {
            return false;
        }
        char buffer[2048];
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t got = recvfrom(mSocket, buffer, sizeof(buffer), 0,
                                     reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (got < 0) {
            return false;
        }
        bytes.assign(buffer, size_t(got));
        if (fromPort) {
            *fromPort = ntohs(from.sin_port);
        }
        return true;
    }

private:
    static sockaddr_in loopback(U16 port, U8 hostByte = 1) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl((INADDR_LOOPBACK & ~0xFFu) | hostByte);
        address.sin_port = htons(port);
        return address;
    }

    int mSocket = -1;
    bool mBound = false;
    U16 mPort = 0;
    U8 mHostByte = 1;
};

// The program's socket on a free port of 127.0.0.1, its datagrams reaching the application's
// queue; closed again at the end.
class ProgramSocket {
public:
    ProgramSocket() {
        Con::setVariableValue("Pref::Net::BindAddress", "127.0.0.1");
        mApplication = GameInterface::get();
        if (!startNetworkThread()) {
            return;
        }
        for (int attempt = 0; attempt < 20 && !mOpen; ++attempt) {
            U16 port = 0;
            {
                UdpTestSocket probe;
                port = probe.port();
            }
            mOpen = openUDP(port);
            mPort = port;
        }
    }
    ~ProgramSocket() {
        stopNetworkThread();
        GameInterface::destroy();
        Con::setVariableValue("Pref::Net::BindAddress", "");
    }
    ProgramSocket(const ProgramSocket&) = delete;
    ProgramSocket& operator=(const ProgramSocket&) = delete;

    bool isOpen() const { return mOpen; }
    U16 port() const { return mPort; }
    GameInterface* application() const { return mApplication; }

private:
    GameInterface* mApplication = nullptr;
    bool mOpen = false;
    U16 mPort = 0;
};

class UdpRelay {
public:
    // True keeps the datagram; it may be changed in place.
    typedef std::function<bool(std::string& datagram)> Filter;

    explicit UdpRelay(U16 programPort) : mProgramPort(programPort) {}

    // Where a client connection connects to reach the server.
    NetAddress serverAddress() const { return mClientFacing.address(); }
    // Where the server sees its client.
    NetAddress clientAddress() const { return mServerFacing.address(); }

    void setClientToServerFilter(Filter filter) { mClientToServer = std::move(filter); }
    void setServerToClientFilter(Filter filter) { mServerToClient = std::move(filter); }

    // A datagram to the program from the server's address as the client sees it.
    void sendAsServer(const std::string& datagram) { mClientFacing.sendTo(mProgramPort, datagram); }

    // Forwards everything that has arrived.
    void pump() {
        forward(mClientFacing, mServerFacing, mClientToServer);
        forward(mServerFacing, mClientFacing, mServerToClient);
    }

private:
    void forward(const UdpTestSocket& from, const UdpTestSocket& via, const Filter& filter) {
        std::string datagram;
        while (from.receive(datagram)) {
            if (!filter || filter(datagram)) {
                via.sendTo(mProgramPort, datagram);
            }
        }
    }

    U16 mProgramPort;
    UdpTestSocket mClientFacing;
    UdpTestSocket mServerFacing;
    Filter mClientToServer;
    Filter mServerToClient;
};

// Drains the application's queue (and pumps the relay, when given) until done holds;
// false when it never does within about 20 s of 1-ms rounds.
inline bool pumpUntil(GameInterface* application, UdpRelay* relay,
                      const std::function<bool()>& done) {
    for (int round = 0; round < 20000; ++round) {
        if (relay) {
            relay->pump();
        }
        application->drainEvents();
        if (done()) {
            return true;
        }
        usleep(1000);
    }
    return false;
}
