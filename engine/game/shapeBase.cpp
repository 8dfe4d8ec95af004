// ShapeBase: the shape-showing game object.
#include "game/shapeBase.h"

IMPLEMENT_CO_NETOBJECT(ShapeBase);
