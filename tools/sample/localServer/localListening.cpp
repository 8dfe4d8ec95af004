// Listening on 127.0.0.1 and watching the served process.
#include "localListening.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Opens a TCP socket reachable only from this machine and reports the port it got through the
// reference; a separate check tells whether a given process still exists.
int listenOn(unsigned& port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return -1;
    }
    const int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        listen(socket, 8) != 0) {
        // close may change errno, so the bind or listen error is carried across it.
        const int error = errno;
        close(socket);
        errno = error;
        return -1;
    }
    socklen_t size = sizeof(address);
    // For port 0 the system picks the port at bind, so it is read back here.
    getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    port = ntohs(address.sin_port);
    return socket;
}

bool watchedHasEnded(pid_t watched, bool wasParent) {
    if (watched <= 0) {
        return false;
    }
    // Signal 0 only probes the id; a failure such as EPERM still means the process exists.
    return (wasParent && getppid() != watched) || (kill(watched, 0) != 0 && errno == ESRCH);
}
