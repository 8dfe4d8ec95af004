// kvDecalProjector: the server's projection ray, the ghost update, the client's owned decal
// and the editor's direction line.
#include "game/kvDecalProjector.h"

#include "console/sim.h"
#include "core/bitStream.h"
#include "core/log.h"
#include "game/decalData.h"
#include "game/decalManager.h"
#include "math/mFinite.h"
#include "math/mMatrix.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/container.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"

#include <cmath>

// Finds a surface along an object's z axis on the server and shows a decal there on each client.
// project() casts the ray and marks everything dirty; packUpdate() sends the transform and hit;
// unpackUpdate() checks and stores them, and refreshDecal() replaces the decal. An object not yet
// added only notes that a projection is pending, and the first packUpdate() carries it out. The
// decal needs a hit, a decal datablock and a decal manager, and without any of them none is laid.
// The editor line is separate from this and uses only the transform.
IMPLEMENT_CO_NETOBJECT(kvDecalProjector);

namespace {

constexpr U32 ProjectionMask = TerrainObjectType | InteriorObjectType;

// The point along the object's z axis at that distance from its position.
Point3F alongZ(const Matrix44F& transform, F32 distance) {
    // The offset is only rotated, so the object's position must be added separately.
    Point3F offset;
    transform.rotateVectorTo(Point3F(0.0f, 0.0f, distance), offset);
    Point3F position;
    transform.getColumn(3, position);
    return position + offset;
}

} // namespace

kvDecalProjector::kvDecalProjector() {
    setNetFlags(Ghostable | ScopeAlways);
    setTypeMask(StaticObjectType | StaticTSObjectType | StaticRenderedObjectType);
    // The box reaches along the editor line, so that the line is drawn while it is seen.
    setObjBox(Box3F(Point3F(-0.5f, -0.5f, -0.5f), Point3F(0.5f, 0.5f, EditorLineLength)));
}

bool kvDecalProjector::onNewDataBlock(GameBaseData* dataBlock) {
    // The type is checked before the parent accepts the block, so a block of another kind leaves
    // mDecalData as it was.
    DecalData* data = asDecalData(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    mDecalData = data;
    scriptOnNewDataBlock();
    return true;
}

bool kvDecalProjector::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The block may have been set without passing through onNewDataBlock(), so the typed pointer
    // is taken again.
    mDecalData = asDecalData(mDataBlock);
    recomputeWorldBox();
    addToWorld();
    if (isGhost()) {
        // A ghost can receive its first update before it is added; unpackUpdate() lays no decal
        // then, so it is laid here.
        refreshDecal();
    }
    return true;
}

void kvDecalProjector::onRemove() {
    // The manager holds the decal under this object as owner, so it must go while the object still
    // exists.
    if (isGhost()) {
        removeDecals();
    }
    removeFromWorld();
    Parent::onRemove();
}

// Before the object is added the ray waits for its first update, when the world around it
// has been loaded.
void kvDecalProjector::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    if (isProperlyAdded()) {
        project();
    } else {
        mProjectionPending = true;
    }
}

void kvDecalProjector::inspectPostApply() {
    Parent::inspectPostApply();
    // Edited fields may have moved the ray, so the hit is worked out again and sent.
    project();
}

// ---- Projection -----------------------------------------------------------------------------

void kvDecalProjector::project() {
    // The old hit is cleared first, so a ray that finds nothing leaves no stale point behind.
    mDropped = false;
    mPoint.set(0.0f, 0.0f, 0.0f);
    mNormal.set(0.0f, 0.0f, 0.0f);
    // A ghost casts no ray: its hit comes only from unpackUpdate().
    if (isGhost()) {
        return;
    }
    mProjectionPending = false;
    const Point3F start = getPosition();
    const Point3F end = alongZ(getTransform(), ProjectionLength);
    RayHitInfo hit;
    hit.clearForCast();
    if (!Container::serverContainer().rayCast(start, end, ProjectionMask, &hit)) {
        Con::logError("Error in _kvDropDecal: no drop object found.");
        // A miss is sent too, so that clients take away a decal laid for an earlier hit.
        markDirty(0xFFFFFFFFu);
        return;
    }
    mPoint = hit.point;
    mNormal = hit.normal;
    mDropped = true;
    markDirty(0xFFFFFFFFu);
}

// ---- Ghost update ---------------------------------------------------------------------------

U32 kvDecalProjector::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    // Must come before the writes below, so that this very update carries the result of the ray.
    if (mProjectionPending && isServerObject()) {
        project();
    }
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    writeMatrix(*stream, getTransform());
    if (stream->writeBool(mDropped)) {
        stream->writePoint3F(mPoint);
        stream->writePoint3F(mNormal);
    }
    return retry;
}

// A transform or hit that is not finite is refused as a packet error and changes nothing.
void kvDecalProjector::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    // Everything is read into locals first; the members change only once the whole set has passed
    // the checks.
    Matrix44F transform;
    readMatrix(*stream, transform);
    Point3F point(0.0f, 0.0f, 0.0f);
    Point3F normal(0.0f, 0.0f, 0.0f);
    const bool dropped = stream->readBool();
    if (dropped) {
        stream->readPoint3F(&point);
        stream->readPoint3F(&normal);
    }
    if (stream->hasError()) {
        return;
    }
    if (!isFinite(transform) || !isFinite(point) || !isFinite(normal)) {
        NetConnection::setPacketError("kvDecalProjector::unpackUpdate: transform or hit is not "
                                      "finite");
        return;
    }
    // The parent's setter is called directly because this class's own leads to project(), which on
    // a ghost just clears the hit.
    Parent::setTransform(transform);
    mDropped = dropped;
    mPoint = point;
    mNormal = normal;
    mDecalData = asDecalData(mDataBlock);
    if (isProperlyAdded()) {
        refreshDecal();
    }
}

// ---- Client decal ---------------------------------------------------------------------------

void kvDecalProjector::removeDecals() {
    if (DecalManager* manager = DecalManager::instance()) {
        manager->removeOwnedDecals(this);
    }
}

void kvDecalProjector::refreshDecal() {
    // Removing comes before the checks, so repeated updates never pile up decals and a lost hit or
    // datablock leaves none.
    removeDecals();
    DecalManager* manager = DecalManager::instance();
    if (!manager || !mDecalData || !mDropped) {
        return;
    }
    Point3F direction;
    // The object's x axis sets the decal's direction on the surface, so turning the projector
    // about z turns the decal.
    getTransform().getColumn(0, direction);
    manager->addOwnedDecal(mPoint, direction, mNormal, getScale(), mDecalData, this);
}

// ---- Editor drawing -------------------------------------------------------------------------

bool kvDecalProjector::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The same pass and key mean this object was already handled, so the line is not queued twice.
    if (!isEditorActive() || (mLastRenderPass == pass && mLastRenderKey == stateKey)) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (!pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    image->isTranslucent = true;
    image->sortType = SceneRenderImage::EndSort;
    pass->queueImage(image);
    return false;
}

void kvDecalProjector::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    // The projection is saved because applyProjection() may change it; the pop at the end restores
    // it and leaves model view as the current matrix mode.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    const Point3F start = getPosition();
    const Point3F end = alongZ(getTransform(), EditorLineLength);
    glColor3f(0.0f, 1.0f, 0.0f);
    glBegin(GL_LINES);
    glVertex3f(start.x, start.y, start.z);
    glVertex3f(end.x, end.y, end.z);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
