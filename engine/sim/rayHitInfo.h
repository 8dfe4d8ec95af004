// RayHitInfo: the hit record of every ray cast, always copied whole.
#pragma once

#include "math/mPoint.h"
#include "platform/types.h"

class SceneObject;

struct RayHitInfo {
    SceneObject* object = nullptr;
    Point3F point;              // world space when a container returns it
    Point3F normal;             // world space
    U32 material = 0;           // 0 when none
    U32 objectData[2] = {0, 0}; // detail the hit object's class records
    // The caller is a user pick: objects with simple collision answer from it.
    bool pickRequest = false;
    S32 surfaceIndex = -1; // -1 when no surface
    F32 t = 0.0f;          // fraction of the segment from start to end
    // The hit surface's material name, cut to TextureNameLength characters.
    static constexpr U32 TextureNameLength = 128;
    char textureName[TextureNameLength + 1] = {};

    // What a caller clears before a cast.
    void clearForCast() {
        point.set(0.0f, 0.0f, 0.0f);
        normal.set(0.0f, 0.0f, 0.0f);
        pickRequest = false;
    }
};
