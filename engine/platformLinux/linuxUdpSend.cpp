// Sending datagrams on the UDP socket: one at a time, or, while sends are held, queued and
// handed to the system together (sendmmsg), each to its own address and in the order sent.
#include "platform/platformNet.h"

#include "platform/gameInterface.h"
#include "platform/platformEvent.h"
#include "platform/platformMemory.h"
#include "platformLinux/linuxNet.h"

#include <sys/socket.h>

namespace {

// A server's tick sends one packet to each of its members; a queue of this many takes most
// ticks in a few system calls.
constexpr U32 QueuedDatagramLimit = 64;

struct SendQueue {
    U32 holds = 0;
    U32 count = 0;
    U8 bytes[QueuedDatagramLimit][PlatformEvent::MaxDatagramBytes];
    sockaddr_in to[QueuedDatagramLimit];
    iovec pieces[QueuedDatagramLimit];
    mmsghdr messages[QueuedDatagramLimit];
};

// Main thread only, as every send is.
SendQueue& sendQueue() {
    static SendQueue queue;
    return queue;
}

bool playingJournal() {
    GameInterface* application = GameInterface::existing();
    return application && application->journalMode() == GameInterface::JournalPlaying;
}

// Sends the queued datagrams; one the system refuses is skipped, as a refused sendto would
// have been.
void flushQueue(SendQueue& queue) {
    if (queue.count == 0) {
        return;
    }
    if (UdpState* udp = udpState()) {
        ScopedMutexLock lock(udp->mutex); // the socket stays open until the sends are done
        for (U32 sent = 0; udp->socket >= 0 && sent < queue.count;) {
            const int done = sendmmsg(udp->socket, queue.messages + sent, queue.count - sent, 0);
            sent += done > 0 ? U32(done) : 1;
        }
    }
    queue.count = 0;
}

} // namespace

void holdUDPSends() {
    ++sendQueue().holds;
}

void releaseUDPSends() {
    SendQueue& queue = sendQueue();
    if (queue.holds > 0 && --queue.holds == 0) {
        flushQueue(queue);
    }
}

NetError sendUDP(const NetAddress& address, const U8* bytes, U32 length) {
    if (playingJournal()) {
        return NetError::NoError;
    }
    UdpState* udp = udpState();
    if (!udp) {
        return NetError::UnknownError;
    }
    SendQueue& queue = sendQueue();
    if (queue.holds > 0 && length <= PlatformEvent::MaxDatagramBytes) {
        const U32 slot = queue.count++;
        memoryCopy(queue.bytes[slot], bytes, length);
        queue.to[slot] = toSocketAddress(address);
        queue.pieces[slot] = {queue.bytes[slot], length};
        msghdr& header = queue.messages[slot].msg_hdr;
        header = {};
        header.msg_name = &queue.to[slot];
        header.msg_namelen = sizeof(sockaddr_in);
        header.msg_iov = &queue.pieces[slot];
        header.msg_iovlen = 1;
        if (queue.count == QueuedDatagramLimit) {
            flushQueue(queue);
        }
        return NetError::NoError;
    }
    // What was queued goes first, so that datagrams leave in the order they were sent.
    flushQueue(queue);
    const sockaddr_in to = toSocketAddress(address);
    ScopedMutexLock lock(udp->mutex); // the socket stays open until the send is done
    if (udp->socket < 0) {
        return NetError::UnknownError;
    }
    if (sendto(udp->socket, bytes, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to)) <
        0) {
        return lastNetError();
    }
    return NetError::NoError;
}
