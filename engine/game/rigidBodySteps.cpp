// The shared rigid-body steps: contacts, impulses, resting forces and the chase camera.
#include "game/rigidBodySteps.h"

#include "collision/clippedPolyList.h"
#include "collision/collisionState.h"
#include "collision/convexSweepHelpers.h"
#include "console/simObjectPtr.h"
#include "dgl/draw2D.h"
#include "dgl/viewGL.h"
#include "game/item.h"
#include "game/shapeBase.h"
#include "game/shapeBaseData.h"
#include "game/trigger.h"
#include "math/mathBackend.h"
#include "platform/glEntryTable.h"
#include "sim/container.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace RigidBodySteps {

namespace {
const F32 CentreHalfSize = 0.1f;
const F32 ContactHalfSize = 0.05f;
const F32 NormalLength = 0.05f;

// The camera's ray: every type but water and game objects.
const U32 CameraRayMask = 0xFFFFFBEF;

void collectTouched(SceneObject* object, void* user) {
    static_cast<Vector<SceneObject*>*>(user)->pushBack(object);
}
} // namespace

F32 workingSetReach(const RigidBody& body) {
    // One tick's travel at the present speed plus 50, with a tenth to spare and 0.1 more. The
    // extra speed leaves room for acceleration within the tick, so even a body at rest looks 55
    // ticks-seconds and 0.1 around itself.
    return (body.linVelocity.length() + 50.0f) * TickSeconds * 1.1f + 0.1f;
}

void gatherContacts(RigidBody& body, RigidBodyConvex& convex, const Point3F& scale,
                    F32 tolerance, ContactList& list) {
    // The convex follows the body and not the object's transform, which may lag behind during
    // sub-steps.
    body.buildTransform(convex.transform);
    list.clear();
    CollisionState* nearest = convex.nearestState(convex.transform, scale, tolerance);
    // The list was cleared above, so a body with nothing within tolerance ends with no contacts
    // rather than old ones.
    if (nearest && nearest->lastDistance <= tolerance) {
        convex.gatherContacts(convex.transform, scale, &list, tolerance);
    }
}

bool resolveCollisions(RigidBody& body, const ContactList& list, F32 collisionTol,
                       F32 contactTol, CollisionVisitor visit, void* user) {
    bool collided = false;
    // Each pass may push the body into another contact; stop once a pass changes nothing,
    // or after a bounded number of passes.
    const U32 maxPasses = 4 * ContactList::MaxContacts;
    for (U32 pass = 0; pass < maxPasses; ++pass) {
        bool resolved = false;
        for (S32 i = 0; i < list.count; ++i) {
            const Collision& contact = list.records[i];
            // Written as a negation so that a distance that is not a number is skipped too.
            if (!(contact.distance < collisionTol)) {
                continue;
            }
            Point3F r;
            body.offsetFromCenter(contact.point, r);
            Point3F v;
            // The velocity is taken afresh for each contact, because impulses at earlier contacts
            // have changed it.
            body.velocityAt(r, v);
            // Only a point closing faster than contactTol takes an impulse. With a tolerance of
            // 0.1, a normal velocity of -0.5 is resolved, while -0.05 is left to resolveContacts
            // and a separating point is passed over.
            if (mDot(contact.normal, v) >= -contactTol) {
                continue;
            }
            body.resolveCollision(contact.point, contact.normal);
            collided = true;
            resolved = true;
            if (visit) {
                // The visitor receives the velocity from before the impulse, which is the one that
                // describes the hit.
                visit(contact, v, user);
            }
        }
        if (!resolved) {
            break;
        }
    }
    return collided;
}

void resolveContacts(RigidBody& body, const ContactList& list, F32 collisionTol,
                     F32 contactTol, F32 dt) {
    // Forces are summed first and applied once at the end, so every contact is judged from the
    // same velocities and their order does not matter.
    Point3F totalForce;
    Point3F totalMoment;
    for (S32 i = 0; i < list.count; ++i) {
        const Collision& contact = list.records[i];
        if (!(contact.distance < collisionTol)) {
            continue;
        }
        Point3F r;
        body.offsetFromCenter(contact.point, r);
        Point3F v;
        body.velocityAt(r, v);
        const F32 vn = mDot(contact.normal, v);
        if (!(std::fabs(vn) < contactTol)) {
            continue;
        }
        // The stiffness scales with the impulse that changes the point's normal speed by one, so
        // heavy and light bodies respond alike.
        const F32 s = 2.0f * std::fabs(body.getZeroImpulse(r, contact.normal));
        // A spring on the depth within the tolerance plus a damper on the normal speed. With s =
        // 2, both tolerances 0.1, distance 0.05 and vn = -0.05, f is 0.1 + 1 = 1.1.
        const F32 f = s * (collisionTol - contact.distance) - s * (vn / contactTol);
        Point3F push = contact.normal * f;
        const Point3F vt = v - contact.normal * vn;
        const F32 slide = vt.length();
        // Friction needs a pressing force and some sliding; the second test also keeps the
        // division below from dividing by zero.
        if (f > 0.0f && slide != 0.0f) {
            const Point3F t = vt * (-1.0f / slide);
            F32 ft = body.getZeroImpulse(r, t) * slide;
            // Friction is at most what would stop the slide and at most the coefficient times the
            // normal force: 0.5 of 1.1 caps it at 0.55.
            const F32 cap = body.friction * f;
            ft = cap < ft ? cap : ft;
            push.addInPlace(t * ft);
        }
        totalForce.addInPlace(push);
        Point3F turn;
        mCrossProduct(r, push, turn);
        totalMoment.addInPlace(turn);
    }
    body.linMomentum.addInPlace(totalForce * dt);
    body.angMomentum.addInPlace(totalMoment * dt);
    // The velocities are derived from the momenta just changed and would be stale without this.
    body.refreshVelocities();
}

void reportTouchedObjects(ShapeBase& shape, const Box3F& box, U32 mask, const Point3F& velocity) {
    Container* container = shape.getContainer();
    if (!container) {
        return;
    }
    Vector<SceneObject*> found;
    // Objects are only collected during the walk; triggers run script, so they are offered the
    // shape after it has ended.
    container->visitObjectsInBox(box, mask, collectTouched, &found);
    // A trigger's script may delete what the box also found.
    Vector<SimObjectPtr<SceneObject>> touched;
    for (SceneObject* object : found) {
        touched.pushBack(SimObjectPtr<SceneObject>(object));
    }
    SimObjectPtr<ShapeBase> self(&shape);
    for (const SimObjectPtr<SceneObject>& held : touched) {
        // A trigger may also delete the shape itself, which must be known before it is used again.
        if (self.isNull()) {
            return;
        }
        // An object deleted meanwhile gives null here, which fails both casts and is passed over.
        SceneObject* object = held.getObject();
        if (Trigger* trigger = dynamic_cast<Trigger*>(object)) {
            trigger->offerObject(&shape);
            continue;
        }
        ShapeBase* other = dynamic_cast<ShapeBase*>(object);
        if (!other) {
            continue;
        }
        Item* item = dynamic_cast<Item*>(other);
        // A corpse is always remembered. An item is skipped when its collision object is this
        // shape, and other shapes found in the box are ignored.
        if ((other->getTypeMask() & CorpseObjectType) ||
            (item && item->collisionObject() != &shape)) {
            shape.rememberCollision(other, velocity - other->getVelocity());
        }
    }
}

void chaseCameraTransform(ShapeBase& shape, bool roll, const Point3F& lagOffset, F32 zoom,
                          Matrix44F* transform) {
    TSShapeInstance* instance = shape.getShapeInstance();
    // Off the client the node transforms are brought up to date here, before the eye and the
    // camera node are read.
    if (!shape.isGhost() && instance) {
        instance->updateDirtyTransforms(false);
    }
    Matrix44F eye;
    shape.getRenderEyeTransform(&eye);
    // Zero zoom is the view from the eye itself, with no limits, lag or ray.
    if (zoom == 0.0f) {
        *transform = eye;
        return;
    }
    F32 minDistance = 0.0f;
    F32 maxDistance = 0.0f;
    Point3F offset;
    Matrix44F limitRotation;
    shape.cameraDistanceLimits(&minDistance, &maxDistance, &offset, &limitRotation);

    Point3F forward;
    eye.getColumn(1, forward);
    if (roll) {
        MathBackend::matrixMultiply(eye, limitRotation, *transform);
    } else {
        // A frame without roll about the eye's forward axis.
        Point3F x;
        // Crossing with the world's up keeps x level, whatever the body's bank. For a forward of
        // (0, 1, 0), x is (1, 0, 0) and z is (0, 0, 1).
        mCrossProduct(forward, Point3F(0.0f, 0.0f, 1.0f), x);
        x.normalize();
        Point3F z;
        mCrossProduct(x, forward, z);
        z.normalize();
        Matrix44F frame;
        frame.setColumn(0, x);
        frame.setColumn(1, forward);
        frame.setColumn(2, z);
        MathBackend::matrixMultiply(frame, limitRotation, *transform);
    }
    // Zoom scales the range between the limits: 2 and 10 at 0.5 put the camera 4 units back.
    const Point3F back = -forward * ((maxDistance - minDistance) * zoom);

    Point3F eyePosition;
    eye.getColumn(3, eyePosition);
    Point3F origin = eyePosition;
    ShapeBaseData* data = shape.shapeData();
    const S32 cameraNode = data ? data->cameraNode : -1;
    // The index comes from the datablock and is checked against this instance's nodes; when it
    // does not fit, the camera starts from the eye.
    if (cameraNode >= 0 && instance && U32(cameraNode) < instance->nodeTransforms.size()) {
        Point3F nodePosition;
        instance->nodeTransforms[U32(cameraNode)].getColumn(3, nodePosition);
        shape.getRenderTransform().transformPointTo(nodePosition, origin);
    }

    // The ray starts at or inside the shape, so the shape and its mount leave collision or they
    // would block it. Both are resumed below, with no return in between.
    shape.suspendCollision();
    ShapeBase* mount = shape.getObjectMount();
    if (mount) {
        mount->suspendCollision();
    }
    const Point3F lift = offset + lagOffset;
    Point3F end = origin + back + lift;
    RayHitInfo hit;
    Container* container = shape.getContainer();
    if (container && container->rayCast(origin, end, CameraRayMask, &hit)) {
        const F32 length = back.length();
        // The camera stops short of the surface by up to a tenth of the full length, most when the
        // ray meets it head-on. A hit at 0.5 with the normal straight against the ray gives w =
        // 0.4. When nothing positive is left, the camera falls back to the eye.
        const F32 w = length > 0.0f ? hit.t + 0.1f * mDot(hit.normal, back) / length : hit.t;
        end = w > 0.0f ? origin + lift + back * w : eyePosition;
    }
    transform->setColumn(3, end);
    if (mount) {
        mount->resumeCollision();
    }
    shape.resumeCollision();
}

void drawCollisionDebug(SceneObject& shape, const Point3F& massCenter, const ContactList& list) {
    // Without the depth test the markers show through the model, and without lighting they keep
    // their plain colours.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glPushMatrix();
    // The centre of mass is in object space and needs the shape's transform. The contacts are in
    // world space, so the matrix is popped before they are drawn.
    ViewGL::multiplyCurrentMatrix(shape.getRenderTransform());
    glColor3f(1.0f, 1.0f, 1.0f);
    drawWireBox(Point3F(CentreHalfSize, CentreHalfSize, CentreHalfSize), massCenter);
    glPopMatrix();

    for (S32 i = 0; i < list.count; ++i) {
        const Collision& contact = list.records[i];
        glColor3f(0.0f, 0.0f, 1.0f);
        drawWireBox(Point3F(ContactHalfSize, ContactHalfSize, ContactHalfSize), contact.point);
        const Point3F tip = contact.point + contact.normal * NormalLength;
        glColor3f(1.0f, 1.0f, 1.0f);
        glBegin(GL_LINES);
        glVertex3f(contact.point.x, contact.point.y, contact.point.z);
        glVertex3f(tip.x, tip.y, tip.z);
        glEnd();
    }

    ClippedPolyList polygons;
    addBoxPlanes(polygons, shape.getWorldBox());
    const Box3F& box = shape.getWorldBox();
    // The sphere reaches from the box's centre to its corner, so it encloses the whole box; the
    // planes added above do the clipping.
    shape.emitPolygons(&polygons, box, box.center(), (box.max - box.center()).length());
    polygons.debugDraw();

    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

} // namespace RigidBodySteps
