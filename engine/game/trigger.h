// Trigger: a convex volume that keeps the objects moving into it as occupants and tells
// scripts when one enters, stays or leaves; an aggregate trigger also reports them to its
// enclosing SimSpace. Movers offer themselves to the triggers in their collision working
// set; the server checks its occupants every tickPeriodMS. Clients see triggers only while
// the world editors are awake. Files: trigger.cpp (hull, occupancy, tick),
// triggerPacking.cpp (the datablock, the ghost update and the "TypeTriggerPolyhedron"
// console type), triggerMethods.cpp (script methods), triggerEditing.cpp (ghosting, drawing
// and picking in the editors).
#pragma once

#include "collision/convex.h"
#include "collision/earlyOutPolyList.h"
#include "collision/planeHull.h"
#include "console/dataBlockPtrType.h"
#include "core/vector.h"
#include "game/gameBase.h"
#include "game/gameBaseData.h"
#include "math/mColor.h"

// A trigger volume as script text: an origin and three edge vectors of a parallelepiped.
extern S32 TypeTriggerPolyhedron;

class TriggerData : public GameBaseData {
public:
    DECLARE_CONOBJECT(TriggerData, GameBaseData);

    static void registerFields();
    void packToStream(BitStream* stream) override;
    void unpackFromStream(BitStream* stream) override;

    // Milliseconds between occupancy checks, counted in 32 ms ticks.
    S32 tickPeriodMS = 100;
    // The editor drawing's edge colour.
    ColorF bboxColor = ColorF(1.0f, 0.0f, 1.0f, 1.0f);
};

DECLARE_DATABLOCK_PTR_TYPE(TriggerData);

class Trigger : public GameBase {
public:
    DECLARE_CONOBJECT(Trigger, GameBase);

    // Transform, scale or hull changed.
    static constexpr U32 StateMask = GameBase::TimedEffectsMask << 1;

    Trigger();
    ~Trigger() override;

    static void registerFields();

    bool onAdd() override;
    void onRemove() override;
    // The spacing of the lines the world editor draws through a trigger.
    F32 editorGridSpacing() override { return 0.3f; }
    void onDeleteNotify(SimObject* object) override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    // While the editors are awake the trigger is ghosted to every client.
    void onEditorEnable() override;
    void onEditorDisable() override;
    // The hull's edges, queued once per pass while the editors are awake.
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    // The segment (object space, unscaled) against the hull, answered only while the editors
    // are awake so that they can pick the trigger; game rays pass through it.
    bool testRay(const Point3F& start, const Point3F& end, RayHitInfo* info) override;
    void setTransform(const Matrix44F& transform) override;
    void tick(const MoveCommand* move) override;
    U32 nextFreeMask() const override { return StateMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    // The object box as one convex for each querier.
    void collectConvexes(const Box3F& query, Convex* querier) override;

    // The hull (object space) becomes a copy of hull; the object box follows its points.
    void applyHull(const PlaneHull& hull);
    const PlaneHull& hull() const { return mHull; }
    // Whether any of the object's polygons lie inside the hull.
    bool containsObject(SceneObject* object);
    // A new occupant inside the hull is kept, watched for deletion and announced.
    void offerObject(GameBase* object);

    U32 getNumObjects() const { return mOccupants.size(); }
    GameBase* getObject(U32 index) const { return mOccupants[index]; }
    bool isAggregate() const { return mAggregate; }

    // The tick advance between checks.
    static constexpr U32 TickMs = 32;
    static constexpr S32 DefaultTickPeriodMs = 100;

private:
    void refreshContainmentTransform();
    // The occupants no longer inside leave, newest first; scripts run by their leaving may
    // delete the trigger or any occupant, or offer new ones.
    void checkOccupants();
    // The occupant's index; -1 for an object that is not one.
    S32 occupantIndex(const SimObject* object) const;
    // Announces an occupant that left or was deleted: the datablock, the trigger, then the
    // enclosing space.
    void reportLeaving(GameBase* object);
    void leaveSpace(GameBase* object);

    PlaneHull mHull;
    EarlyOutPolyList mContainment;
    Vector<GameBase*> mOccupants;
    // Objects whose leaving is being announced, still watched; an entry is cleared when its
    // object is deleted by the announcement's scripts, which then also ends its space stay.
    Vector<GameBase*> mLeaving;
    TriggerData* mTriggerData = nullptr;
    U32 mSinceCheckMs = 0;
    bool mAggregate = true;
    Convex mConvexRing;
};
