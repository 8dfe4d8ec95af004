// ZoneBox: a box the scene graph treats as a zone of its own. It claims one zone, reports
// which objects overlap it, marks its zone rendered with the view's frustum when it is drawn
// and scopes its zone when the viewer is inside.
#pragma once

#include "game/gameBase.h"
#include "game/gameBaseData.h"

class ZoneBoxData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ZoneBoxData, GameBaseData);
};

class ZoneBox : public GameBase {
public:
    DECLARE_CONOBJECT(ZoneBox, GameBase);

    ZoneBox();

    bool onAdd() override;
    void onRemove() override;
    bool onNewDataBlock(GameBaseData* dataBlock) override;
    // Gives back its zone while it moves, then claims one again.
    void setTransform(const Matrix44F& transform) override;
    U32 nextFreeMask() const override;
    U32 packUpdate(NetConnection* connection, U32 mask, BitStream* stream) override;
    void unpackUpdate(NetConnection* connection, BitStream* stream) override;

    bool attachToSceneGraph(SceneGraph* graph) override;
    void detachFromSceneGraph() override;
    // An object wholly inside is in this zone only; one overlapping keeps its outer zones.
    bool findOverlappingZones(SceneObject* object, U32* zones, U32& count) override;
    U32 zoneOfPoint(const Point3F& point) override;
    bool scopeZones(const Point3F& viewPoint, F32 visibleDistance, U8* zoneStates) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    void renderImage(SceneRenderPass* pass, SceneRenderImage* image) override;
};
