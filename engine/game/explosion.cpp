// ExplosionData and Explosion: their class registration, field type and placement.
#include "game/explosion.h"

#include "core/log.h"
#include "sim/netConnection.h"

IMPLEMENT_CO_DATABLOCK(ExplosionData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ExplosionData);
IMPLEMENT_CONOBJECT(Explosion);

ExplosionData* asExplosionData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ExplosionData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ExplosionData*>(object);
}

Explosion::Explosion() {
    clearNetFlags(Ghostable);
    setNetFlags(IsGhost);
    addTypeMask(ExplosionObjectType);
}

// Owned by the connection to the server from here on.
bool Explosion::onAdd() {
    NetConnection* server = NetConnection::getConnectionToServer();
    if (!server || !Parent::onAdd()) {
        return false;
    }
    server->addObject(this);
    return true;
}

bool Explosion::onNewDataBlock(GameBaseData* dataBlock) {
    ExplosionData* data = asExplosionData(dataBlock);
    if (!data) {
        Con::logError("Explosion::onNewDataBlock: %s is no ExplosionData",
                      dataBlock ? dataBlock->debugString() : "null");
        return false;
    }
    if (!Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mExplosionData = data;
    scriptOnNewDataBlock();
    return true;
}

void Explosion::placeAt(const Point3F& position, const Point3F& normal, F32 strength) {
    setPosition(position);
    mNormal = normal;
    mStrength = strength;
    mFogAmount = 0.0f;
}
