// PhysicalZone: a box of space that changes how objects move inside it: a velocity factor
// applied to avatars sweeping through it, a gravity factor and a force, while active.
#pragma once

#include "collision/convex.h"
#include "sim/sceneObject.h"

class PhysicalZone : public SceneObject {
public:
    DECLARE_CONOBJECT(PhysicalZone, SceneObject);

    PhysicalZone();
    ~PhysicalZone() override;

    bool onAdd() override;
    void onRemove() override;
    // The box as one convex for each querier, and as polygons.
    void collectConvexes(const Box3F& query, Convex* querier) override;
    bool emitPolygons(AbstractPolyList* list, const Box3F& box, const Point3F& sphereCenter,
                      F32 sphereRadius) override;

    bool isActive() const { return mActive; }
    void setActive(bool active) { mActive = active; }
    F32 velocityMod() const { return mVelocityMod; }
    void setVelocityMod(F32 mod) { mVelocityMod = mod; }
    F32 gravityMod() const { return mGravityMod; }
    void setGravityMod(F32 mod) { mGravityMod = mod; }
    const Point3F& appliedForce() const { return mAppliedForce; }
    void setAppliedForce(const Point3F& force) { mAppliedForce = force; }
    // The zone's extent in object space.
    void setBox(const Box3F& box);

private:
    bool mActive = true;
    F32 mVelocityMod = 1.0f;
    F32 mGravityMod = 1.0f;
    Point3F mAppliedForce;
    Convex mConvexRing;
};
