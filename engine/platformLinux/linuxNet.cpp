// Start and stop of the network layer: the "DNS" and "Network" threads, the Network
// thread's wake-up event and the UDP socket's end.
#include "platform/platformNet.h"

#include "core/log.h"
#include "platform/platformThread.h"
#include "platformLinux/linuxNet.h"

#include <cerrno>
#include <memory>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// No part of the program queues a name lookup, so the DNS thread only waits for its stop.
struct DnsState {
    Mutex mutex;
    Condition condition;
    bool stopping = false; // guarded by mutex
};

// The threads are declared after the states they use, so they are gone first.
struct NetworkLayer {
    UdpState udp;
    DnsState dns;
    Thread dnsThread{"DNS", runDnsThread, &dns, false};
    Thread networkThread{"Network", runNetworkThread, &udp, false};

    static S32 runDnsThread(void* data);
};

std::unique_ptr<NetworkLayer> gNetwork;

bool dnsStopping(void* data) {
    return static_cast<DnsState*>(data)->stopping;
}

S32 NetworkLayer::runDnsThread(void* data) {
    DnsState& dns = *static_cast<DnsState*>(data);
    Con::logDebugIn(Con::LogSystem::Communication, "NetAsync waiting on more lookups");
    dns.condition.wait(dns.mutex, dnsStopping, &dns);
    dns.mutex.unlock();
    return 0;
}

void stopDnsThread(NetworkLayer& network) {
    Con::logDebugIn(Con::LogSystem::Communication, "shutting down async DNS lookups");
    {
        ScopedMutexLock lock(network.dns.mutex);
        network.dns.stopping = true;
    }
    network.dns.condition.broadcast(network.dns.mutex, nullptr, nullptr);
    network.dnsThread.join();
}

// Wakes the reader wherever it is, waits for its end and closes what it used. Safe for a
// layer whose Network thread or wake-up event never started.
void stopNetworkReader(NetworkLayer& network) {
    UdpState& udp = network.udp;
    {
        ScopedMutexLock lock(udp.mutex);
        udp.stopping = true;
    }
    udp.condition.broadcast(udp.mutex, nullptr, nullptr);
    wakeReader(udp);
    network.networkThread.join();
    if (udp.socket >= 0) {
        close(udp.socket);
        udp.socket = -1;
    }
    if (udp.wakeFd >= 0) {
        close(udp.wakeFd);
        udp.wakeFd = -1;
    }
}

bool startReader(NetworkLayer& network) {
    network.udp.wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (network.udp.wakeFd < 0) {
        Con::logError("startNetworkThread: unable to create the wake-up event, error: %d", errno);
        return false;
    }
    return network.networkThread.start();
}

} // namespace

UdpState* udpState() {
    return gNetwork ? &gNetwork->udp : nullptr;
}

void wakeReader(UdpState& udp) {
    if (udp.wakeFd < 0) {
        return;
    }
    const U64 one = 1;
    // Fails only when the counter is full, and then the poll is woken already.
    [[maybe_unused]] const ssize_t written = write(udp.wakeFd, &one, sizeof(one));
}

bool startNetworkThread() {
    if (gNetwork) {
        return true;
    }
    Con::logDebugIn(Con::LogSystem::Communication, "initializing network thread");
    std::unique_ptr<NetworkLayer> network(new NetworkLayer);
    Con::logDebugIn(Con::LogSystem::Communication, "Initializing async DNS lookups");
    if (!network->dnsThread.start()) {
        return false;
    }
    if (!startReader(*network)) {
        stopDnsThread(*network);
        stopNetworkReader(*network);
        return false;
    }
    gNetwork = std::move(network);
    return true;
}

void stopNetworkThread() {
    if (!gNetwork) {
        return;
    }
    Con::logDebugIn(Con::LogSystem::Communication, "shutting down network thread");
    stopDnsThread(*gNetwork);
    stopNetworkReader(*gNetwork);
    gNetwork.reset();
}
