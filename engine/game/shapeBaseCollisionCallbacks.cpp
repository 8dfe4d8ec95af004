// ShapeBase: the collisions an object met while moving, remembered for a while and reported
// to script once the move is done, and the impact callbacks.
#include "game/shapeBase.h"

#include "console/callbackText.h"
#include "console/sim.h"
#include "console/simEvent.h"
#include "console/simObjectPtr.h"
#include "platform/platformString.h"

namespace {

// The texts of a velocity: its components "%f %f %f" and its length "%f".
struct VelocityTexts {
    explicit VelocityTexts(const Point3F& velocity) {
        formatBuffer(vector, sizeof(vector), "%f %f %f", velocity.x, velocity.y, velocity.z);
        formatBuffer(length, sizeof(length), "%f", velocity.length());
    }
    char vector[160];
    char length[64];
};

// A collision due now, taken out of the list before any callback can change the list.
struct DueCollision {
    SimObjectPtr<ShapeBase> other;
    Point3F relativeVelocity;
};

} // namespace

void ShapeBase::onCollision(ShapeBase* object, const Point3F& relativeVelocity) {
    if (!object) {
        return;
    }
    const Con::IdText other(object);
    const VelocityTexts texts(relativeVelocity);
    callDataBlockScript("onCollision", other.text, texts.vector, texts.length);
}

// An entry for the object is left as it is while it lasts; an expired one starts again.
void ShapeBase::rememberCollision(ShapeBase* object, const Point3F& relativeVelocity) {
    if (!object) {
        return;
    }
    const U32 now = Sim::currentTime();
    const SimObjectId id = object->getId();
    for (U32 i = 0; i < mCollisions.size();) {
        RememberedCollision& entry = mCollisions[i];
        if (entry.id == id) {
            if (entry.expiryMs < now) {
                entry.object = object;
                entry.expiryMs = now + CollisionMemoryMs;
                entry.relativeVelocity = relativeVelocity;
            }
            return;
        }
        if (entry.expiryMs < now) {
            mCollisions.eraseAt(i);
        } else {
            ++i;
        }
    }
    RememberedCollision entry;
    entry.object = object;
    entry.id = id;
    entry.expiryMs = now + CollisionMemoryMs;
    entry.relativeVelocity = relativeVelocity;
    mCollisions.insertAt(0, entry);
}

// Callbacks may delete either object or remember new collisions, so the entries due are
// taken first and each object is checked again after every call.
void ShapeBase::fireCollisionCallbacks() {
    const U32 due = Sim::currentTime() + CollisionMemoryMs;
    Vector<DueCollision> calls;
    for (RememberedCollision& entry : mCollisions) {
        if (entry.expiryMs == due && !entry.object.isNull()) {
            DueCollision call;
            call.other = entry.object;
            call.relativeVelocity = entry.relativeVelocity;
            calls.pushBack(call);
            entry.object = nullptr;
        }
    }
    SimObjectPtr<ShapeBase> self(this);
    for (DueCollision& call : calls) {
        if (call.other.isNull()) {
            continue; // deleted by an earlier callback
        }
        onCollision(call.other, call.relativeVelocity);
        if (self.isNull()) {
            return;
        }
        if (ShapeBase* other = call.other) {
            other->onCollision(this, call.relativeVelocity);
        }
        if (self.isNull()) {
            return;
        }
    }
}

void ShapeBase::onImpact(const Point3F& vector) {
    const VelocityTexts texts(vector);
    callDataBlockScript("onImpact", "0", texts.vector, texts.length);
}

void ShapeBase::onImpact(SceneObject* object, const Point3F& vector) {
    const Con::NumberText other{object ? S32(object->getId()) : 0};
    const VelocityTexts texts(vector);
    callDataBlockScript("onImpact", other.text, texts.vector, texts.length);
}
