// What a 3-D view asks for each frame: the camera's object, planes, field of view and
// matrix. Game code fills it; the views above draw from it.
#pragma once

#include "math/mMatrix.h"
#include "platform/types.h"

class SceneObject;

struct CameraQuery {
    SceneObject* object = nullptr; // the object the camera belongs to, or none
    F32 nearPlane = 0.0f;
    F32 farPlane = 0.0f;
    F32 fov = 0.0f; // horizontal, radians
    Matrix44F cameraMatrix; // camera to world
};
