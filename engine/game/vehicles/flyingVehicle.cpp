// FlyingVehicle: life, the move (steering damping, ceiling, thrust direction), the height
// probe, the force model, the script method and the update's two fields.
#include "game/vehicles/flyingVehicle.h"

#include "audio/audio.h"
#include "console/consoleCall.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "platform/platformString.h"
#include "console/sim.h"
#include "core/bitStream.h"
#include "game/missionArea.h"
#include "game/particleEmitter.h"
#include "sim/container.h"
#include "sim/netConnection.h"

#include <cmath>

// Turns a pilot's move into forces on a rigid body that hovers and flies. applyMove prepares the
// steering, the ceiling factor and the thrust, and updateForces combines them with the height from
// getHeight into the body's force and moment. The datablock supplies the tuning values, and
// without one the move and force steps stop early. The create-height flag and thrust direction go
// to clients other than the driver's.
IMPLEMENT_CO_NETOBJECT(FlyingVehicle);

namespace {

using RigidBodySteps::Gravity;

Point3F column(const Matrix44F& m, U32 i) {
    Point3F c;
    m.getColumn(i, c);
    return c;
}

} // namespace

// The shadow comes with the translucent render image an unmounted vehicle then queues.
FlyingVehicle::FlyingVehicle() {
    setNetFlags(Ghostable);
    mForceTranslucent = 1;
}

bool FlyingVehicle::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    if (!isGhost()) {
        scriptOnAdd();
    }
    return true;
}

void FlyingVehicle::onRemove() {
    // The script callback runs first, while the vehicle is still in the world.
    if (!isGhost()) {
        scriptOnRemove();
    }
    removeFromWorld();
    for (ParticleEmitter*& emitter : mJetEmitter) {
        if (emitter) {
            // The emitter deletes itself once its last particles are gone, so the pointer is
            // dropped here rather than the object deleted.
            emitter->deleteWhenEmpty();
            emitter = nullptr;
        }
    }
    for (U32& handle : mSound) {
        VehicleJets::stopSound(handle);
    }
    Parent::onRemove();
}

bool FlyingVehicle::onNewDataBlock(GameBaseData* dataBlock) {
    FlyingVehicleData* data = dynamic_cast<FlyingVehicleData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mFlyingData = data;
    // Sounds of the previous datablock must stop first, because the handle is overwritten below
    // and the old engine sound could then no longer be stopped.
    for (U32& handle : mSound) {
        VehicleJets::stopSound(handle);
    }
    if (isGhost() && data->sound[FlyingVehicleData::EngineSound]) {
        mSound[FlyingVehicleData::EngineSound] =
            alxPlay(data->sound[FlyingVehicleData::EngineSound], &getTransform());
    }
    mBackNozzles.bind(mShapeInstance, "activateBack", "maintainBack");
    mBottomNozzles.bind(mShapeInstance, "activateBot", "maintainBot");
    if (!isGhost()) {
        scriptOnNewDataBlock();
    }
    return true;
}

// ---- The move ---------------------------------------------------------------------------

void FlyingVehicle::applyMove(const MoveCommand* move) {
    Parent::applyMove(move);
    if (!mFlyingData) {
        return;
    }
    // The test compares addresses: a different move object with the same neutral values doesn't
    // reset the steering.
    if (move == &MoveCommand::neutralMove) {
        mSteering.set(0.0f, 0.0f);
    }
    // At low speed the steering shrinks with every move: with a damping of 0.5, 0.8 becomes 0.4
    // and then 0.2 unless the pilot steers on. A damping of 1 changes nothing.
    if (mRigid.linVelocity.length() < mFlyingData->maxAutoSpeed) {
        mSteering.x *= mFlyingData->autoInputDamping;
        mSteering.y *= mFlyingData->autoInputDamping;
    }
    mCeilingFactor = 1.0f;
    if (MissionArea* area = dynamic_cast<MissionArea*>(Sim::lookupObject("MissionArea"))) {
        const F32 ceiling = area->flightCeiling();
        const F32 range = area->flightCeilingRange();
        const F32 z = mRigid.linPosition.z;
        if (z > ceiling) {
            // With a ceiling of 100 and a range of 50, a height of 130 gives 1 - 30 / 150 = 0.8,
            // and the factor reaches 0 at 250. A range of 0 cuts it to 0 directly above the
            // ceiling.
            const F32 factor = range == 0.0f ? 0.0f : 1.0f - (z - ceiling) / (range + ceiling);
            mCeilingFactor = factor < 0.0f ? 0.0f : factor;
        }
    }
    mThrust.set(move->x, move->y);
    // Only the sign of y counts, so a purely sideways move selects Upward.
    mThrustDirection = move->y == 0.0f ? Upward : (move->y > 0.0f ? Forward : Backward);
    // The turbo jet goes off however small the reduction is, while the manoeuvring force in
    // updateForces fades gradually.
    if (mCeilingFactor != 1.0f) {
        mJetting = false;
    }
}

// ---- Forces -------------------------------------------------------------------------------

F32 FlyingVehicle::getHeight() {
    if (!mFlyingData) {
        return 1.0f;
    }
    const F32 height = mCreateHeight ? mFlyingData->createHoverHeight : mFlyingData->hoverHeight;
    // The extra 10 units and the final factor 0.1 belong together: a miss yields 1. At a hover
    // height of 2, ground 7 below gives (7 - 2) * 0.1 = 0.5, and ground 1 below gives -0.1.
    const F32 reach = height + 10.0f;
    const Point3F start = getPosition();
    const Point3F end = start - Point3F(0.0f, 0.0f, reach);
    F32 fraction = 1.0f;
    RayHitInfo hit;
    Container* container = getContainer();
    // The ray starts at the vehicle's own position and would otherwise be able to hit it. The
    // resume below must be reached on every path, so don't return in between.
    suspendCollision();
    if (container && container->rayCast(start, end, CollisionMask, &hit)) {
        fraction = hit.t;
    }
    resumeCollision();
    return (reach * fraction - height) * 0.1f;
}

void FlyingVehicle::updateForces(F32) {
    if (!mFlyingData) {
        return;
    }
    const FlyingVehicleData& data = *mFlyingData;
    Matrix44F m;
    mRigid.buildTransform(m);
    const Point3F xv = column(m, 0);
    const Point3F yv = column(m, 1);
    const Point3F zv = column(m, 2);
    const Point3F v = mRigid.linVelocity;
    const F32 speed = v.length();
    mRigid.atRest = false;

    const F32 g = mRigid.mass * mGravityMod * Gravity;
    Point3F force = Point3F(0.0f, 0.0f, g) - v * data.minDrag;
    Point3F moment = mRigid.angMomentum * -data.rotationalDrag;

    // The strict comparison also keeps a maxAutoSpeed of 0 out of the division. The assistance
    // fades with speed: at 5 of 20, k is 0.75.
    if (speed < data.maxAutoSpeed) {
        const F32 k = 1.0f - speed / data.maxAutoSpeed;
        moment = moment - xv * (data.autoAngularForce * k * yv.z);
        // Brakes drift along the vehicle's forward and sideways axes, leaving motion along its up
        // axis alone.
        force = force - (yv * mDot(yv, v) + xv * mDot(xv, v)) * (data.autoLinearForce * k);
    }

    F32 lift = -g;
    const F32 h = getHeight();
    // Between 0 and 1 the lift falls slightly with height, from the full weight to 95% at 0.5 and
    // 90% at 1. Under the hover height, jetForce is added in proportion to the depth. The lift
    // acts along the vehicle's up axis, so a tilted craft is also pushed sideways.
    if (h <= 1.0f) {
        if (h > 0.0f) {
            lift -= lift * h * 0.1f;
        } else {
            lift += data.jetForce * -h;
        }
        force = force + zv * lift;
    }

    // Speed times the velocity component makes this grow with the square of the speed. Forward
    // motion is spared, so the flight path bends towards the nose.
    force = force - xv * (speed * mDot(xv, v) * data.horizontalSurfaceForce);
    force = force - zv * (speed * mDot(zv, v) * data.verticalSurfaceForce);

    if (mJetting) {
        const F32 thrust = data.jetForce * mCeilingFactor;
        if (mThrustDirection == Forward) {
            force = force + yv * thrust;
        } else if (mThrustDirection == Backward) {
            force = force - yv * thrust;
        } else {
            force = force + zv * (thrust * data.vertThrustMultiple);
        }
    }

    const F32 maneuver = mCeilingFactor * data.maneuveringForce;
    force = force + yv * (mThrust.y * maneuver) + xv * (mThrust.x * maneuver);

    const F32 limit = data.maxSteeringAngle;
    // The steering becomes a fraction of its limit, then is squared with its sign kept: 0.5 gives
    // 0.25 and -0.5 gives -0.25, which softens small inputs. A limit of 0 means no steering
    // moment.
    F32 sx = limit != 0.0f ? mSteering.x / limit : 0.0f;
    F32 sy = limit != 0.0f ? mSteering.y / limit : 0.0f;
    sx *= std::fabs(sx);
    sy *= std::fabs(sy);
    moment = moment - xv * (sy * data.steeringForce);
    moment = moment - zv * (sx * data.steeringForce);
    moment = moment + yv * (sx * data.steeringRollForce);
    // The first part rolls the wings level, the second rolls the craft in response to sideways
    // slip.
    moment = moment + yv * (xv.z * data.autoAngularForce - mDot(xv, v) * data.rollForce);

    force = force + mAppliedForce;
    // A buoyancy of 1 cancels the gravity term g exactly.
    force.z -= mBuoyancy * mRigid.mass * mGravityMod * Gravity;
    force = force - v * mDrag;
    // Force and moment are assigned, not added, so anything stored there earlier is lost. Outside
    // pushes come in through mAppliedForce.
    mRigid.force = force;
    mRigid.moment = moment;
}

void FlyingVehicle::useCreateHeight(bool on) {
    mCreateHeight = on;
    markDirty(InitialUpdateMask);
}

// ---- Replication ----------------------------------------------------------------------------

U32 FlyingVehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    if (!receiverControls(connection, mask)) {
        stream->writeBool(mCreateHeight);
        stream->writeUnsigned(mThrustDirection, DirectionBits);
    }
    return retry;
}

void FlyingVehicle::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // Read exactly when written: not in an update for the driver.
    if (mLastUpdateForDriver) {
        return;
    }
    const bool createHeight = stream->readBool();
    const U32 direction = stream->readUnsigned(DirectionBits);
    if (stream->hasError()) {
        return;
    }
    // Three bits can carry 0 to 7 but only 0 to 2 are directions. Both values stay in locals until
    // this check has passed, so a bad update changes neither member.
    if (direction > Upward) {
        NetConnection::setPacketError("FlyingVehicle::unpackUpdate: bad thrust direction");
        return;
    }
    mCreateHeight = createHeight;
    mThrustDirection = direction;
}

void FlyingVehicle::readControlState(GameConnection* connection, BitStream* stream) {
    Parent::readControlState(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // Brings the object's transform and mDelta into line with the body state after the parent's
    // read.
    setPositionRotation(mRigid.linPosition, mRigid.angPosition);
    mDelta.pos = mRigid.linPosition;
    mDelta.rot[1] = mRigid.angPosition;
}

ConsoleMethod(FlyingVehicle, useCreateHeight, void, 3, 3, "") {
    object->useCreateHeight(stringToBool(argv[2]));
}
