// VehicleBlocker: an invisible solid box placed in a mission to keep vehicles out of an
// area. It draws nothing and ticks nothing; it hands a box convex to collision queries and
// carries VehicleBlockerObjectType, which every vehicle collides with. Ghosted to every
// client so that prediction there meets it too.
#pragma once

#include "collision/convex.h"
#include "math/mPoint.h"
#include "sim/sceneObject.h"

class VehicleBlocker : public SceneObject {
public:
    DECLARE_CONOBJECT(VehicleBlocker, SceneObject);

    VehicleBlocker();
    ~VehicleBlocker() override;

    static void registerFields();
    bool onAdd() override;
    void onRemove() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // One box convex per working list that meets the world box.
    void collectConvexes(const Box3F& query, Convex* convexList) override;

    const Point3F& dimensions() const { return mDimensions; }

private:
    // Half-width, half-depth and full height: the blocker stands on its origin.
    static Box3F boxOf(const Point3F& dimensions);

    Point3F mDimensions = Point3F(0.0f, 0.0f, 0.0f);
    // The ring of the box convexes handed out.
    Convex mConvexList;
};
