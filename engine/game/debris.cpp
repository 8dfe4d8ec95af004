// DebrisData: its class registration and field type.
#include "game/debris.h"

IMPLEMENT_CO_DATABLOCK(DebrisData);
IMPLEMENT_DATABLOCK_PTR_TYPE(DebrisData);

DebrisData* asDebrisData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(DebrisData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<DebrisData*>(object);
}
