// The network interface's per-frame steps and variables. No connection exists yet.
#include "sim/netInterface.h"

#include "core/log.h"

NetInterface* NetInterface::instance() {
    static NetInterface netInterface;
    return &netInterface;
}

void NetInterface::processServer(bool ticked) {}

void NetInterface::processClient(bool ticked) {}

void NetInterface::process() {}

void registerNetVariables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "registerNetVariables");
}
