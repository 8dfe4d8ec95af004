// ShapeBase: the collisions an object met while moving, remembered and reported to script
// once the move is done, and the impact callbacks.
#include "game/shapeBase.h"

#include "console/consoleCall.h"
#include "platform/platformString.h"

#include <utility>

namespace {


void callOnImpact(ShapeBase* object, const char* other, const Point3F& vector) {
    if (object->isGhost() || !object->shapeData()) {
        return;
    }
    char id[16];
    char text[64];
    formatBuffer(id, sizeof(id), "%d", S32(object->getId()));
    formatBuffer(text, sizeof(text), "%g %g %g", vector.x, vector.y, vector.z);
    Con::executeObjectMethod(object->shapeData(), 4, "onImpact", id, other, text);
}

} // namespace

void ShapeBase::onCollision(ShapeBase* object, const Point3F& relativeVelocity) {
    if (isGhost() || !mShapeData || !object) {
        return;
    }
    char id[16];
    char other[16];
    char text[64];
    formatBuffer(id, sizeof(id), "%d", S32(getId()));
    formatBuffer(other, sizeof(other), "%d", S32(object->getId()));
    formatBuffer(text, sizeof(text), "%g %g %g", relativeVelocity.x, relativeVelocity.y,
                 relativeVelocity.z);
    Con::executeObjectMethod(mShapeData, 5, "onCollision", id, other, text, "0");
}


void ShapeBase::rememberCollision(ShapeBase* object, const Point3F& relativeVelocity) {
    if (!object) {
        return;
    }
    for (RememberedCollision& collision : mCollisions) {
        if (collision.object.getObject() == object) {
            collision.relativeVelocity = relativeVelocity;
            return;
        }
    }
    RememberedCollision collision;
    collision.object = object;
    collision.relativeVelocity = relativeVelocity;
    mCollisions.pushBack(collision);
}

// The list is taken first: a callback may move this object and remember new collisions.
void ShapeBase::fireCollisionCallbacks() {
    Vector<RememberedCollision> collisions(std::move(mCollisions));
    mCollisions.clear();
    for (RememberedCollision& collision : collisions) {
        if (ShapeBase* object = collision.object.getObject()) {
            onCollision(object, collision.relativeVelocity);
        }
    }
}

void ShapeBase::onImpact(const Point3F& vector) {
    callOnImpact(this, "0", vector);
}

void ShapeBase::onImpact(SceneObject* object, const Point3F& vector) {
    char other[16];
    formatBuffer(other, sizeof(other), "%d", object ? S32(object->getId()) : 0);
    callOnImpact(this, other, vector);
}
