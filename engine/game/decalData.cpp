// DecalData: its class registration and field type.
#include "game/decalData.h"

IMPLEMENT_CO_DATABLOCK(DecalData);
IMPLEMENT_DATABLOCK_PTR_TYPE(DecalData);

DecalData* asDecalData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(DecalData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<DecalData*>(object);
}
