// The physics and camera steps shared by the shapes that move by a RigidBody (rigid shapes
// and vehicles): the working-set reach, gathering contacts at the body's transform, the
// colliding contacts' impulses, the resting contacts' spring forces, and the chase camera.
#pragma once

#include "collision/boxConvex.h"
#include "collision/contactList.h"
#include "game/rigidBody.h"
#include "math/mBox.h"
#include "math/mMatrix.h"

class SceneObject;
class ShapeBase;


// A box convex that answers a transform set by its owner: the body's transform, which may
// run ahead of the object's during a tick.
class RigidBodyConvex : public BoxConvex {
public:
    const Matrix44F& ownerTransform() override { return transform; }
    Matrix44F transform;
};

namespace RigidBodySteps {

const F32 TickSeconds = 0.032f;
const F32 Gravity = -20.0f;

// How far beyond its box a body's working set reaches: one tick of travel plus 50 units
// per second of margin.
F32 workingSetReach(const RigidBody& body);

// The convex takes the body's transform; the list is refilled with the contacts within
// tolerance when the nearest one is that close.
void gatherContacts(RigidBody& body, RigidBodyConvex& convex, const Point3F& scale,
                    F32 tolerance, ContactList& list);

// Told of each contact that took a collision impulse, with the point's velocity before it.
typedef void (*CollisionVisitor)(const Collision& contact, const Point3F& velocity, void* user);

// Passes over the contacts closer than collisionTol until one changes nothing: each point
// approaching faster than contactTol takes a collision impulse. True when any did.
bool resolveCollisions(RigidBody& body, const ContactList& list, F32 collisionTol,
                       F32 contactTol, CollisionVisitor visit, void* user);

// Spring and friction forces of the resting contacts (closer than collisionTol, slower
// than contactTol along the normal), applied to the momenta over dt.
void resolveContacts(RigidBody& body, const ContactList& list, F32 collisionTol,
                     F32 contactTol, F32 dt);

// The objects of mask (triggers, items, corpses) in box: a trigger is offered the shape; an
// item the shape did not throw and a corpse are remembered as collisions at the relative
// velocity. Safe against scripts that delete what the box found; it stops when they delete
// the shape.
void reportTouchedObjects(ShapeBase& shape, const Box3F& box, U32 mask, const Point3F& velocity);

// The third-person camera behind the shape's eye at the zoom fraction (0 the eye itself):
// level unless roll, raised by offset and the lag offset, pulled in short of what the ray
// from the camera node meets.
void chaseCameraTransform(ShapeBase& shape, bool roll, const Point3F& lagOffset, F32 zoom,
                          Matrix44F* transform);

// The debug picture over a shape: a white box at the centre of mass (body space), a blue
// box and a white normal at each contact, and the shape's collision polygons inside its
// world box in translucent red.
void drawCollisionDebug(SceneObject& shape, const Point3F& massCenter, const ContactList& list);

} // namespace RigidBodySteps
