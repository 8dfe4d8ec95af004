// Vehicle: life (datablock binding, add and remove) and mounting.
#include "game/vehicles/vehicle.h"

#include "collision/collisionNodePool.h"
#include "console/consoleTypes.h"
#include "game/particleEmitter.h"

// Binds a vehicle to its datablock and follows it in and out of the simulation. A ghost builds its
// emitters in onAdd from the datablock bound by then, and onRemove deletes them before the
// parent's removal. Mounting also edits the collision working list.
IMPLEMENT_CONOBJECT(Vehicle);

Vehicle::Vehicle() = default;

Vehicle::~Vehicle() = default;

void Vehicle::registerFields() {
    Parent::registerFields();
    declareScalarField("disableMove", TypeBool, Offset(mDisableMove, Vehicle));
}

bool Vehicle::onNewDataBlock(GameBaseData* dataBlock) {
    // A datablock of another kind gives null here and is refused with mVehicleData unchanged.
    VehicleData* data = dynamic_cast<VehicleData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mVehicleData = data;
    takeBodyData(data);
    return true;
}

bool Vehicle::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    placeBody();
    if (isGhost()) {
        createEmitters();
    }
    return true;
}

void Vehicle::onRemove() {
    deleteEmitters();
    Parent::onRemove();
}

// ---- Mounting -------------------------------------------------------------------------------

// A seated rider never collides with its own vehicle: its convexes leave the working set.
void Vehicle::mountObject(ShapeBase* object, U32 node) {
    Parent::mountObject(object, node);
    WorkingSetNode& head = mConvex.workingList();
    for (WorkingSetNode* item = head.workingNext; item != &head;) {
        // The next node is read first, because item may no longer be in the list after its
        // release.
        WorkingSetNode* next = item->workingNext;
        if (object && item->convex && item->convex->owner() == object) {
            CollisionNodePool::release(item);
        }
        item = next;
    }
}
