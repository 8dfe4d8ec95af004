/*
 * Marks the sending game connection zoned in through Sparkwork::newClientNotify when the client's
 * notice arrives; a connection already zoned in is left alone.
 */
#include "spk/clientZoneInEvent.h"

#include "game/gameConnection.h"
#include "spk/sparkwork.h"

IMPLEMENT_CO_CLIENT_TO_SERVER_EVENT(ClientZoneInEvent);

void ClientZoneInEvent::process(NetConnection* connection) {
    if (!connection->isClassGameConnection()) {
        return;
    }
    GameConnection* game = static_cast<GameConnection*>(connection);
    if (!game->isZonedIn()) {
        Sparkwork::newClientNotify(game);
    }
}
