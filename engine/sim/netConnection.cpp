// The connection to the server's mission-cache steps. No connection exists yet.
#include "sim/netConnection.h"

NetConnection* NetConnection::getConnectionToServer() {
    return nullptr;
}

U32 NetConnection::missionCacheState() const {
    return 0;
}

void NetConnection::advanceCacheLoad() {}
