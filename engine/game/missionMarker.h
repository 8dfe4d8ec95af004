// Mission markers: shapes designers place to mark places. MissionMarker is networked to
// every client but stands in the world (container and scene graph) only while the world
// editor is open; WayPoint adds a name, a team and a hidden flag, SpawnSphere the radius and
// weights scripts use to choose where avatars appear.
#pragma once

#include "game/shapeBase.h"
#include "game/shapeBaseData.h"

class MissionMarkerData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(MissionMarkerData, ShapeBaseData);
};

class MissionMarker : public ShapeBase {
public:
    DECLARE_CONOBJECT(MissionMarker, ShapeBase);

    enum MissionMarkerMask : U32 {
        PositionMask = 1u << 22, // transform and scale
        NextFreeMask = 1u << 23,
    };

    MissionMarker();

    bool onAdd() override;
    void onRemove() override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    void inspectPostApply() override;
    void setTransform(const Matrix44F& transform) override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    bool isInWorld() const { return mInWorld; }

protected:
    // Each only when needed.
    void enterWorld();
    void leaveWorld();

private:
    MissionMarkerData* mMarkerData = nullptr;
    bool mInWorld = false;
};

class WayPoint;

// The team of a way point: setting it from script on a server way point sends it again.
struct WayPointTeam {
    S32 team = 0;
    WayPoint* owner = nullptr; // the server way point, once added
};
extern S32 TypeWayPointTeam;

class WayPoint : public MissionMarker {
public:
    DECLARE_CONOBJECT(WayPoint, MissionMarker);

    enum WayPointMask : U32 {
        NameMask = 1u << 23,
        TeamMask = 1u << 24,
        HiddenMask = 1u << 25,
        NextFreeMask = 1u << 26,
    };

    static void registerFields();

    bool onAdd() override;
    void inspectPostApply() override;
    void setHidden(bool hidden) override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    StringTableEntry wayPointName() const { return mName; }
    S32 team() const { return mTeam.team; }

private:
    StringTableEntry mName = "";
    WayPointTeam mTeam;
};

class SpawnSphere : public MissionMarker {
public:
    DECLARE_CONOBJECT(SpawnSphere, MissionMarker);

    enum SpawnSphereMask : U32 {
        DimensionsMask = 1u << 23,
        NextFreeMask = 1u << 24,
    };

    static void registerFields();

    bool onAdd() override;
    void inspectPostApply() override;
    U32 nextFreeMask() const override { return NextFreeMask; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    F32 radius = 100.0f;
    F32 sphereWeight = 100.0f;
    F32 indoorWeight = 100.0f;
    F32 outdoorWeight = 100.0f;
};
