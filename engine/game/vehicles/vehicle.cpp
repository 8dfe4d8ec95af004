// Vehicle: life (datablock binding, add and remove), placement, collision switching with
// what is mounted, energy, mounting and the chase camera.
#include "game/vehicles/vehicle.h"

#include "collision/collisionNodePool.h"
#include "console/consoleTypes.h"
#include "game/particleEmitter.h"

IMPLEMENT_CONOBJECT(Vehicle);

Vehicle::Vehicle() {
    addTypeMask(VehicleObjectType);
    mConvex.setOwner(this);
    mConvex.setFromBox(Box3F(Point3F(), Point3F()));
}

Vehicle::~Vehicle() = default;

void Vehicle::registerFields() {
    Parent::registerFields();
    declareScalarField("disableMove", TypeBool, Offset(mDisableMove, Vehicle));
}

bool Vehicle::onNewDataBlock(GameBaseData* dataBlock) {
    VehicleData* data = dynamic_cast<VehicleData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mVehicleData = data;
    mRigid.mass = data->mass;
    mRigid.oneOverMass = 1.0f / data->mass;
    mRigid.restitution = data->bodyRestitution;
    mRigid.friction = data->bodyFriction;
    mRigid.setCenterOfMass(data->massCenter);
    // The default inertia: a solid unit sphere, 0.4 of the mass on the diagonal.
    mRigid.setSphereInertia();
    return true;
}

bool Vehicle::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    mRigid.setTransform(getTransform());
    mDelta.rot[0] = mDelta.rot[1] = mRigid.angPosition;
    mDelta.pos = mRigid.linPosition;
    mDelta.posVec.set(0.0f, 0.0f, 0.0f);
    if (isGhost()) {
        createEmitters();
    }
    // The object box: every query carries the object's scale with the transform.
    mConvex.setFromBox(getObjBox());
    mConvex.transform = getTransform();
    return true;
}

void Vehicle::onRemove() {
    deleteEmitters();
    Parent::onRemove();
}

// ---- Placement and collision ----------------------------------------------------------------

void Vehicle::setTransform(const Matrix44F& transform) {
    mRigid.setTransform(transform);
    Parent::setTransform(transform);
    mRigid.atRest = false;
    mContacts.clear();
}

void Vehicle::applyImpulse(const Point3F& position, const Point3F& impulse) {
    Point3F r;
    mRigid.offsetFromCenter(position, r);
    mRigid.applyImpulse(r, impulse);
}

void Vehicle::suspendCollision() {
    Parent::suspendCollision();
    for (S32 i = 0; ShapeBase* rider = getMountedObject(i); ++i) {
        rider->suspendCollision();
    }
}

U32 Vehicle::resumeCollision() {
    const U32 count = Parent::resumeCollision();
    for (S32 i = 0; ShapeBase* rider = getMountedObject(i); ++i) {
        rider->resumeCollision();
    }
    return count;
}

void Vehicle::setEnergyLevel(F32 energy) {
    Parent::setEnergyLevel(energy);
    markDirty(EnergyMask);
}

// A seated rider never collides with its own vehicle: its convexes leave the working set.
void Vehicle::mountObject(ShapeBase* object, U32 node) {
    Parent::mountObject(object, node);
    WorkingSetNode& head = mConvex.workingList();
    for (WorkingSetNode* item = head.workingNext; item != &head;) {
        WorkingSetNode* next = item->workingNext;
        if (object && item->convex && item->convex->owner() == object) {
            CollisionNodePool::release(item);
        }
        item = next;
    }
}

// ---- Chase camera -----------------------------------------------------------------------------

void Vehicle::cameraDistanceLimits(F32* minDistance, F32* maxDistance, Point3F* offset,
                                   Matrix44F* rotation) {
    *minDistance = mShapeData ? mShapeData->cameraMinDist : 0.0f;
    *maxDistance = mShapeData ? mShapeData->cameraMaxDist : 0.0f;
    offset->set(0.0f, 0.0f, mVehicleData ? mVehicleData->cameraOffset : 0.0f);
    *rotation = Matrix44F();
}

void Vehicle::getCameraTransform(F32* zoomPosition, Matrix44F* transform) {
    RigidBodySteps::chaseCameraTransform(*this, mVehicleData && mVehicleData->cameraRoll,
                                         mCameraOffset, *zoomPosition, transform);
}
