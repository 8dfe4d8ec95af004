// LightningStrikeEvent: packing the Lightning and target as this connection's ghost
// indices, resolving them on the client and starting the strike there.
#include "game/fx/lightningStrikeEvent.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "game/fx/lightning.h"
#include "sim/netConnection.h"

// Carries one strike from the server to a client. pack writes ghost indices valid for this
// connection, unpack turns them back into objects, and process starts the strike if the Lightning
// still exists. Both sides must keep the same order and bit widths, since the stream doesn't label
// its values.
IMPLEMENT_CO_SERVER_TO_CLIENT_EVENT(LightningStrikeEvent);

void LightningStrikeEvent::pack(NetConnection* connection, BitStream* stream) {
    Lightning* object = lightning.getObject();
    const S32 index = object ? connection->getGhostIndex(object) : -1;
    // Index -1 means no ghost here; unpack then leaves lightning unset and process does nothing.
    if (!stream->writeBool(index != -1)) {
        return;
    }
    stream->writeUnsigned(U32(index), GhostBits);
    stream->writeUnitFloat(x, FractionBits);
    stream->writeUnitFloat(y, FractionBits);
    SceneObject* struck = target.getObject();
    const S32 targetIndex = struck ? connection->getGhostIndex(struck) : -1;
    if (stream->writeBool(targetIndex != -1)) {
        stream->writeUnsigned(U32(targetIndex), GhostBits);
    }
}

void LightningStrikeEvent::unpack(NetConnection* connection, BitStream* stream) {
    if (!stream->readBool()) {
        return;
    }
    lightning =
        dynamic_cast<Lightning*>(connection->clientGhostAt(S32(stream->readUnsigned(GhostBits))));
    x = stream->readUnitFloat(FractionBits);
    y = stream->readUnitFloat(FractionBits);
    if (!stream->readBool()) {
        return;
    }
    target =
        dynamic_cast<SceneObject*>(connection->clientGhostAt(S32(stream->readUnsigned(GhostBits))));
    // The strike isn't lost: process passes a null target and createStrike places it from x and y.
    if (!target) {
        Con::logError("LightningStrikeEvent::unpack: could not resolve target ghost properly");
    }
}

void LightningStrikeEvent::process(NetConnection*) {
    if (Lightning* object = lightning.getObject()) {
        object->createStrike(x, y, target.getObject());
    }
}
