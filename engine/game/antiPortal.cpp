// AntiPortal: adding, the placement update, its planes per view and the box test.
#include "game/antiPortal.h"

#include "core/bitStream.h"
#include "game/sceneRectangle.h"
#include "sceneGraph/sceneRenderPass.h"
#include "sim/netConnection.h"
#include "sim/objectTypes.h"

IMPLEMENT_CO_DATABLOCK(AntiPortalData);
IMPLEMENT_CO_NETOBJECT(AntiPortal);

namespace {
// Tolerance for the side test in buildPlanes: a camera on the face, or less than 0.005 behind it,
// still counts as in front.
constexpr F32 BehindFace = -0.005f;
}

AntiPortal::AntiPortal() {
    addTypeMask(AntiPortalObjectType);
    setObjBox(SceneRectangle::objectBox());
    setActive(true);
}

bool AntiPortal::onAdd() {
    // The parent must accept the object first; if it fails, nothing has been put into the world
    // that would need taking out.
    if (!Parent::onAdd()) {
        return false;
    }
    addToWorld();
    return true;
}

void AntiPortal::onRemove() {
    removeFromWorld();
    Parent::onRemove();
}

bool AntiPortal::onNewDataBlock(GameBaseData* dataBlock) {
    // The cast also turns down a null block, before the parent can store it. The script callback
    // runs only once both checks have passed.
    if (!dynamic_cast<AntiPortalData*>(dataBlock) || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    scriptOnNewDataBlock();
    return true;
}

void AntiPortal::setTransform(const Matrix44F& transform) {
    Parent::setTransform(transform);
    // Only the server marks the placement for sending; clients receive it through unpackUpdate.
    if (isServerObject()) {
        markDirty(SceneRectangle::PlacementMask);
    }
}

U32 AntiPortal::nextFreeMask() const {
    // A derived class must take its own update bits from here on, or they would clash with the
    // placement bit.
    return SceneRectangle::NextFreeMask;
}

U32 AntiPortal::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    // The placement follows the parent's data, and unpackUpdate must read in the same order. Only
    // the parent's bits are returned for another try.
    SceneRectangle::packPlacement(this, mask, stream);
    return retry;
}

void AntiPortal::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    // After an error in the parent's part the stream position means nothing, so reading stops, and
    // the first error message is not overwritten.
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    if (!SceneRectangle::unpackPlacement(this, stream)) {
        NetConnection::setPacketError("AntiPortal::unpackUpdate: short update");
    }
}

bool AntiPortal::queueRenderImages(SceneRenderPass* pass, U32 stateKey, U32, bool) {
    // The object can be reached more than once in a pass; the same pass and key mean it has been
    // handled already.
    if (mLastRenderPass == pass && mLastRenderKey == stateKey) {
        return false;
    }
    mLastRenderPass = pass;
    mLastRenderKey = stateKey;
    if (SceneRectangle::isShown() && pass->isObjectVisible(this)) {
        SceneRectangle::queueImage(this, pass);
    }
    return false;
}

void AntiPortal::renderImage(SceneRenderPass* pass, SceneRenderImage*) {
    SceneRectangle::draw(this, pass);
}

void AntiPortal::buildPlanes(const Point3F& camera) {
    Point3F w[4];
    const Point3F& scale = getScale();
    // Scale is applied in object space, before the transform turns and moves the corner.
    for (U32 i = 0; i < 3; ++i) {
        const Point3F& c = SceneRectangle::Corners[i];
        getRenderTransform().transformPointTo(Point3F(c.x * scale.x, c.y * scale.y,
                                                      c.z * scale.z),
                                              w[i]);
    }
    // The fourth corner completes the parallelogram: (0,0,0), (1,0,0) and (0,0,1) give (1,0,1).
    w[3] = w[2] + w[1] - w[0];
    mPlanes[0].setFromThreePoints(w[0], w[1], w[2]);
    // The four edges are walked one way round, 0 to 1 to 3 to 2 and back to 0, so the side normals
    // agree. Swapping two points in one call would turn that plane round and break the box test.
    mPlanes[1].setFromThreePoints(camera, w[2], w[0]);
    mPlanes[2].setFromThreePoints(camera, w[1], w[3]);
    mPlanes[3].setFromThreePoints(camera, w[3], w[2]);
    mPlanes[4].setFromThreePoints(camera, w[0], w[1]);
    // Seen from behind, all five planes are negated together, d included, so occludesBox can use
    // the same test from either side.
    if (mPlanes[0].distanceTo(camera) <= BehindFace) {
        for (Plane3F& plane : mPlanes) {
            plane = Plane3F(-plane.x, -plane.y, -plane.z, -plane.d);
        }
    }
}

bool AntiPortal::occludesBox(const Point3F& centre, const Point3F& a1, const Point3F& a2,
                             const Point3F& a3) const {
    if (isServerObject()) {
        return false;
    }
    // buildPlanes must have run for the current view first. A box that merely straddles one plane
    // is partly visible and is not culled, so the first plane without a -1 settles it.
    for (const Plane3F& plane : mPlanes) {
        if (plane.classifyBox(centre, a1, a2, a3) != -1) {
            return false;
        }
    }
    return true;
}

// The object's scaled box carried by its render transform, as centre and half axes.
bool AntiPortal::occludes(SceneRenderPass*, SceneObject* object) {
    const Box3F& box = object->getObjBox();
    const Point3F& scale = object->getScale();
    const Matrix44F& transform = object->getRenderTransform();
    // A box from (0,0,0) to (2,2,4) has half size (1,1,2) and its middle at (1,1,2); the middle
    // need not be the object's origin.
    const Point3F half = (box.max - box.min) * 0.5f;
    const Point3F mid = (box.max + box.min) * 0.5f;
    Point3F centre;
    transform.transformPointTo(Point3F(mid.x * scale.x, mid.y * scale.y, mid.z * scale.z),
                               centre);
    Point3F axes[3];
    for (U32 i = 0; i < 3; ++i) {
        // Columns 0 to 2 are the object's axes in the world. Each is stretched below by half size
        // times scale: half 1 at scale 3 gives a half axis of length 3.
        transform.getColumn(i, axes[i]);
    }
    return occludesBox(centre, axes[0] * (half.x * scale.x), axes[1] * (half.y * scale.y),
                       axes[2] * (half.z * scale.z));
}
