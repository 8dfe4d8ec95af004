// ShapeBaseImageData: its class registration and field type.
#include "game/shapeImage.h"

IMPLEMENT_CO_DATABLOCK(ShapeBaseImageData);
IMPLEMENT_DATABLOCK_PTR_TYPE(ShapeBaseImageData);

ShapeBaseImageData* asShapeBaseImageData(SimObject* object) {
    if (!object || !object->getClassRep() ||
        !object->getClassRep()->isClassOrSubclassOf(ShapeBaseImageData::getStaticClassRep())) {
        return nullptr;
    }
    return static_cast<ShapeBaseImageData*>(object);
}
