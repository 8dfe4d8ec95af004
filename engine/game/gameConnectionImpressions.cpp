// GameConnection: the count of objects of a kind the client's camera sees.
#include "game/gameConnection.h"

#include "math/mScalar.h"
#include "sim/container.h"
#include "sim/rayHitInfo.h"
#include "sim/objectTypes.h"

#include <cmath>

namespace {

constexpr F32 MaxImpressionDistanceSquared = 15.0f * 15.0f;
constexpr U32 HidingTypes = TerrainObjectType | InteriorObjectType;

F32 dot(const Point3F& a, const Point3F& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Whether terrain or an interior lies between the eye and the object; the object and its
// mount take no part in the test.
bool isHidden(SceneObject* object, const Point3F& eye, const Point3F& target) {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
    ShapeBase* mount = shape ? shape->getObjectMount() : nullptr;
    object->suspendCollision();
    if (mount) {
        mount->suspendCollision();
    }
    RayHitInfo hit;
    const bool hidden = Container::clientContainer().rayCast(eye, target, HidingTypes, &hit);
    if (mount) {
        mount->resumeCollision();
    }
    object->resumeCollision();
    return hidden;
}

} // namespace

// Objects behind the eye, outside the view cone, farther than 15 units (unless selected or
// highlighted) or hidden count not.
S32 GameConnection::takeImpressions(U32 typeMask) {
    Matrix44F camera;
    F32 fov = 0.0f;
    if (!getControlCameraTransform(0.0f, &camera) || !getControlCameraFov(&fov)) {
        return 0;
    }
    Point3F eye;
    Point3F forward;
    camera.getColumn(3, eye);
    camera.getColumn(1, forward);
    const F32 cone = std::cos(fov * Math::DegreesToRadians * 0.5f);
    S32 count = 0;
    for (U32 i = 0; i < size(); ++i) {
        SceneObject* object = dynamic_cast<SceneObject*>(begin()[i]);
        if (!object || !(object->getTypeMask() & typeMask)) {
            continue;
        }
        Point3F at;
        object->getRenderTransform().getColumn(3, at);
        const Point3F d(at.x - eye.x, at.y - eye.y, at.z - eye.z);
        const F32 along = dot(d, forward);
        const F32 lengthSquared = dot(d, d);
        const bool marked = object->getSelected() != 0 || object->getHighlighted() != 0;
        if (along < 0.0f ||
            (!marked && (lengthSquared == 0.0f || lengthSquared > MaxImpressionDistanceSquared))) {
            continue;
        }
        if (lengthSquared == 0.0f || along / std::sqrt(lengthSquared) < cone ||
            isHidden(object, eye, at)) {
            continue;
        }
        ++count;
    }
    return count;
}
