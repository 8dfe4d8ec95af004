// ShapeBase: the shape-showing game object.
#include "game/shapeBase.h"

IMPLEMENT_CO_NETOBJECT(ShapeBase);

void ShapeBase::getMountTransform(U32 mountPoint, Matrix44F* out) {
    *out = getTransform();
}
