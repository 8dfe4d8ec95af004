// RigidBody: the physical state of one rigid object (mass, inertia, momenta, velocities,
// position and orientation) and the steps that integrate it, apply impulses and resolve a
// contact. A flat value embedded in rigid shapes and vehicles; it knows nothing of the
// scene. Owners gather contacts, set the forces and copy the result into their transform.
//
// Derived fields: linVelocity = linMomentum * oneOverMass; angVelocity = invWorldInertia *
// angMomentum; invWorldInertia = R invObjectInertia R^T (R the rotation of angPosition);
// worldCenterOfMass = angPosition applied to centerOfMass, plus linPosition. Owners that
// write momenta or orientation directly call updateInertialTensor and refreshVelocities.
#pragma once

#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "math/mQuat.h"
#include "platform/types.h"

class RigidBody {
public:
    RigidBody();

    void clearForces();
    void refreshVelocities();
    void updateInertialTensor();
    void updateCenterOfMass();
    void setCenterOfMass(const Point3F& bodyPoint);
    // Orientation and position from the transform; momenta and velocities are unchanged,
    // and a sleeping body stays asleep.
    void setTransform(const Matrix44F& transform);
    void buildTransform(Matrix44F& out) const;
    void offsetFromCenter(const Point3F& worldPoint, Point3F& out) const;
    // The velocity of the point at offset r from the centre of mass.
    Point3F& velocityAt(const Point3F& r, Point3F& out) const;
    Point3F applyImpulse(const Point3F& r, const Point3F& impulse);
    // The impulse along unit direction n at offset r that changes the point's velocity along
    // n by one unit.
    F32 getZeroImpulse(const Point3F& r, const Point3F& n) const;
    F32 getKineticEnergy() const;
    void setAtRest();
    // A solid unit sphere of the body's mass.
    void setSphereInertia();
    // A solid box of the body's mass with the given full extents.
    void setBoxInertia(const Point3F& extents);
    // A near-singular inertia is left uninverted.
    void invertObjectInertia();
    // One collision impulse with restitution and capped friction; always true.
    bool resolveCollision(const Point3F& point, const Point3F& normal);
    void integrate(F32 dt);

    Point3F force;
    Point3F moment;
    Point3F linVelocity;
    Point3F linPosition;
    Point3F linMomentum;
    Point3F angVelocity;
    Quat4F angPosition;
    Point3F angMomentum;
    Matrix44F objectInertia;
    Matrix44F invObjectInertia;
    Matrix44F invWorldInertia;
    Point3F centerOfMass;
    Point3F worldCenterOfMass;
    F32 mass = 1.0f;
    F32 oneOverMass = 1.0f;
    F32 restitution = 0.3f;
    F32 friction = 0.5f;
    bool atRest = false;

private:
    void setDiagonalInertia(F32 xx, F32 yy, F32 zz);
};
