// PhysicalZone: a box of space that changes how objects move inside it while active: a
// velocity factor for avatars sweeping through it, a gravity factor, a constant force and a
// radial force (with a swirl when cylindrical) around its centre. Its hull is the unit cube
// x 0..1, y -1..0, z 0..1 in object space; the transform and scale place it in the world.
// Ghosted to every client so that prediction meets the same zones.
#pragma once

#include "collision/convex.h"
#include "collision/earlyOutPolyList.h"
#include "collision/planeHull.h"
#include "sim/sceneObject.h"

class PhysicalZone : public SceneObject {
public:
    DECLARE_CONOBJECT(PhysicalZone, SceneObject);

    static constexpr U32 InitialMask = SceneObjectMask << 1;
    static constexpr U32 ActiveMask = InitialMask << 1;
    static constexpr U32 TransformMask = ActiveMask << 1;
    static constexpr U32 ParamsMask = TransformMask << 1;

    static constexpr F32 ModLimit = 40.0f;
    static constexpr F32 ForceLimit = 40000.0f;

    PhysicalZone();
    ~PhysicalZone() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    void setTransform(const Matrix44F& transform) override;
    U32 nextFreeMask() const override { return ParamsMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // The object box as one convex for each querier, and as polygons.
    void collectConvexes(const Box3F& query, Convex* querier) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;

    // The hull (object space) becomes a copy of hull; the object box follows its points.
    void setHull(const PlaneHull& hull);
    const PlaneHull& hull() const { return mHull; }
    // Whether some polygon of the object lies inside the hull.
    bool testObject(SceneObject* object);
    // The radial and swirl force at a world point.
    Point3F radialForceAt(const Point3F& point) const;

    bool isActive() const { return mActive; }
    // A server zone that changes tells its ghosts.
    void setActive(bool active);
    F32 velocityMod() const { return mVelocityMod; }
    void setVelocityMod(F32 mod) { mVelocityMod = mod; }
    F32 gravityMod() const { return mGravityMod; }
    void setGravityMod(F32 mod) { mGravityMod = mod; }
    const Point3F& appliedForce() const { return mAppliedForce; }
    void setAppliedForce(const Point3F& force) { mAppliedForce = force; }
    const Point3F& radialForcePt1() const { return mRadialForcePt1; }
    const Point3F& radialForcePt2() const { return mRadialForcePt2; }
    bool radialForceCylindrical() const { return mRadialForceCylindrical; }
    U32 exemptionsMask() const { return mExemptionsMask; }
    // Bits above the lowest eight are logged and dropped.
    void setExemptionsMask(U32 mask);
    void setExemption(S32 index, bool on);
    bool getExemption(S32 index) const;
    // Scale and position that stretch the unit hull over a world box (no rotation).
    void setBox(const Box3F& box);

private:
    // Clamps the factors and forces and orders the radial points; logs each change.
    void validateParameters();
    void refreshEarlyOutTransform();

    bool mActive = true;
    F32 mVelocityMod = 1.0f;
    F32 mGravityMod = 1.0f;
    Point3F mAppliedForce;
    Point3F mRadialForcePt1 = Point3F(1.0f, 0.0f, 0.0f);
    Point3F mRadialForcePt2 = Point3F(3.0f, 0.0f, 0.0f);
    bool mRadialForceCylindrical = true;
    U32 mExemptionsMask = 0;
    PlaneHull mHull;
    EarlyOutPolyList mEarlyOut;
    Convex mConvexRing;
};
