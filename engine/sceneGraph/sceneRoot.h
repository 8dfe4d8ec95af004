// SceneRoot: the scene object that owns zone 0, the outdoors, of a scene graph. Attached
// first, it is entry 0 of the zone managers and the last one asked when objects are filed;
// its box of +-1e10 overlaps every object. Never in a container or the script world.
#pragma once

#include "sim/sceneObject.h"

class SceneRoot : public SceneObject {
    typedef SceneObject Parent;

public:
    SceneRoot();

    bool findOverlappingZones(SceneObject* object, U32* zones, U32& count) override;
    bool scopeZones(const Point3F& viewPoint, F32 visibleDistance, U8* zoneStates) override;
    bool queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                           bool modifyBaseState) override;
    bool attachToSceneGraph(SceneGraph* graph) override;
    void detachFromSceneGraph() override;
};
