// The game library's part of the mission lighting pass.
#include "game/gameSceneLightingHooks.h"

#include "game/gameConnection.h"
#include "lighting/sceneLighting.h"

// Installs a callback that hands out the server connection as the group, with its mission CRC;
// without a connection it returns false and leaves both outputs untouched.
void installGameSceneLightingHooks() {
    SceneLighting::Environment& env = SceneLighting::environment();
    env.gameConnection = [](SimGroup** group, U32* missionCRC) {
        GameConnection* connection = GameConnection::getConnectionToServer();
        if (!connection) {
            return false;
        }
        *group = connection;
        *missionCRC = connection->getMissionCRC();
        return true;
    };
}
