// ExplosionData: its class registration and field type.
#include "game/explosion.h"

IMPLEMENT_CO_DATABLOCK(ExplosionData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ExplosionData);

ExplosionData* asExplosionData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ExplosionData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ExplosionData*>(object);
}
