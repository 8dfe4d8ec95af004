// Host name lookup, and the conversions between NetAddress and the system's IPv4 socket
// address.
#include "platform/platformNet.h"

#include "platform/platformMemory.h"
#include "platformLinux/linuxNet.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netdb.h>
#include <sys/socket.h>

bool lookupHostAddress(const char* host, U8 (&ip)[4]) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0) {
        return false;
    }
    const bool usable =
        found && found->ai_family == AF_INET && found->ai_addrlen >= sizeof(sockaddr_in);
    if (usable) {
        const sockaddr_in* address = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        memoryCopy(ip, &address->sin_addr.s_addr, sizeof(ip));
    }
    // Comes after the copy because address points into this list.
    freeaddrinfo(found);
    return usable;
}

sockaddr_in toSocketAddress(const NetAddress& address) {
    sockaddr_in socketAddress{};
    socketAddress.sin_family = AF_INET;
    memoryCopy(&socketAddress.sin_addr.s_addr, address.ip, sizeof(address.ip));
    socketAddress.sin_port = htons(address.port);
    return socketAddress;
}

NetAddress fromSocketAddress(const sockaddr_in& socketAddress) {
    NetAddress address{};
    memoryCopy(address.ip, &socketAddress.sin_addr.s_addr, sizeof(address.ip));
    address.port = ntohs(socketAddress.sin_port);
    return address;
}

NetError lastNetError() {
    // Call this straight after the failed socket call, before anything else can change errno.
    return errno == EAGAIN || errno == EWOULDBLOCK ? NetError::WouldBlock : NetError::UnknownError;
}
