// Door shapes: a panel on a hinge node with an "open" sequence, written with ShapeFiles.
#pragma once

#include "content/shapeFiles.h"

#include <string>

namespace DoorShapes {

struct DoorSize {
    F32 width = 1.6f;
    F32 height = 2.4f;
    F32 thickness = 0.08f;
    F32 openSeconds = 1.2f;
};

// A panel of the size on node "doorHinge" at the shape's origin, reaching from the hinge
// along +x, centred on y = 0 and standing on z = 0, covered with the material. Its sequence
// "open" (not cyclic) turns the hinge a quarter turn about z, the panel's free edge going
// from +x to +y; played backwards it closes the door.
ShapeFiles::ShapeDescription swingingDoor(const DoorSize& size, const std::string& material);

} // namespace DoorShapes
