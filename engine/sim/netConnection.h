// NetConnection: one connection of the game protocol; here what the main loop asks of the
// connection to the server while a mission loads.
#pragma once

#include "platform/types.h"

class NetConnection {
public:
    // The stages of the mission cache's loading in which the main loop advances it.
    static constexpr U32 MissionCacheProcessing = 1;
    static constexpr U32 MissionCacheNextPhase = 3;

    // The connection to the server, or null while there is none.
    static NetConnection* getConnectionToServer();
    U32 missionCacheState() const;
    // Processes the mission cache in the processing stage, else starts its next phase.
    void advanceCacheLoad();
};
