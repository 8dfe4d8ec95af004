// fxShapeReplicator: places copies of one shape file on accepted ground in an elliptical ring
// around the object, each with a random (or ground-derived) rotation and a random scale. The
// copies are local static shapes owned by the replicator, outside the mission's tree and
// never sent: every client ghost places its own, and the server places its copies too when
// Interactions is set, seeded from Seed so that every side places the same copies. The
// replicator is in the scene, as two rotating rings, only while the world editors are active.
//
// Ghost update, after the SceneObject part: the lighting block (mask 0x4), a flag (mask 0x2)
// before the transform and the fields (FixShapeAspect too, so both sides draw alike), then
// the on flag in every update.
#pragma once

#include "core/stringTable.h"
#include "game/tsStatic.h"
#include "math/mColor.h"
#include "math/mRandom.h"
#include "sim/sceneObject.h"

#include <vector>

// One placed copy: a static shape that the replicator creates, locks and deletes.
class fxShapeReplicatedStatic : public TSStatic {
public:
    DECLARE_CONOBJECT(fxShapeReplicatedStatic, TSStatic);
    fxShapeReplicatedStatic() = default;
    ~fxShapeReplicatedStatic() override = default;
};

// The fields sent in the replication block, read whole into a copy and applied only when
// the update reads cleanly.
struct fxShapeState {
    bool hideReplications = false;
    bool showPlacementArea = true;
    U32 placementAreaHeight = 25;
    ColorF placementColour = ColorF(0.4f, 0.0f, 0.8f, 1.0f);
    StringTableEntry shapeFile;
    S32 seed = 1376312589;
    U32 shapeCount = 10;
    U32 shapeRetries = 100;
    U32 innerRadiusX = 0;
    U32 innerRadiusY = 0;
    U32 outerRadiusX = 100;
    U32 outerRadiusY = 100;
    bool allowOnTerrain = true;
    bool allowOnInteriors = true;
    bool allowOnStatics = true;
    bool allowOnWater = false;
    bool allowWaterSurface = false;
    bool alignToTerrain = false;
    bool interactions = true;
    S32 allowedTerrainSlope = 90;
    Point3F terrainAlignment = Point3F(1, 1, 1);
    bool fixShapeAspect = false;
    Point3F shapeScaleMin = Point3F(1, 1, 1);
    Point3F shapeScaleMax = Point3F(1, 1, 1);
    Point3F shapeRotateMin = Point3F(0, 0, 0);
    Point3F shapeRotateMax = Point3F(0, 0, 0);
    S32 offsetZ = 0;
};

class fxShapeReplicator : public SceneObject, public fxShapeState {
public:
    DECLARE_CONOBJECT(fxShapeReplicator, SceneObject);

    enum fxShapeMask : U32 {
        ReplicationMask = 0x2,
        LightingMask = 0x4,
    };
    static constexpr U32 MaxFileLength = 255;

    fxShapeReplicator();
    ~fxShapeReplicator() override;
    static void registerFields();

    bool isClassfxShapeReplicator() const override { return true; }
    bool onAdd() override;
    void onRemove() override;
    void inspectPostApply() override;
    void onEditorEnable() override;
    void onEditorDisable() override;
    U32 nextFreeMask() const override { return LightingMask << 1; }
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
    void renderObject(SceneRenderPass* pass);

    void placeShapes();
    void removeShapes();
    void replaceShapes();
    void startClientReplication();

    bool getAmOn() const { return mAmOn; }
    void setAmOn(bool on);
    U32 placedCount() const { return U32(mShapes.size()); }
    fxShapeReplicatedStatic* placed(U32 i) const { return mShapes[i]; }
    bool plantOnUpdate() const { return mPlantOnUpdate; }
    bool inScene() const { return mInScene; }
    U32 ringRotation() const { return mRingRotation; }

private:
    // A new copy showing the shape, registered; null when it cannot load.
    fxShapeReplicatedStatic* makeCopy();

    std::vector<fxShapeReplicatedStatic*> mShapes;
    MRandomLCG mRandom;
    bool mAmOn = true;
    bool mInScene = false;
    bool mPlantOnUpdate = false;
    U32 mRingRotation = 0;
    U32 mLastRenderKey = 0;
};
