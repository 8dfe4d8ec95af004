// Registration of the game and move variables.
#include "game/gameVariables.h"

#include "core/log.h"
#include "platform/buildInfo.h"

void registerGameVariables() {
    Con::logInfoIn(Con::LogSystem::Initialization, "Build Version: %s, Protocol Version: %s",
                   buildVersionString(), protocolVersionString());
}

void registerMoveVariables() {
    Con::logDebugIn(Con::LogSystem::Initialization, "registerMoveVariables");
}
