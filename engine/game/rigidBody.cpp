// RigidBody: integration, impulses, contact resolution and the inertia set-up.
#include "game/rigidBody.h"

#include "math/mathBackend.h"

#include <cmath>

namespace {
// Moves a rigid body through time and answers contacts with impulses. Momenta are the leading
// state: linVelocity and angVelocity are worked out from them through oneOverMass and
// invWorldInertia, so a change to a velocity alone is lost at the next refresh. linPosition is the
// body's origin, while rotation and impulses work about worldCenterOfMass, which has to be updated
// whenever position or orientation changes. Mass and inertia must be set before impulses or
// integrate are used.
Point3F rigidBodyCross(const Point3F& a, const Point3F& b) {
    Point3F out;
    mCrossProduct(a, b, out);
    return out;
}
} // namespace

RigidBody::RigidBody() : objectInertia(false) {}

// integrate does not clear force and moment, so they act again in each step until this is called
// or they are set anew.
void RigidBody::clearForces() {
    force.set(0.0f, 0.0f, 0.0f);
    moment.set(0.0f, 0.0f, 0.0f);
}

void RigidBody::refreshVelocities() {
    linVelocity = linMomentum * oneOverMass;
    invWorldInertia.rotateVectorTo(angMomentum, angVelocity);
}

// Computes R * inverse inertia * R transposed, which carries the body's inverse inertia into world
// axes; it goes stale when angPosition changes.
void RigidBody::updateInertialTensor() {
    Matrix44F rotation;
    angPosition.toMatrix(rotation);
    Matrix44F transposed;
    rotation.transposeTo(transposed);
    Matrix44F partial;
    MathBackend::matrixMultiply(rotation, invObjectInertia, partial);
    MathBackend::matrixMultiply(partial, transposed, invWorldInertia);
}

void RigidBody::updateCenterOfMass() {
    angPosition.rotatePoint(centerOfMass, worldCenterOfMass);
    worldCenterOfMass.addInPlace(linPosition);
}

void RigidBody::setCenterOfMass(const Point3F& bodyPoint) {
    centerOfMass = bodyPoint;
    updateCenterOfMass();
}

void RigidBody::setTransform(const Matrix44F& transform) {
    angPosition.setFromMatrix(transform);
    transform.getColumn(3, linPosition);
    updateCenterOfMass();
}

void RigidBody::buildTransform(Matrix44F& out) const {
    angPosition.toMatrix(out);
    out.setColumn(3, linPosition);
}

void RigidBody::offsetFromCenter(const Point3F& worldPoint, Point3F& out) const {
    out = worldPoint - worldCenterOfMass;
}

// r is the arm from the centre of mass, as offsetFromCenter gives it, not a world point.
Point3F& RigidBody::velocityAt(const Point3F& r, Point3F& out) const {
    out = linVelocity + rigidBodyCross(angVelocity, r);
    return out;
}

// Wakes the body and updates both velocities at once, so a later contact in the same step sees the
// result.
Point3F RigidBody::applyImpulse(const Point3F& r, const Point3F& impulse) {
    atRest = false;
    linMomentum.addInPlace(impulse);
    linVelocity = linMomentum * oneOverMass;
    angMomentum.addInPlace(rigidBodyCross(r, impulse));
    invWorldInertia.rotateVectorTo(angMomentum, angVelocity);
    return impulse;
}

// The impulse along the unit vector n that changes the speed of the point at r along n by 1. With
// r parallel to n the turning term is 0 and the result is the mass.
F32 RigidBody::getZeroImpulse(const Point3F& r, const Point3F& n) const {
    Point3F turned;
    invWorldInertia.rotateVectorTo(rigidBodyCross(r, n), turned);
    return 1.0f / (oneOverMass + mDot(n, rigidBodyCross(turned, r)));
}

// The angular velocity is turned into body axes, where the inertia is taken as diagonal; dividing
// by the inverse's diagonal multiplies by the moments.
F32 RigidBody::getKineticEnergy() const {
    Quat4F inverse = angPosition;
    inverse.inverse();
    Point3F w;
    inverse.rotatePoint(angVelocity, w);
    const F32* f = invObjectInertia.m;
    return 0.5f * (mass * mDot(linVelocity, linVelocity) + w.x * w.x / f[0] +
                   w.y * w.y / f[5] + w.z * w.z / f[10]);
}

// The momenta are cleared too, or the next refreshVelocities would bring the motion back.
void RigidBody::setAtRest() {
    atRest = true;
    linVelocity.set(0.0f, 0.0f, 0.0f);
    linMomentum.set(0.0f, 0.0f, 0.0f);
    angVelocity.set(0.0f, 0.0f, 0.0f);
    angMomentum.set(0.0f, 0.0f, 0.0f);
}

void RigidBody::setDiagonalInertia(F32 xx, F32 yy, F32 zz) {
    objectInertia.initIdentityOrZero(true);
    objectInertia.m[0] = xx;
    objectInertia.m[5] = yy;
    objectInertia.m[10] = zz;
    invertObjectInertia();
    updateInertialTensor();
}

// The moment of a solid sphere of radius 1, 2/5 of the mass; mass must be set first.
void RigidBody::setSphereInertia() {
    const F32 inertia = 0.4f * mass;
    setDiagonalInertia(inertia, inertia, inertia);
}

// extents are full side lengths: mass 12 with sides (1, 2, 3) gives moments of about (13, 10, 5).
void RigidBody::setBoxInertia(const Point3F& extents) {
    const F32 k = mass * 0.083333336f;
    const Point3F e2(extents.x * extents.x, extents.y * extents.y, extents.z * extents.z);
    setDiagonalInertia(k * (e2.y + e2.z), k * (e2.x + e2.z), k * (e2.x + e2.y));
}

void RigidBody::invertObjectInertia() {
    invObjectInertia = objectInertia;
    invObjectInertia.fullInverse();
}

bool RigidBody::resolveCollision(const Point3F& point, const Point3F& normal) {
    Point3F n = normal;
    n.normalizeIfLong();
    atRest = false;
    Point3F r;
    offsetFromCenter(point, r);
    Point3F v;
    velocityAt(r, v);
    const F32 vn = mDot(n, v);
    // The point is already separating, so no impulse is due, though the body has been woken.
    if (vn > 0.0f) {
        return true;
    }
    // Restitution 0 stops the approach and 1 reverses it. With mass 2, no arm, vn -3 and
    // restitution 0.5, j is 9 and the point leaves at 1.5.
    const F32 j = getZeroImpulse(r, n) * (restitution + 1.0f) * -vn;
    Point3F impulse = n * j;

    // Friction opposes the sliding, with at most the impulse that stops it.
    const Point3F vt = v - n * vn;
    const F32 slide = vt.length();
    if (slide != 0.0f) {
        const Point3F t = vt * (-1.0f / slide);
        F32 jt = getZeroImpulse(r, t) * slide;
        // The friction bound grows with the normal impulse: j 9 and friction 0.5 allow at most
        // 4.5.
        const F32 cap = friction * j;
        if (jt > cap) {
            jt = cap;
        }
        impulse.addInPlace(t * jt);
    }
    applyImpulse(r, impulse);
    return true;
}

// Orientation and position advance with the velocities from before this step; forces change only
// the momenta, so their effect on position shows in the next step. A resting body of mass 2 under
// force 4 for 0.5 gains speed 1 but does not move yet.
void RigidBody::integrate(F32 dt) {
    const F32 w = angVelocity.length();
    if (w != 0.0f) {
        const F32 half = -0.5f * w * dt;
        const Point3F axis = angVelocity * (std::sin(half) / w);
        const Quat4F dq(axis.x, axis.y, axis.z, std::cos(half));
        angPosition.multiply(angPosition, dq);
        // Keeps rounding errors from building up over many steps.
        angPosition.normalizeInPlace();
        // The origin turns about the centre of mass with the body.
        Point3F arm;
        dq.rotatePoint(linPosition - worldCenterOfMass, arm);
        linPosition = arm + worldCenterOfMass;
    }
    angMomentum.addInPlace(moment * dt);
    linPosition.addInPlace(linVelocity * dt);
    linMomentum.addInPlace(force * dt);
    linVelocity = linMomentum * oneOverMass;
    // Must come before refreshVelocities, which needs the inverse inertia of the new orientation.
    updateInertialTensor();
    refreshVelocities();
    updateCenterOfMass();
}
