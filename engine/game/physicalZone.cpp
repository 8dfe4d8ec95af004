// PhysicalZone: fields, checks of the parameters, the hull and the test of objects against
// it, the radial force, and the convexes and polygons movers meet it by.
#include "game/physicalZone.h"

#include "collision/abstractPolyList.h"
#include "collision/boxConvex.h"
#include "console/consoleTypes.h"
#include "core/log.h"
#include "math/mathBackend.h"
#include "math/mathTypes.h"

#include <cmath>
#include <utility>

// Places a convex hull in the world by a transform and scale, then answers whether an object's
// polygons reach into it and what radial push acts at a point. onAdd corrects the parameters and
// hands a hull to setHull, which derives the object box and the clip planes of mEarlyOut from it.
// setTransform and testObject refresh the matrix that takes world points into hull space.
// collectConvexes and emitPolygons offer movers the object box, and mConvexRing holds the convexes
// made for them.
IMPLEMENT_CO_NETOBJECT(PhysicalZone);

namespace {

// The nearer limit for a value outside -limit..limit; true when it changed.
bool clampToLimit(F32* value, F32 limit) {
    if (*value > limit) {
        *value = limit;
        return true;
    }
    if (*value < -limit) {
        *value = -limit;
        return true;
    }
    return false;
}

// The value of a radial profile at distance l: zero outside r1..r2, linear between.
F32 profileAt(F32 l, F32 r1, F32 v1, F32 r2, F32 v2) {
    // Distances outside the range leave before the division. With r1 = 1, v1 = 10, r2 = 3, v2 = 0,
    // a distance of 2 gives 10 + 0.5 * -10 = 5 and a distance of 4 gives 0. The radii must differ,
    // which is why validateParameters spreads points that lie too close.
    if (l < r1 || l > r2) {
        return 0.0f;
    }
    return v1 + (l - r1) / (r2 - r1) * (v2 - v1);
}

} // namespace

PhysicalZone::PhysicalZone() {
    setNetFlags(Ghostable | ScopeAlways);
    setTypeMask(PhysicalZoneObjectType);
    // Stands in until onAdd sets a hull; setHull falls back to the same box for a hull without
    // points.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f)));
}

PhysicalZone::~PhysicalZone() {
    mConvexRing.destroyChain();
}

void PhysicalZone::registerFields() {
    Parent::registerFields();
    beginFieldGroup("Misc");
    declareScalarField("velocityMod", TypeF32, Offset(mVelocityMod, PhysicalZone));
    declareScalarField("gravityMod", TypeF32, Offset(mGravityMod, PhysicalZone));
    declareScalarField("appliedForce", TypePoint3F, Offset(mAppliedForce, PhysicalZone));
    endFieldGroup("Misc");
    beginFieldGroup("Radial Force");
    declareScalarField("radialForcePt1", TypePoint3F, Offset(mRadialForcePt1, PhysicalZone));
    declareScalarField("radialForcePt2", TypePoint3F, Offset(mRadialForcePt2, PhysicalZone));
    declareScalarField("radialForceCylindrical", TypeBool,
                       Offset(mRadialForceCylindrical, PhysicalZone));
    endFieldGroup("Radial Force");
}

bool PhysicalZone::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The fields are registered by plain offset, so values arrive here unchecked.
    validateParameters();
    PlaneHull hull;
    // The y side runs from 0 down to -1. setHull rebuilds the object box from the hull's points,
    // so its min and max come out in order.
    hull.buildFromTransformedBox(Matrix44F(),
                                 Box3F(Point3F(0.0f, 0.0f, 0.0f), Point3F(1.0f, -1.0f, 1.0f)));
    setHull(hull);
    addToWorld();
    return true;
}

void PhysicalZone::onRemove() {
    mConvexRing.destroyChain();
    removeFromWorld();
    Parent::onRemove();
}

void PhysicalZone::validateParameters() {
    if (clampToLimit(&mVelocityMod, ModLimit)) {
        Con::logWarning("PhysicalZone: velocity mod out of range.  [-40, 40]");
    }
    if (clampToLimit(&mGravityMod, ModLimit)) {
        Con::logWarning("PhysicalZone: GravityMod out of range.  [-40, 40]");
    }
    const char* const axes[3] = {"x", "y", "z"};
    F32* const components[3] = {&mAppliedForce.x, &mAppliedForce.y, &mAppliedForce.z};
    for (U32 i = 0; i < 3; ++i) {
        // Each axis is clamped on its own, so a force of (50000, 10, 0) becomes (40000, 10, 0) and
        // changes direction.
        if (clampToLimit(components[i], ForceLimit)) {
            Con::logWarning("PhysicalZone: applied force: %s out of range.  [-40000, 40000]",
                            axes[i]);
        }
    }
    // x is the radius of a radial point, y its push along the radius and z its swirl. A radius of
    // -2 becomes 2, with y and z left alone.
    if (mRadialForcePt1.x < 0.0f) {
        Con::logWarning("PhysicalZone: radialForcePt1 negative. Swapping.");
        mRadialForcePt1.x = -mRadialForcePt1.x;
    }
    if (mRadialForcePt2.x < 0.0f) {
        Con::logWarning("PhysicalZone: radialForcePt2 negative. Swapping.");
        mRadialForcePt2.x = -mRadialForcePt2.x;
    }
    // Whole points trade places, so each radius keeps its own push and swirl. This has to follow
    // the sign changes above, which can alter the order.
    if (mRadialForcePt2.x < mRadialForcePt1.x) {
        Con::logWarning("PhysicalZone: radialForcePts out of order. Reordering");
        std::swap(mRadialForcePt1, mRadialForcePt2);
    }
    if (mRadialForcePt2.x - mRadialForcePt1.x < 0.0001f) {
        Con::logWarning("PhysicalZone: radialForcePoints too close. Moving.");
        mRadialForcePt2.x = mRadialForcePt1.x + 0.0002f;
    }
}

// Box, clip planes and early-out matrix all derive from the hull, so a change of mHull has to go
// through here.
void PhysicalZone::setHull(const PlaneHull& hull) {
    mHull = hull;
    Box3F box(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, 0.5f));
    if (!mHull.points.empty()) {
        box = Box3F(mHull.points[0], mHull.points[0]);
        for (const Point3F& point : mHull.points) {
            box.growToIncludePoint(point);
        }
    }
    setObjBox(box);
    // The transform is unchanged, but setting it again runs the parent's placement with the new
    // object box and marks TransformMask on a server zone.
    setTransform(getTransform());
    // Without this the planes of the previous hull would go on clipping beside the new ones.
    mEarlyOut.clearClipPlanes();
    for (const Plane3F& plane : mHull.planes) {
        mEarlyOut.addClipPlane(plane);
    }
    refreshEarlyOutTransform();
}

void PhysicalZone::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    refreshEarlyOutTransform();
    if (isServerObject()) {
        markDirty(TransformMask);
    }
}

// World space into the hull's unscaled object space; a zero scale axis collapses.
void PhysicalZone::refreshEarlyOutTransform() {
    const Point3F& scale = getScale();
    Matrix44F unscale;
    // With a scale of 4 the factor is 0.25, so a point 2 units along x in the zone's rotated frame
    // lands at 0.5, inside the unit hull.
    unscale(0, 0) = scale.x != 0.0f ? 1.0f / scale.x : 0.0f;
    unscale(1, 1) = scale.y != 0.0f ? 1.0f / scale.y : 0.0f;
    unscale(2, 2) = scale.z != 0.0f ? 1.0f / scale.z : 0.0f;
    unscale.postMultiply(getWorldTransform());
    mEarlyOut.setBaseTransform(unscale);
}

void PhysicalZone::setBox(const Box3F& box) {
    // The scale goes first because setTransform rebuilds the early-out matrix from it.
    setScale(box.max - box.min);
    Matrix44F transform;
    // The hull spans y -1..0, so its origin sits at max.y. For a box (10, 20, 0) to (14, 26, 3)
    // the scale is (4, 6, 3) and the origin (10, 26, 0); hull corner (1, -1, 1) then lands on (14,
    // 20, 3).
    transform.setColumn(3, Point3F(box.min.x, box.max.y, box.min.z));
    setTransform(transform);
}

// The object emits its polygons into mEarlyOut, which clips them by the hull planes; whatever
// remains means contact. mEarlyOut is a shared member, so one test must finish before the next
// begins.
bool PhysicalZone::testObject(SceneObject* object) {
    if (mHull.points.empty()) {
        return false;
    }
    mEarlyOut.reset();
    mEarlyOut.resetTransforms();
    refreshEarlyOutTransform();
    const Box3F& box = getWorldBox();
    const Point3F center = box.center();
    if (!object->emitPolygons(&mEarlyOut, box, center, (box.max - center).length())) {
        // No collision geometry (a camera, a shape without collision meshes): its box stands in.
        mEarlyOut.setCurrentObject(object);
        // The world box is already in world space, so identity and unit scale replace whatever
        // object transform was set before.
        mEarlyOut.applyObjectTransform(Matrix44F(), Point3F(1.0f, 1.0f, 1.0f));
        mEarlyOut.emitBox(object->getWorldBox());
    }
    return !mEarlyOut.holdsNoPolygons();
}

Point3F PhysicalZone::radialForceAt(const Point3F& point) const {
    Point3F d = point - getWorldBox().center();
    if (mRadialForceCylindrical) {
        d.z = 0.0f;
    }
    const F32 l = d.length();
    // Near the centre there is no usable direction. Written as a negated comparison, the test also
    // catches a length that is not a number.
    if (!(l >= 0.0001f)) {
        return Point3F(0.0f, 0.0f, 0.0f);
    }
    const Point3F u = d * (1.0f / l);
    const Point3F& p1 = mRadialForcePt1;
    const Point3F& p2 = mRadialForcePt2;
    Point3F force = u * profileAt(l, p1.x, p1.y, p2.x, p2.y);
    if (mRadialForceCylindrical) {
        const F32 swirl = profileAt(l, p1.x, p1.z, p2.x, p2.z);
        // (-u.y, u.x) is u turned a quarter counterclockwise seen from above: a point due +x of
        // the centre is pushed towards +y by a positive swirl.
        force = force + Point3F(-u.y, u.x, 0.0f) * swirl;
    }
    return force;
}

void PhysicalZone::setActive(bool active) {
    if (mActive == active) {
        return;
    }
    mActive = active;
    if (isServerObject()) {
        markDirty(ActiveMask);
    }
}

void PhysicalZone::setExemptionsMask(U32 mask) {
    if (mask >> 8) {
        Con::logError("Invalid pzExemptionMask: %8X, using %8X", mask, mask & 0xFFu);
    }
    mExemptionsMask = mask & 0xFFu;
    if (isServerObject()) {
        markDirty(ParamsMask);
    }
}

// An index beyond a 32-bit mask has no bit to set: logged and ignored.
void PhysicalZone::setExemption(S32 index, bool on) {
    if (index < 0 || index >= 32) {
        Con::logError("Invalid pzExemption: %d", index);
        return;
    }
    // Index 9 gives bit 512, which setExemptionsMask then logs and drops.
    const U32 bit = 1u << U32(index);
    setExemptionsMask(on ? mExemptionsMask | bit : mExemptionsMask & ~bit);
}

bool PhysicalZone::getExemption(S32 index) const {
    if (index < 0 || index >= 9) {
        Con::logError("Invalid pzExemption: %d", index);
        return false;
    }
    return ((mExemptionsMask >> U32(index)) & 1u) != 0;
}

// The query box is taken into unscaled object space and compared with the object box. A querier
// that already holds this zone's convex gets no second one.
void PhysicalZone::collectConvexes(const Box3F& query, Convex* querier) {
    mConvexRing.purgeOrphans();
    Box3F local = query;
    MathBackend::transformBox(getWorldTransform(), local.min, local.max);
    const Point3F& scale = getScale();
    for (U32 axis = 0; axis < 3; ++axis) {
        const F32 s = scale[axis];
        // A zone flattened on an axis offers no convex, and the division below needs a nonzero
        // scale.
        if (s == 0.0f) {
            return;
        }
        local.min[axis] /= s;
        local.max[axis] /= s;
        // A negative scale reverses the interval: 2..4 divided by -2 gives -1..-2, and the swap
        // restores -2..-1.
        if (s < 0.0f) {
            std::swap(local.min[axis], local.max[axis]);
        }
    }
    if (!local.overlapsBox(getObjBox()) || querier->findInWorkingSet(this, BoxConvexType)) {
        return;
    }
    BoxConvex* convex = new BoxConvex;
    convex->setOwner(this);
    convex->setFromBox(getObjBox());
    // The ring keeps hold of the new convex, so destroyChain can free it when the zone is removed
    // or destroyed.
    mConvexRing.enlist(convex);
    querier->pairWith(convex);
}

bool PhysicalZone::emitPolygons(AbstractPolyList* list, const Box3F&, const Point3F&, F32) {
    list->setCurrentObject(this);
    list->applyObjectTransform(getTransform(), getScale());
    list->emitBox(getObjBox());
    return true;
}
