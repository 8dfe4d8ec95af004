// ZoneBox: adding, the placement update and its zone in the scene graph.
#include "game/zoneBox.h"

#include "core/bitStream.h"
#include "game/sceneRectangle.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

// Gives a box in the world one zone in the scene graph and answers the graph's questions about
// that zone from the world box. The zone is claimed on attaching, released on detaching, and
// released and claimed again around each move. Placement travels to clients through
// SceneRectangle's pack and unpack helpers, which also draw the box when showing it is switched
// on.
IMPLEMENT_CO_DATABLOCK(ZoneBoxData);
IMPLEMENT_CO_NETOBJECT(ZoneBox);

ZoneBox::ZoneBox() {
    setNetFlags(Ghostable | ScopeAlways);
    addTypeMask(ZoneBoxObjectType);
    setObjBox(SceneRectangle::objectBox());
}

bool ZoneBox::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    return true;
}

void ZoneBox::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

bool ZoneBox::onNewDataBlock(GameBaseData* dataBlock) {
    if (!dynamic_cast<ZoneBoxData*>(dataBlock) || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    scriptOnNewDataBlock();
    return true;
}

bool ZoneBox::attachToSceneGraph(SceneGraph* graph) {
    const bool attached = Parent::attachToSceneGraph(graph);
    graph->claimZoneRange(this, 1);
    return attached;
}

void ZoneBox::detachFromSceneGraph() {
    // Done before the base class detaches, because the release needs the graph pointer and the
    // zone number.
    if (getSceneGraph() && zoneRangeStart() >= 0) {
        getSceneGraph()->releaseZoneRange(this);
    }
    Parent::detachFromSceneGraph();
}

void ZoneBox::setTransform(const Matrix44F& transform) {
    // The zone is given up before the box changes and claimed after it, so the graph never holds a
    // claim made for the old placement. Outside a graph only the transform is set, and the server
    // still marks the placement for its clients.
    SceneGraph* graph = getSceneGraph();
    if (graph && zoneRangeStart() >= 0) {
        graph->releaseZoneRange(this);
    }
    Parent::setTransform(transform);
    applyRenderTransform(transform);
    if (graph) {
        graph->claimZoneRange(this, 1);
    }
    if (isServerObject()) {
        markDirty(SceneRectangle::PlacementMask);
    }
}

U32 ZoneBox::nextFreeMask() const {
    // SceneRectangle's mask bits are used in this class's updates, so a derived class must start
    // with the first bit after them.
    return SceneRectangle::NextFreeMask;
}

U32 ZoneBox::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    SceneRectangle::packPlacement(this, mask, stream);
    return retry;
}

void ZoneBox::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (!SceneRectangle::unpackPlacement(this, stream)) {
        NetConnection::setPacketError("ZoneBox::unpackUpdate: short update");
    }
}

bool ZoneBox::findOverlappingZones(SceneObject* object, U32* zones, U32& count) {
    count = 0;
    const Box3F& other = object->getWorldBox();
    // A box wholly inside gives one zone and false, which ends the search; a partial overlap gives
    // one zone and true, so outer zones are added; a box elsewhere gives none and true.
    if (getWorldBox().containsBox(other)) {
        zones[count++] = U32(zoneRangeStart());
        return false;
    }
    if (getWorldBox().overlapsBox(other)) {
        zones[count++] = U32(zoneRangeStart());
    }
    return true;
}

U32 ZoneBox::zoneOfPoint(const Point3F& point) {
    return getWorldBox().containsPoint(point) ? U32(zoneRangeStart()) : 0;
}

bool ZoneBox::scopeZones(const Point3F& viewPoint, F32, U8* zoneStates) {
    // A viewer inside scopes this zone and also the zone the box itself lies in, if it has one. A
    // viewer outside marks nothing here.
    if (getWorldBox().containsPoint(viewPoint)) {
        zoneStates[zoneRangeStart()] = 1;
        const S32 outer = zoneOfRef(0);
        if (outer >= 0) {
            zoneStates[outer] = 1;
        }
    }
    return true;
}

bool ZoneBox::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The graph may reach the box more than once in a pass; the remembered pass and key let only
    // the first call set the zone state and queue an image.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (zoneRangeStart() >= 0 && U32(zoneRangeStart()) < pass->zoneStateCount()) {
        SceneRenderPass::ZoneState& state = pass->zoneState(U32(zoneRangeStart()));
        state = pass->baseState();
        state.render = true;
        state.clipPlanesValid = false;
    }
    if (SceneRectangle::isShown() && pass->isObjectVisible(this)) {
        SceneRectangle::queueImage(this, pass);
    }
    return false;
}

void ZoneBox::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    SceneRectangle::draw(this, pass);
}
