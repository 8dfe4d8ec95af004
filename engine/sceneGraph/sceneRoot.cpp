// SceneRoot: zone 0 of a scene graph.
#include "sceneGraph/sceneRoot.h"

#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"

SceneRoot::SceneRoot() {
    setObjBox(Box3F(Point3F(-1e10f, -1e10f, -1e10f), Point3F(1e10f, 1e10f, 1e10f)));
    recomputeWorldBox();
}

// Zone 0 is reported for whatever object is passed, so zones needs room for one entry.
bool SceneRoot::findOverlappingZones(SceneObject* object, U32* zones, U32& count) {
    zones[0] = 0;
    count = 1;
    return false;
}

bool SceneRoot::scopeZones(const Point3F& viewPoint, F32 visibleDistance, U8* zoneStates) {
    zoneStates[0] = 1;
    return false;
}

// Opens zone 0 with the whole window of the pass, whatever the start zone. The pass must have at
// least one zone state, and baseState has to be final by now because its values are copied.
bool SceneRoot::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32 startZone,
                                  bool modifyBaseState) {
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    SceneRenderPass::ZoneState& outdoors = pass->zoneState(0);
    const SceneRenderPass::ZoneState& base = pass->baseState();
    for (U32 i = 0; i < 4; ++i) {
        outdoors.frustum[i] = base.frustum[i];
        outdoors.viewport[i] = base.viewport[i];
    }
    outdoors.render = true;
    return false;
}

bool SceneRoot::attachToSceneGraph(SceneGraph* graph) {
    mSceneGraph = graph;
    graph->claimZoneRange(this, 1);
    return true;
}

void SceneRoot::detachFromSceneGraph() {
    // The release needs the graph pointer, so it comes before the clearing; a second detach skips
    // it.
    if (mSceneGraph) {
        mSceneGraph->releaseZoneRange(this);
    }
    mZoneRangeStart = -1;
    mSceneGraph = nullptr;
}
