// WheeledVehicle: the move (brakes and brake lights), the wheel rays and the force model of
// springs, dampers, anti-sway bars, tires, engine and brakes.
#include "game/vehicles/wheeledVehicle.h"

#include "sim/container.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace {

using RigidBodySteps::Gravity;

// These files' physics step runs in updateForces: extendWheels casts a ray per wheel, then springs
// and tires turn contact and spin into a force and a moment, which are integrated into the rigid
// body's momentum. All rays must be done before the force loop, as the anti-sway term reads the
// opposite wheel's extension. Tire deformation (Dx, Dy), spin and the slipping flag persist in
// mWheels from step to step. applyMove supplies the braking flag that chooses between brake and
// engine.
Point3F wheeledVehiclePhysicsColumn(const Matrix44F& m, U32 i) {
    Point3F c;
    m.getColumn(i, c);
    return c;
}

Point3F wheeledVehiclePhysicsCross(const Point3F& a, const Point3F& b) {
    Point3F c;
    mCrossProduct(a, b, c);
    return c;
}

Point3F wheeledVehiclePhysicsNormalized(Point3F p) {
    p.normalize();
    return p;
}

} // namespace

// The brake light is not switched but played: the rate set here runs its sequence forwards while
// braking and backwards afterwards, as advanceFrame passes time to it.
void WheeledVehicle::applyMove(const MoveCommand* move) {
    Parent::applyMove(move);
    mBraking = move->trigger[2] != 0;
    if (mTailLightThread && mShapeInstance) {
        mShapeInstance->setThreadRate(mTailLightThread, mBraking ? 1.0f : -1.0f);
    }
}

// Collision is suspended so that the rays, which start inside the vehicle, do not hit the vehicle
// itself. Any early return added here must still reach resumeCollision. The positions come from
// the rigid body, not the rendered transform.
void WheeledVehicle::extendWheels() {
    suspendCollision();
    Matrix44F m;
    mRigid.buildTransform(m);
    const Point3F down = -wheeledVehiclePhysicsColumn(m, 2);
    Container* container = getContainer();
    for (S32 i = 0; i < getWheelCount(); ++i) {
        Wheel& w = mWheels[i];
        if (!w.isComplete()) {
            continue;
        }
        w.extension = 1.0f;
        Point3F start;
        m.transformPointTo(w.data->pos, start);
        // The ray covers the spring plus the tire's radius, and ts becomes the radius's share of
        // it. With radius 0.5 and length 1 the ray is 1.5 long and ts is 1/3. A hit at 1/3 or
        // nearer means fully compressed, 0; a hit at 2/3 gives (1/3) / (2/3) = 0.5; the far end
        // gives 1. The spring's length must not be zero.
        F32 ts = w.tire->radius / w.spring->length;
        const Point3F end = start + down * (w.spring->length * (1.0f + ts));
        ts = ts / (1.0f + ts);
        RayHitInfo hit;
        if (container &&
            container->rayCast(start, end, CollisionMask & ~U32(PlayerObjectType), &hit)) {
            w.surfaceContact = true;
            w.extension = hit.t < ts ? 0.0f : (hit.t - ts) / (1.0f - ts);
            w.surfaceNormal = hit.normal;
            w.surfacePoint = hit.point;
            w.surfaceMaterial = hit.material;
            w.surfaceObject = hit.object;
        } else {
            // The normal, point and object of the last hit stay in place, so readers must check
            // surfaceContact first. Marking the wheel as slipping makes it land on kinetic
            // friction.
            w.surfaceContact = false;
            w.slipping = true;
        }
    }
    resumeCollision();
}

void WheeledVehicle::updateForces(F32 dt) {
    if (!mWheeledData) {
        return;
    }
    extendWheels();
    const WheeledVehicleData& data = *mWheeledData;
    const S32 wheels = getWheelCount();
    // The mass each wheel carries; without wheels the spin terms have nothing to act on.
    const F32 share = wheels > 0 ? getMass() / F32(wheels) : 1.0f;
    Matrix44F m;
    mRigid.buildTransform(m);
    const Point3F bx = wheeledVehiclePhysicsColumn(m, 0);
    const Point3F by = wheeledVehiclePhysicsColumn(m, 1);
    const Point3F bz = wheeledVehiclePhysicsColumn(m, 2);

    // Squaring with the sign kept softens small inputs: steering 0.5 turns the wheels by 0.25
    // radians.
    const F32 q = -(mSteering.x * std::fabs(mSteering.x));
    const F32 cq = std::cos(q);
    const F32 sq = std::sin(q);

    F32 brake = 0.0f;
    F32 engine = 0.0f;
    // The brake overrides the throttle, and engine braking applies only at zero throttle. The
    // brake value is already a change of spin for this step, while engine is a torque still to be
    // scaled per wheel.
    if (mBraking) {
        brake = dt * data.brakeTorque / share;
    } else if (mThrottle == 0.0f) {
        brake = dt * data.engineBrake / share;
    } else {
        engine = mThrottle * data.engineTorque;
        if (mThrottle > 0.0f && mJetting) {
            engine *= 2.0f;
        }
    }

    Point3F force;
    Point3F moment;
    for (S32 i = 0; i < wheels; ++i) {
        Wheel& w = mWheels[i];
        if (!w.isComplete()) {
            continue;
        }
        const WheeledVehicleTire& tire = *w.tire;
        const WheeledVehicleSpring& spring = *w.spring;
        F32 fy = 0.0f;
        if (w.surfaceContact) {
            Point3F pos;
            m.transformPointTo(w.data->pos, pos);
            Point3F r = pos - mRigid.worldCenterOfMass;
            Point3F lv;
            mRigid.velocityAt(r, lv);

            // The damper resists compression only. A hub moving along the body's down axis gives a
            // positive value; on rebound the value is negative and is cut to zero.
            F32 damper = -mDot(lv, bz) / spring.length * spring.damping;
            damper = damper < 0.0f ? 0.0f : damper;
            F32 sway = 0.0f;
            const S32 opposite = w.data->opposite;
            if (opposite >= 0 && opposite < wheels && mWheels[opposite].surfaceContact) {
                // The more compressed wheel of a pair gets the extra lift. At extensions 0.3 and
                // 0.8 with antiSwayForce 10 it receives 5, while the other's -5 is cut to zero.
                sway = (mWheels[opposite].extension - w.extension) * spring.antiSwayForce;
                sway = sway < 0.0f ? 0.0f : sway;
            }
            const F32 load = (1.0f - w.extension) * spring.force + damper + sway;
            force = force + bz * load;
            moment = moment + wheeledVehiclePhysicsCross(r, bz * load);

            // Only the sideways part is scaled by the wheel's own steering factor, so a factor of
            // 0 leaves the wheel straight and a negative one turns it the other way.
            const Point3F wx = bx * cq + by * (sq * w.steering);
            const Point3F tireY =
                wheeledVehiclePhysicsNormalized(wheeledVehiclePhysicsCross(w.surfaceNormal, wx));
            const Point3F tireX =
                wheeledVehiclePhysicsNormalized(wheeledVehiclePhysicsCross(tireY, w.surfaceNormal));

            Point3F cv;
            mRigid.velocityAt(w.surfacePoint - mRigid.worldCenterOfMass, cv);
            const F32 spin = std::fabs(w.avel);
            // This is the tread's speed less the ground's, reduced by the relaxation of the
            // existing deformation. Spin 10 with radius 0.5 over ground passing at 4 gives 1 for
            // an undeformed tire. Dy integrates it like a stretched spring, and the next line adds
            // damping and stiffness.
            const F32 e = w.avel * tire.radius - mDot(cv, tireY) -
                          w.Dy * spin * tire.longitudinalRelaxation;
            w.Dy += dt * e;
            fy = e * tire.longitudinalDamping + w.Dy * tire.longitudinalForce;
            const F32 g = mDot(cv, tireX) - w.Dx * spin * tire.lateralRelaxation;
            w.Dx += dt * g;
            F32 fx = -(w.Dx * tire.lateralForce + g * tire.lateralDamping);

            // The flag still holds the previous step's result here, so a sliding tire has to come
            // back under the kinetic limit before it grips again.
            const F32 mu = w.slipping ? tire.kineticFriction : tire.staticFriction;
            const F32 grip = (load > 0.0f ? load : 0.0f) * mu;
            const F32 limit = grip * grip;
            const F32 total = fx * fx + fy * fy;
            // The combined force may not exceed load times friction. With grip 50, forces of 60
            // and 80 total 100, so k is 0.5, the forces become 30 and 40, and slip is 0.5. The
            // deformation shrinks too, otherwise it would go on building while the tire slides.
            // Since total exceeds a square, it cannot be zero in the division.
            if (limit < total) {
                w.slipping = true;
                const F32 k = std::sqrt(limit / total);
                fy *= k;
                fx *= k;
                w.Dy *= k;
                w.Dx *= k;
                w.slip = 1.0f - k;
            } else {
                w.slipping = false;
                w.slip = 0.0f;
            }
            const Point3F f = tireY * fy + tireX * fx;
            // The tire's force acts at the wheel's centre, the hub lowered by the spring's present
            // extension, not at the contact point.
            const Point3F at = pos - bz * (spring.length * w.extension);
            force = force + f;
            moment = moment + wheeledVehiclePhysicsCross(at - mRigid.worldCenterOfMass, f);
        } else {
            w.torqueScale = 0.0f;
            w.slip = 0.0f;
            const F32 spin = std::fabs(w.avel);
            // In the air the deformation fades in proportion to spin; a wheel that is not turning
            // keeps it.
            w.Dy -= dt * w.Dy * spin * tire.longitudinalRelaxation;
            w.Dx -= dt * w.Dx * spin * tire.lateralRelaxation;
        }

        if (w.powered) {
            // Torque falls off linearly with spin in either direction. A maxWheelSpeed of 40 and
            // radius 0.5 give a top of 80, so spin 20 leaves 0.75 of the torque and anything above
            // 80 none.
            const F32 top = data.maxWheelSpeed / tire.radius;
            w.torqueScale = std::fabs(w.avel) > top ? 0.0f : 1.0f - std::fabs(w.avel) / top;
        } else {
            w.torqueScale = 0.0f;
        }
        // The ground's reaction slows the wheel that drives the vehicle. Off the ground fy is 0,
        // so the engine spins the wheel freely.
        w.avel += dt * (engine * w.torqueScale - fy * tire.radius) / share;
        // A brake stronger than the remaining spin stops the wheel, where plain subtraction would
        // set it turning backwards.
        if (brake > std::fabs(w.avel)) {
            w.avel = 0.0f;
        } else {
            w.avel += w.avel > 0.0f ? -brake : brake;
        }
    }

    if (mJetting) {
        force = force + by * data.jetForce;
    }
    force.z -= mBuoyancy * Gravity * mRigid.mass;
    force = force - mRigid.linVelocity * mDrag;
    moment = moment - mRigid.angMomentum * mDrag;
    // Gravity is added after this test on purpose of order: weight alone must not wake a resting
    // body, while any other force or moment does.
    if (mRigid.atRest && (force.lengthSquared() != 0.0f || moment.lengthSquared() != 0.0f)) {
        mRigid.atRest = false;
    }
    force.z += Gravity * mRigid.mass;

    mRigid.linMomentum = mRigid.linMomentum + force * dt;
    mRigid.angMomentum = mRigid.angMomentum + moment * dt;
    // Velocities are derived from the momenta, so this has to follow both updates. A body still at
    // rest has also gained gravity's momentum just above, which is why setAtRest comes last.
    mRigid.refreshVelocities();
    mRigid.clearForces();
    if (mRigid.atRest) {
        mRigid.setAtRest();
    }
}
