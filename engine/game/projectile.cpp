// ProjectileData: its class registration and field type.
#include "game/projectile.h"

IMPLEMENT_CO_DATABLOCK(ProjectileData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ProjectileData);

ProjectileData* asProjectileData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ProjectileData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ProjectileData*>(object);
}
