// The placed interior's entities and doors: the placement of interior-space points and
// children, and "magicButton", which has the installed maker build them.
#include "interior/interiorInstance.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "interior/interiorEntityHooks.h"
#include "interior/interiorRes.h"
#include "interior/interiorResObjects.h"

namespace {
// Shared by every instance. While it is null, createEntitiesAndDoors returns without building
// anything.
const InteriorEntityHooks* gHooks = nullptr;
} // namespace

void setInteriorEntityHooks(const InteriorEntityHooks* hooks) {
    // Only the pointer is kept, so the hooks object must outlive its use here. Passing null turns
    // entity building off again.
    gHooks = hooks;
}

const InteriorEntityHooks* interiorEntityHooks() {
    return gHooks;
}

Point3F InteriorInstance::placedPoint(const Point3F& interiorPoint) const {
    // Scale is applied along the interior's own axes, before the transform: with scale (2, 1, 1),
    // the point (3, 0, 0) enters the transform as (6, 0, 0).
    Point3F p(interiorPoint.x * mObjScale.x, interiorPoint.y * mObjScale.y,
              interiorPoint.z * mObjScale.z);
    mObjToWorld.transformPointInPlace(p);
    return p;
}

void InteriorInstance::childTransform(const InteriorTriggerRecord& record, Matrix44F& out) const {
    Point3F offset(record.offset.x * mObjScale.x, record.offset.y * mObjScale.y,
                   record.offset.z * mObjScale.z);
    // Rotated as a direction, without translation. The instance's position is added once, when
    // column 3 is set.
    mObjToWorld.rotateVector(offset);
    Point3F position;
    mObjToWorld.getColumn(3, position);
    out = mObjToWorld;
    out.setColumn(3, position + offset);
}

void InteriorInstance::createEntitiesAndDoors() {
    const auto* resource = dynamic_cast<InteriorResource*>(mInteriorRes.getInstance());
    // The cast also gives null when no resource is loaded, so one test covers both cases.
    if (!resource || !gHooks) {
        return;
    }
    gHooks->createEntitiesAndDoors(*this, *resource);
}

ConsoleMethod(InteriorInstance, magicButton, void, 2, 2, "obj.magicButton()") {
    if (object->isGhost()) {
        Con::logError("%s", InteriorInstance::ClientCommandRefusal);
        return;
    }
    object->createEntitiesAndDoors();
}
