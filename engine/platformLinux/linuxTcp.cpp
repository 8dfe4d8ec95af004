// Stream connections over POSIX sockets, non-blocking once made.
#include "platform/platformTcp.h"

#include "platformLinux/linuxNet.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Waits for the socket to be writable, as a connection in progress becomes when it is made.
bool waitWritable(S32 connection, U32 timeoutMs) {
    pollfd waiting{connection, POLLOUT, 0};
    S32 ready = 0;
    do {
        // Rebuilds nothing between tries: poll leaves the descriptor and the requested events as
        // they were, so an interrupted wait can simply be repeated.
        ready = poll(&waiting, 1, S32(timeoutMs));
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (waiting.revents & (POLLERR | POLLHUP)) == 0;
}

// Writable only means that the attempt is over; SO_ERROR tells whether it succeeded, with 0 for a
// connection that was made.
bool finishedConnecting(S32 connection, U32 timeoutMs) {
    if (!waitWritable(connection, timeoutMs)) {
        return false;
    }
    S32 error = 0;
    socklen_t size = sizeof(error);
    return getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace

S32 openTcpConnection(const NetAddress& address, U32 timeoutMs) {
    const S32 connection = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (connection < 0) {
        return -1;
    }
    const sockaddr_in target = toSocketAddress(address);
    const S32 result =
        connect(connection, reinterpret_cast<const sockaddr*>(&target), sizeof(target));
    // A non-blocking connect normally reports EINPROGRESS, and only then is there something to
    // wait for. Any other error, a timeout or a refused connection closes the socket, so the
    // caller never gets a half-made one.
    if (result != 0 && (errno != EINPROGRESS || !finishedConnecting(connection, timeoutMs))) {
        close(connection);
        return -1;
    }
    return connection;
}

// Returns true once all bytes are with the system. On false, a first part may already have gone
// out, so the stream cannot be resumed by sending the same bytes again.
bool sendTcp(S32 connection, const U8* bytes, U32 length) {
    U32 sent = 0;
    while (sent < length) {
        // MSG_NOSIGNAL turns a peer's closed connection into an error return instead of a SIGPIPE,
        // which would end the process by default.
        const ssize_t count = send(connection, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (count > 0) {
            sent += U32(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The 1000 ms limit applies to each stall, not to the whole send.
            if (!waitWritable(connection, 1000)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

S32 receiveTcp(S32 connection, U8* buffer, U32 size) {
    ssize_t count = 0;
    do {
        count = recv(connection, buffer, size, 0);
    } while (count < 0 && errno == EINTR);
    if (count > 0) {
        return S32(count);
    }
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return 0;
    }
    // recv gives 0 when the peer has closed its side. That becomes -1 like a failure, because 0
    // already means that nothing has arrived yet.
    return -1;
}

void closeTcp(S32 connection) {
    if (connection >= 0) {
        close(connection);
    }
}
