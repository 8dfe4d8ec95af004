// The "Network" thread: waits for an open socket, receives one datagram at a time and
// queues it for the main thread as a PacketReceived event.
#include "platformLinux/linuxNet.h"

#include "core/log.h"
#include "platform/gameInterface.h"
#include "platform/platformEvent.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr U8 Loopback[4] = {127, 0, 0, 1};

bool applicationShuttingDown() {
    GameInterface* application = GameInterface::existing();
    return application && application->isShuttingDown();
}

bool readerMayGo(void* data) {
    const UdpState& udp = *static_cast<UdpState*>(data);
    return udp.stopping || (udp.socket >= 0 && !udp.swapPending && !applicationShuttingDown());
}

void noteWaitForSocket(UdpState& udp) {
    bool noSocket = false;
    {
        ScopedMutexLock lock(udp.mutex);
        noSocket = udp.socket < 0 && !udp.stopping;
    }
    if (noSocket) {
        Con::logDebugIn(Con::LogSystem::Communication,
                        "Net::process waiting on active connections");
    }
}

// Waits until the socket may be read and marks the reader busy with it; false when the
// layer stops.
bool takeSocket(UdpState& udp, S32& socket, U16& ownPort) {
    noteWaitForSocket(udp);
    udp.condition.wait(udp.mutex, readerMayGo, &udp);
    const bool go = !udp.stopping;
    if (go) {
        udp.readerBusy = true;
        socket = udp.socket;
        ownPort = udp.port;
    }
    udp.mutex.unlock();
    return go;
}

void releaseSocket(UdpState& udp) {
    {
        ScopedMutexLock lock(udp.mutex);
        udp.readerBusy = false;
    }
    udp.condition.broadcast(udp.mutex, nullptr, nullptr);
}

void drainWakeEvent(S32 wakeFd) {
    U64 count = 0;
    [[maybe_unused]] const ssize_t got = read(wakeFd, &count, sizeof(count));
}

// True when a datagram is waiting on the socket; a wake-up is taken on the way.
bool waitForDatagram(S32 socket, S32 wakeFd) {
    pollfd watched[2] = {{socket, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(watched, 2, -1) <= 0) {
        return false; // interrupted: the caller comes round again
    }
    if (watched[1].revents & POLLIN) {
        drainWakeEvent(wakeFd);
    }
    return (watched[0].revents & (POLLIN | POLLERR)) != 0;
}

// Takes one datagram into body; its length, or 0 when it is to be dropped: a failed or
// empty receive, a datagram cut to fit the buffer, a sender that is not IPv4.
U32 receiveDatagram(S32 socket, U8* body, NetAddress& sender) {
    sockaddr_in from{};
    iovec piece{body, PlatformEvent::MaxDatagramBytes};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof(from);
    message.msg_iov = &piece;
    message.msg_iovlen = 1;
    const ssize_t received = recvmsg(socket, &message, MSG_DONTWAIT);
    if (received <= 0 || (message.msg_flags & MSG_TRUNC) || message.msg_namelen != sizeof(from) ||
        from.sin_family != AF_INET) {
        return 0;
    }
    sender = fromSocketAddress(from);
    return U32(received);
}

// The program's own broadcast, heard back on the loopback.
bool isOwnDatagram(const NetAddress& sender, U16 ownPort) {
    return sender.port == ownPort && sender.ip[0] == Loopback[0] && sender.ip[1] == Loopback[1] &&
           sender.ip[2] == Loopback[2] && sender.ip[3] == Loopback[3];
}

void queuePacketEvent(U8 (&record)[PlatformEvent::MaxSize], const NetAddress& sender, U32 length) {
    GameInterface* application = GameInterface::existing();
    if (!application || application->isShuttingDown()) {
        return;
    }
    writeEventHeader(record, PlatformEvent::PacketReceived, U16(PlatformEvent::PacketBodyOffset + length));
    for (U32 i = 0; i < 4; ++i) {
        record[PlatformEvent::PacketAddressOffset + i] = sender.ip[i];
    }
    writeEventU16(record, PlatformEvent::PacketPortOffset, sender.port);
    application->queueEvent(record);
}

} // namespace

S32 runNetworkThread(void* data) {
    UdpState& udp = *static_cast<UdpState*>(data);
    U8 record[PlatformEvent::MaxSize];
    S32 socket = -1;
    U16 ownPort = 0;
    while (!applicationShuttingDown() && takeSocket(udp, socket, ownPort)) {
        NetAddress sender{};
        U32 length = 0;
        if (waitForDatagram(socket, udp.wakeFd)) {
            length = receiveDatagram(socket, record + PlatformEvent::PacketBodyOffset, sender);
        }
        releaseSocket(udp);
        if (length > 0 && !isOwnDatagram(sender, ownPort)) {
            queuePacketEvent(record, sender, length);
        }
    }
    return 0;
}
