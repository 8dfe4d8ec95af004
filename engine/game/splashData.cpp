// SplashData: its class registration and field type.
#include "game/splashData.h"

IMPLEMENT_CO_DATABLOCK(SplashData);
IMPLEMENT_DATABLOCK_PTR_TYPE(SplashData);

SplashData* asSplashData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(SplashData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<SplashData*>(object);
}
