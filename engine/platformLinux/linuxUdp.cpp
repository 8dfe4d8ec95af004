// The UDP socket: opening it on a port (and moving it to another), and the script function
// "setNetPort".
#include "platform/platformNet.h"

#include "console/consoleFunctions.h"
#include "console/consoleVariables.h"
#include "core/log.h"
#include "platformLinux/linuxNet.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Opens the process's UDP socket and replaces it while a reader may be using it. openUDP parks the
// reader, closes the old socket, creates and configures a new one, then hands it over and wakes
// the waiters. The socket, its port and the swap flag live in the shared UdpState and are changed
// under its mutex. The script function checks the port text and then takes the same path.
constexpr int SocketBufferBytes = 32768;
const char* const BindAddressPref = "Pref::Net::BindAddress";

// Wait predicate for parkReader; it reads readerBusy, which belongs to the state guarded by
// udp.mutex.
bool readerIdle(void* data) {
    return !static_cast<UdpState*>(data)->readerBusy;
}

// Takes the socket from the reader: from the return until handOver the socket is the
// caller's alone.
void parkReader(UdpState& udp) {
    {
        ScopedMutexLock lock(udp.mutex);
        // Set before the reader is woken, so that a reader leaving its wait finds the request
        // already there.
        udp.swapPending = true;
    }
    wakeReader(udp);
    udp.condition.wait(udp.mutex, readerIdle, &udp);
    // The wait comes back holding the mutex, so it is released here by hand. swapPending stays set
    // and keeps the swap announced until handOver.
    udp.mutex.unlock();
}

void closeSocket(UdpState& udp) {
    // Sends hold this mutex while they use the socket, so it cannot be closed in the middle of
    // one.
    ScopedMutexLock lock(udp.mutex);
    if (udp.socket >= 0) {
        close(udp.socket);
        udp.socket = -1;
    }
}

// Also called with -1 after a failed open: the swap must end either way, or swapPending would stay
// set. The port is recorded even then.
void handOver(UdpState& udp, S32 socket, U16 port) {
    {
        ScopedMutexLock lock(udp.mutex);
        udp.socket = socket;
        udp.port = port;
        udp.swapPending = false;
    }
    udp.condition.broadcast(udp.mutex, nullptr, nullptr);
}

// The address to bind to: the dotted address of the preference, else any address.
in_addr_t bindAddress() {
    const char* text = Con::getVariableValue(BindAddressPref);
    if (!text[0]) {
        Con::logInfo("Binding server port to default IP");
        return htonl(INADDR_ANY);
    }
    NetAddress address{};
    if (!parseDottedAddress(text, address.ip)) {
        Con::logWarningIn(Con::LogSystem::General, "inet_addr() failed for %s while binding!",
                          text);
        // A preference that is not a dotted address does not stop the open; the socket binds to
        // every interface, as with an empty preference.
        return htonl(INADDR_ANY);
    }
    Con::logInfo("Binding server port to %s", text);
    return toSocketAddress(address).sin_addr.s_addr;
}

bool bindSocket(S32 socket, U16 port) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = bindAddress();
    local.sin_port = htons(port);
    return bind(socket, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) == 0;
}

// The steps are chained, so the first option the system refuses fails the whole socket.
bool configureSocket(S32 socket) {
    const int on = 1;
    return setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &SocketBufferBytes,
                      sizeof(SocketBufferBytes)) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &SocketBufferBytes,
                      sizeof(SocketBufferBytes)) == 0 &&
           setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on)) == 0;
}

// A bound and configured socket, or -1 with the failure logged.
S32 createSocket(U16 port) {
    const S32 created = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (created >= 0 && bindSocket(created, port) && configureSocket(created)) {
        Con::logInfo("UDP initialized on port %d", port);
        return created;
    }
    // Taken before close, which could replace the error left by the call that failed.
    const NetError error = lastNetError();
    if (created >= 0) {
        close(created);
    }
    Con::logInfo("Unable to initialize UDP - error %d", S32(error));
    return -1;
}

} // namespace

bool openUDP(U16 port) {
    UdpState* udp = udpState();
    if (!udp) {
        Con::logError("openUDP: the network is not started; port %u not opened", port);
        return false;
    }
    // The order matters: the reader must be off the old socket before it is closed, and the old
    // one must be closed before the bind, so that the same port can be opened again. If the new
    // socket fails, the old one is already gone and UDP stays closed.
    parkReader(*udp);
    closeSocket(*udp);
    const S32 socket = createSocket(port);
    handOver(*udp, socket, port);
    return socket >= 0;
}

bool isUDPOpen() {
    UdpState* udp = udpState();
    if (!udp) {
        return false;
    }
    ScopedMutexLock lock(udp->mutex);
    return udp->socket >= 0;
}

ConsoleFunction(setNetPort, bool, 2, 2, "") {
    U16 port = 0;
    if (!parseNetPort(argv[1], port)) {
        Con::logError("setNetPort: %s is not a port number", argv[1]);
        return false;
    }
    return openUDP(port);
}
