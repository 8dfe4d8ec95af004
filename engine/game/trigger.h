// Trigger: a convex volume that keeps the objects moving into it as occupants and tells
// scripts when one enters or is deleted inside it. Movers offer themselves to the triggers
// in their collision working set.
#pragma once

#include "collision/convex.h"
#include "collision/earlyOutPolyList.h"
#include "collision/planeHull.h"
#include "core/vector.h"
#include "game/gameBase.h"

class Trigger : public GameBase {
public:
    DECLARE_CONOBJECT(Trigger, GameBase);

    Trigger();
    ~Trigger() override;

    bool onAdd() override;
    void onRemove() override;
    void onDeleteNotify(SimObject* object) override;
    void setTransform(const Matrix44F& transform) override;
    // The object box as one convex for each querier.
    void collectConvexes(const Box3F& query, Convex* querier) override;

    // The hull (object space) becomes a copy of hull; the object box follows its points.
    void applyHull(const PlaneHull& hull);
    // Whether any of the object's polygons lie inside the hull.
    bool containsObject(SceneObject* object);
    // A new occupant inside the hull is kept, watched for deletion and announced.
    void offerObject(GameBase* object);

    U32 getNumObjects() const { return mOccupants.size(); }
    GameBase* getObject(U32 index) const { return mOccupants[index]; }

private:
    void refreshContainmentTransform();

    PlaneHull mHull;
    EarlyOutPolyList mContainment;
    Vector<GameBase*> mOccupants;
    Convex mConvexRing;
};
