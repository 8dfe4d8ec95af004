// PolyListPolygon: one polygon a collector keeps, as a range of its index table.
#pragma once

#include "math/mPlane.h"
#include "platform/types.h"

class SceneObject;

struct PolyListPolygon {
    PolyListPolygon() = default;
    // A polygon just opened: its range starts at vertexStart, its plane is set later.
    PolyListPolygon(SceneObject* owner, U32 materialValue, U32 key, U32 start)
        : object(owner), material(materialValue), vertexStart(start), surfaceKey(key) {}

    Plane3F plane;                 // in list space
    SceneObject* object = nullptr; // the current object when the polygon was opened
    U32 material = 0;
    U32 vertexStart = 0; // first entry in the index table
    U32 vertexCount = 0;
    U32 surfaceKey = 0;
};
