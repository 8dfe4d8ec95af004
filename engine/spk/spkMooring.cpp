// spkMooringData: fields and stream; spkMooring: its networking, ghost update, constraint
// source registration and axis marker.
#include "spk/spkMooring.h"

#include "console/consoleTypes.h"
#include "console/dataBlockFields.h"
#include "core/bitStream.h"
#include "dgl/viewGL.h"
#include "math/mMatrix.h"
#include "platform/glEntryTable.h"
#include "sceneGraph/sceneRenderImage.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"

// Carries a mooring's transform from the server to its ghosts and lets a ghost offer itself to a
// choreographer. setTransform marks the transform dirty, packUpdate writes it, and unpackUpdate
// reads it back in the same order and moves the ghost. The source record read on the way is used
// later by advanceFrame, which does the registering. Apart from this, an optional axis marker is
// queued and drawn with plain lines.
IMPLEMENT_CO_DATABLOCK(spkMooringData);
IMPLEMENT_DATABLOCK_PTR_TYPE(spkMooringData);

namespace {

typedef DataBlockField::Wire W;

const DataBlockField SpkMooringDataFields[] = {
    dataBlockField("displayAxisMarker", TypeBool, Offset(displayAxisMarker, spkMooringData))
        .sent(W::BoolByte, 1),
    dataBlockField("trackPosOnly", TypeBool, Offset(trackPosOnly, spkMooringData))
        .sent(W::BoolByte, 2),
    dataBlockField("networking", TypeS8, Offset(networking, spkMooringData)).sent(W::Byte, 3),
};

const DataBlockFieldList SpkMooringDataFieldList = dataBlockFieldList(SpkMooringDataFields);

} // namespace

void spkMooringData::registerFields() {
    Parent::registerFields();
    declareFieldList(SpkMooringDataFieldList);
}

void spkMooringData::packToStream(BitStream* stream) {
    Parent::packToStream(stream);
    packDataBlockFields(SpkMooringDataFieldList, this, stream);
}

void spkMooringData::unpackFromStream(BitStream* stream) {
    Parent::unpackFromStream(stream);
    unpackDataBlockFields(SpkMooringDataFieldList, this, stream);
}

// ---- spkMooring ---------------------------------------------------------------------------

IMPLEMENT_CO_NETOBJECT(spkMooring);

namespace {

// The net flags of a mooring an adapter makes, from its datablock's networking mode.
U32 netFlagsFor(U32 networking) {
    // The order of the tests sets the precedence: a mode with both the SCOPE_ALWAYS and GHOSTABLE
    // bits becomes scope-always, and SERVER_ONLY matters only when neither is set. A mode of 0
    // matches none of them and ends as a client's local object.
    if (networking & spkEffectDefs::SCOPE_ALWAYS) {
        return NetObject::ScopeAlways | NetObject::Ghostable;
    }
    if (networking & spkEffectDefs::GHOSTABLE) {
        return NetObject::Ghostable;
    }
    if (!(networking & spkEffectDefs::SERVER_ONLY)) {
        return NetObject::IsGhost; // a local object of one client
    }
    // Server-only: neither ghostable nor a ghost, so no client is sent the object.
    return 0;
}

} // namespace

spkMooring::spkMooring() {
    // Drops whatever flags the base constructors set, so that exactly the set given next remains.
    clearNetFlags(~0u);
    setNetFlags(GhostNetFlags);
}

spkMooring::spkMooring(U32 networking, U32 choreographerId, StringTableEntry sourceName) {
    // Clearing first matters most for a server-only mooring, whose mode adds no flags of its own.
    clearNetFlags(~0u);
    setNetFlags(netFlagsFor(networking));
    mConstraintSource.set(choreographerId, sourceName);
}

void spkMooring::registerFields() {
    Parent::registerFields();
}

bool spkMooring::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The object box takes the same half length as the marker lines, so it just encloses them:
    // from -0.5 to 0.5 on each axis. The box has to be set before the world box is computed from
    // it, and both before the object enters the world.
    const F32 h = MarkerHalfLength;
    setObjBox(Box3F(Point3F(-h, -h, -h), Point3F(h, h, h)));
    recomputeWorldBox();
    addToWorld();
    return true;
}

void spkMooring::onRemove() {
    // Undoes onAdd in reverse: out of the world first, then the parent's removal.
    removeFromWorld();
    Parent::onRemove();
}

bool spkMooring::onNewDataBlock(GameBaseData* dataBlock) {
    auto* data = dynamic_cast<spkMooringData*>(dataBlock);
    if (!data || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    // Stored only after the type check and the parent's acceptance, so a refused datablock leaves
    // the previous pointer in place.
    mMooringData = data;
    return true;
}

void spkMooring::advanceFrame(F32 seconds) {
    Parent::advanceFrame(seconds);
    // Asked on each frame rather than once on unpacking, so the registration can wait until it is
    // possible.
    mConstraintSource.registerWhenReady(this);
}

void spkMooring::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    markDirty(TransformMask);
}

U32 spkMooring::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retMask = Parent::packUpdate(connection, mask, stream);
    // Called for every update, not only the first, because unpackUpdate reads this record
    // unconditionally; the flag tells pack whether this is the initial one.
    mConstraintSource.pack((mask & InitialUpdateMask) != 0, stream);
    if (stream->writeBool((mask & TransformMask) != 0)) {
        if (mMooringData && mMooringData->trackPosOnly) {
            stream->writePoint3F(getPosition());
        } else {
            stream->writeTransformQuat(getTransform());
        }
    }
    return retMask;
}

void spkMooring::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After a failed parent read the remaining bits cannot be trusted to line up, so the ghost
    // keeps its source and place.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    mConstraintSource.unpack(stream);
    if (!stream->readBool()) {
        return;
    }
    // Must match the test in packUpdate, including the full form when there is no datablock. If
    // the two ends disagreed, the reader would take a different number of bits than was written.
    if (mMooringData && mMooringData->trackPosOnly) {
        Point3F position;
        if (stream->readPoint3F(&position)) {
            setPosition(position);
        }
        return;
    }
    Matrix44F transform;
    stream->readTransformQuat(transform);
    // The stream is checked after the read, so a cut-off transform is not applied.
    if (!stream->hasError()) {
        setTransform(transform);
        // Also moves the render transform, which renderImage draws with, so the marker shows the
        // received place at once.
        applyRenderTransform(transform);
    }
}

bool spkMooring::queueRenderImages(SceneRenderPass* pass, U32, U32, bool) {
    if (!mMooringData || !mMooringData->displayAxisMarker || !pass->isObjectVisible(this)) {
        return false;
    }
    SceneRenderImage* image = new SceneRenderImage;
    image->obj = this;
    pass->queueImage(image);
    return false;
}

void spkMooring::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    pass->applyProjection();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    ViewGL::multiplyCurrentMatrix(getRenderTransform());
    const Point3F& scale = getScale();
    glScalef(scale.x, scale.y, scale.z);
    // Texturing would tint the lines by the bound texture; without it they show their plain
    // colours: x red, y green, z blue.
    glDisable(GL_TEXTURE_2D);
    const F32 h = MarkerHalfLength;
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(-h, 0.0f, 0.0f);
    glVertex3f(h, 0.0f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, -h, 0.0f);
    glVertex3f(0.0f, h, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, -h);
    glVertex3f(0.0f, 0.0f, h);
    glEnd();
    // The current colour outlives glEnd, so it goes back to white lest later drawing inherit the
    // blue of the last line.
    glColor3f(1.0f, 1.0f, 1.0f);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
