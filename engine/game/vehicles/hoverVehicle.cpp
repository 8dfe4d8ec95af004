// HoverVehicle: life, the move (thrusters and direction), the stabiliser length, the force
// model and the update's thrust direction.
#include "game/vehicles/hoverVehicle.h"

#include "core/bitStream.h"
#include "core/log.h"
#include "game/particleEmitter.h"
#include "game/particleEmitterData.h"
#include "sceneGraph/sceneGraph.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "terrain/waterBlock.h"

#include <cmath>

// Runs the hover vehicle's simulation: applyMove splits the player's input into thrusts, and
// updateForces turns those, two downward ray casts and the current velocity into the rigid body's
// force and moment. The stabilisers only push along the body's up axis; tilt is handled separately
// by aligning moments. The server sends the thrust direction to its ghosts, which also own the
// dust emitter and nozzle animation set up in onAdd and released in onRemove.
IMPLEMENT_CO_NETOBJECT(HoverVehicle);

namespace {

using RigidBodySteps::Gravity;

// A squared distance between two unit vectors; closer than this they count as aligned and no
// moment is added.
const F32 AlignEpsilon = 0.00001f;
const Point3F Up(0.0f, 0.0f, 1.0f);

Point3F hoverVehicleColumn(const Matrix44F& m, U32 i) {
    Point3F c;
    m.getColumn(i, c);
    return c;
}

Point3F cross(const Point3F& a, const Point3F& b) {
    Point3F c;
    mCrossProduct(a, b, c);
    return c;
}

Point3F normalized(Point3F p) {
    p.normalize();
    return p;
}

// v turned about the unit axis by angle (right-handed).
Point3F rotated(const Point3F& v, const Point3F& axis, F32 angle) {
    // Rodrigues' formula, which needs a unit axis. Turning (1, 0, 0) by 90 degrees about z leaves
    // only the cross product term, (0, 1, 0).
    const F32 c = std::cos(angle);
    const F32 s = std::sin(angle);
    return v * c + cross(axis, v) * s + axis * (mDot(axis, v) * (1.0f - c));
}

// Collects and scans the scene's water on each call, and updateForces calls it once per
// stabiliser. Without a scene graph the point counts as dry.
bool submerged(SceneGraph* graph, const Point3F& point) {
    if (!graph) {
        return false;
    }
    Vector<SceneObject*> waters;
    graph->copyWaterObjects(waters);
    for (SceneObject* object : waters) {
        WaterBlock* water = dynamic_cast<WaterBlock*>(object);
        if (water && water->isPointUnderwater(point)) {
            return true;
        }
    }
    return false;
}

} // namespace

HoverVehicle::HoverVehicle() {
    setNetFlags(Ghostable);
}

// Ghosts get the visual parts, the server object gets the script callback, and both enter the
// world first. A dust emitter that cannot be registered is deleted here, so mDustTrailEmitter is
// set only to a registered one.
bool HoverVehicle::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    if (isGhost()) {
        if (mHoverData && mHoverData->dustTrailEmitter) {
            ParticleEmitter* emitter = new ParticleEmitter;
            emitter->setDataBlock(mHoverData->dustTrailEmitter);
            if (emitter->addToSim()) {
                mDustTrailEmitter = emitter;
            } else {
                Con::logWarning("Could not register dust emitter for class: %s",
                                mHoverData->getObjectName() ? mHoverData->getObjectName() : "");
                delete emitter;
            }
        }
        mBackNozzles.bind(mShapeInstance, "activateBack", "maintainBack");
    } else {
        scriptOnAdd();
    }
    return true;
}

// The script callback comes first, while the vehicle is still in the world. Emitters are told to
// delete themselves when empty rather than deleted at once, so live particles can finish; the
// pointers are cleared because the vehicle must not use them afterwards.
void HoverVehicle::onRemove() {
    if (!isGhost()) {
        scriptOnRemove();
    }
    removeFromWorld();
    for (U32& handle : mSound) {
        VehicleJets::stopSound(handle);
    }
    if (mDustTrailEmitter) {
        mDustTrailEmitter->deleteWhenEmpty();
        mDustTrailEmitter = nullptr;
    }
    for (ParticleEmitter*& emitter : mJetEmitter) {
        if (emitter) {
            emitter->deleteWhenEmpty();
            emitter = nullptr;
        }
    }
    Parent::onRemove();
}

bool HoverVehicle::onNewDataBlock(GameBaseData* dataBlock) {
    HoverVehicleData* data = dynamic_cast<HoverVehicleData*>(dataBlock);
    // The type is checked before the parent sees the block, so a wrong one is refused without
    // changing the parent's state.
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mHoverData = data;
    if (!isGhost()) {
        scriptOnNewDataBlock();
    }
    return true;
}

// ---- The move and the forces ----------------------------------------------------------------

void HoverVehicle::applyMove(const MoveCommand* move) {
    Parent::applyMove(move);
    // The signed throttle becomes two non-negative amounts: -0.5 gives no forward thrust and 0.5
    // reverse. At most one of each opposing pair is nonzero.
    mForwardThrust = mThrottle > 0.0f ? mThrottle : 0.0f;
    mReverseThrust = mThrottle < 0.0f ? -mThrottle : 0.0f;
    mLeftThrust = move->x < 0.0f ? -move->x : 0.0f;
    mRightThrust = move->x > 0.0f ? move->x : 0.0f;
    // Taken from move->y alone, so pure strafing leaves the direction at None.
    mThrustDirection = move->y == 0.0f ? None : (move->y > 0.0f ? Forward : Backward);
}

F32 HoverVehicle::stabilizerLength() const {
    if (!mHoverData) {
        return 0.0f;
    }
    const F32 low = mHoverData->stabLenMin;
    const F32 m = mHoverData->maxThrustSpeed;
    // Without thrust there is no top speed to measure against.
    if (!(m > 0.0f)) {
        return low;
    }
    const F32 s = mRigid.linVelocity.length();
    // Grows linearly with speed, capped at m. With lengths 0.5 to 2 and m = 40, a speed of 10
    // gives 0.5 + 1.5 * 0.25 = 0.875.
    return low + (mHoverData->stabLenMax - low) * (1.0f - (m - (s < m ? s : m)) / m);
}

// Adds up force and moment in world space and stores them at the end, replacing the body's
// previous totals. The springs must come before drag and thrust, because they decide mFloating,
// which scales both.
void HoverVehicle::updateForces(F32) {
    if (!mHoverData) {
        return;
    }
    const HoverVehicleData& data = *mHoverData;
    Matrix44F m;
    mRigid.buildTransform(m);
    mRigid.atRest = false;
    const Point3F v = mRigid.linVelocity;
    const F32 g = mRigid.mass * mGravityMod * Gravity;

    // The level adds up magnitudes for thrustLevel() and leaves the turbo out; the vector below is
    // what pushes the vehicle.
    mThrustLevel = mForwardThrust * data.mainThrustForce +
                   mReverseThrust * data.reverseThrustForce +
                   (mLeftThrust + mRightThrust) * data.strafeThrustForce;
    Point3F thrust;
    m.rotateVectorTo(Point3F(mRightThrust * data.strafeThrustForce - mLeftThrust * data.strafeThrustForce,
                        mForwardThrust * data.mainThrustForce -
                            mReverseThrust * data.reverseThrustForce,
                        0.0f),
                thrust);
    if (mJetting) {
        thrust = thrust * data.turboFactor;
    }

    const F32 length = stabilizerLength();
    Point3F extension;
    // Down is the body's own down, so the stabilisers tilt with the vehicle.
    m.rotateVectorTo(Point3F(0.0f, 0.0f, -length), extension);

    const Box3F& box = getObjBox();
    const Point3F centre = box.center();
    Point3F points[2];
    m.transformPointTo(Point3F(centre.x, box.max.y, centre.z), points[0]);
    m.transformPointTo(Point3F(centre.x, box.min.y, centre.z), points[1]);

    mFloating = true;
    bool nothingBelow = true;
    F32 compression[2] = {0.0f, 0.0f};
    Point3F normal[2];
    F32 weight[2] = {0.0f, 0.0f};
    Container* container = getContainer();
    for (U32 i = 0; i < 2; ++i) {
        RayHitInfo hit;
        // The ray is twice the stabiliser's length, so t = 0.5 is its tip. With length 2, t = 0.25
        // is a hit 1 unit down and a compression of 1. Beyond the tip there is no compression, but
        // the normal's weight fades to zero: t = 0.75 gives 0.5.
        if (container &&
            container->rayCast(points[i], points[i] + extension * 2.0f, StabilizerMask, &hit)) {
            nothingBelow = false;
            if (hit.t <= 0.5f) {
                compression[i] = (1.0f - 2.0f * hit.t) * length;
            }
            normal[i] = hit.normal;
            weight[i] = hit.t < 0.5f ? 1.0f : 1.0f - (hit.t - 0.5f) * 2.0f;
        }
        // An end under water acts as a fully compressed spring, whatever the ray found.
        if (submerged(getSceneGraph(), points[i])) {
            compression[i] = length;
        }
    }

    Point3F force;
    const Point3F push = normalized(-extension);
    for (F32 squeeze : compression) {
        if (squeeze == 0.0f) {
            continue;
        }
        mFloating = false;
        force = force + push * (squeeze * data.stabSpringConstant);
        // Damping opposes motion along the push. Its resistance to rising is capped at 0.7, but
        // falling is not capped: with a constant of 10, rising at 2 costs 7, while sinking at 3
        // adds 30.
        const F32 approach = mDot(push, v);
        force = force + push * -(data.stabDampingConstant * (approach < 0.7f ? approach : 0.7f));
    }

    // A ray that hits beyond the tip leaves mFloating true yet keeps normal gravity;
    // floatingGravMag applies when both rays miss.
    force.z += nothingBelow ? g * data.floatingGravMag : g;

    const F32 speed = v.length();
    // The test for speed above zero also keeps normalized() from being given a zero vector.
    if (mThrottle == 0.0f && mLeftThrust == 0.0f && mRightThrust == 0.0f && speed > 0.0f &&
        speed < data.brakingActivationSpeed) {
        force = force - normalized(v) * data.brakingForce;
    }

    Point3F moment = mRigid.angMomentum * -data.gyroDrag;

    const Point3F xcol = hoverVehicleColumn(m, 0);
    const Point3F ycol = hoverVehicleColumn(m, 1);
    const Point3F up = hoverVehicleColumn(m, 2);
    auto alignTo = [&](const Point3F& target, F32 strength) {
        // The cross product turns up towards the target and shrinks as they meet, so the moment
        // fades near alignment.
        if ((up - target).lengthSquared() > AlignEpsilon) {
            moment = moment + cross(up, target) * strength;
        }
    };
    if (weight[0] > 0.0f && weight[1] > 0.0f) {
        const F32 cosine = mDot(normal[0], normal[1]);
        // Nearly parallel normals have a cross product close to zero, which would give no usable
        // axis below.
        if (cosine > 0.999f) {
            alignTo(normal[0], data.normalForce * weight[0]);
        } else {
            // Between the two normals, nearer the one known better.
            const Point3F axis = normalized(cross(normal[1], normal[0]));
            // The angle is measured from normal[1]: normals 30 degrees apart with weights 1 and
            // 0.5 give 30 * 1 / 1.5 = 20 degrees towards normal[0].
            const F32 angle =
                std::acos(cosine < -1.0f ? -1.0f : cosine) * weight[0] / (weight[0] + weight[1]);
            alignTo(rotated(normal[1], axis, angle),
                    data.normalForce * (weight[0] + weight[1]) / 2.0f);
        }
    } else if (weight[0] > 0.0f || weight[1] > 0.0f) {
        const U32 known = weight[0] > 0.0f ? 0 : 1;
        alignTo(normal[known], data.normalForce * weight[known]);
    } else {
        alignTo(Up, data.restorativeForce);
    }

    // Steering x drives both the turn about the up axis and the roll about the forward axis, so
    // the vehicle banks as it turns.
    moment = moment - normalized(cross(xcol, ycol)) * (mSteering.x * data.steeringForce);
    moment = moment - normalized(cross(xcol, up)) * (mSteering.x * data.rollForce);
    moment = moment - normalized(cross(ycol, up)) * (mSteering.y * data.pitchForce);

    // Off the ground, horizontal drag falls to a quarter; vertical drag depends on vertFactor in
    // both cases.
    const F32 k = mFloating ? 0.25f : 1.0f;
    force = force - Point3F(v.x * k, v.y * k, v.z * data.vertFactor) * data.dragForce;
    force = force + (mFloating ? thrust * data.floatingThrustFactor : thrust);

    force = force + mAppliedForce;
    // Opposite in sign to g, so a buoyancy of 1 cancels normal gravity exactly.
    force.z += mBuoyancy * mRigid.mass * mGravityMod * -Gravity;
    force = force - v * mDrag;
    moment = moment - mRigid.angMomentum * mDrag;
    mRigid.force = force;
    mRigid.moment = moment;
}

// ---- Replication ----------------------------------------------------------------------------

U32 HoverVehicle::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // Written on each update whatever the mask says, so the reader can read it unconditionally
    // after the parent's data.
    stream->writeUnsigned(mThrustDirection, DirectionBits);
    return retry;
}

void HoverVehicle::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    const U32 direction = stream->readUnsigned(DirectionBits);
    if (stream->hasError()) {
        return;
    }
    // Three bits can carry 0 to 7 but None is 2, so 3 to 7 mark a bad packet and the old direction
    // stays.
    if (direction > None) {
        NetConnection::setPacketError("HoverVehicle::unpackUpdate: bad thrust direction");
        return;
    }
    mThrustDirection = direction;
}
