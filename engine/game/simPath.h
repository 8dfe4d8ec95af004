// Path and Marker: a mission's motion path is a Path group of Marker objects; building the
// path turns its markers, ordered by sequence number, into an entry of the server's
// PathManager, whose id the path then keeps. Markers are invisible: only while the world
// editors are on do they stand in the world, reach the clients (ghost update: the transform
// as a quaternion and position) and draw as small green wire spheres.
#pragma once

#include "console/simGroup.h"
#include "sim/sceneObject.h"

class Path : public SimGroup {
public:
    DECLARE_CONOBJECT(Path, SimGroup);

    using SimGroup::addObject;
    // A marker joining or leaving a path that was built builds it again.
    void addObject(SimObject* object) override;
    void dropObject(SimObject* object) override;

    // Takes an id from the server manager on the first build (or when the manager lost the
    // entry), sorts the members and stores their markers' points in the entry.
    void rebuild();
    // Markers by sequence number; non-markers after them.
    void sortMarkers();
    S32 getPathId() const { return mPathId; }

    static void registerFields();

private:
    S32 mPathId = -1;
    bool mIsLooping = true;
};

class Marker : public SceneObject {
public:
    DECLARE_CONOBJECT(Marker, SceneObject);

    enum KnotType : S32 { KnotNormal = 0, KnotPositionOnly = 1, KnotKink = 2 };
    enum Smoothing : S32 { SmoothingLinear = 0, SmoothingSpline = 1 };
    static constexpr F32 HalfSize = 0.25f;

    Marker();

    bool onAdd() override;
    void onRemove() override;
    // The editors' wake and sleep: ghosted to every client and in the world only between.
    void onEditorEnable() override;
    void onEditorDisable() override;
    // A marker joining a group while the editors are on takes the group's member count
    // (itself included) as its number, so one appended to a path comes last.
    void onGroupAdd() override;
    void inspectPostApply() override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    static void registerFields();

    bool isInWorld() const { return mInWorld; }

    S32 seqNum = 0;
    S32 knotType = KnotNormal;
    S32 msToNext = 1000;
    S32 smoothingType = SmoothingSpline;

private:
    bool mInWorld = false;
    SceneRenderPass* mLastRenderPass = nullptr;
    U32 mLastRenderKey = 0;
};
