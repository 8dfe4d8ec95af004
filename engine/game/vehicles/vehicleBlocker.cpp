// VehicleBlocker: its box, its place in the world, its convex and its update.
#include "game/vehicles/vehicleBlocker.h"

#include "collision/boxConvex.h"
#include "console/consoleTypes.h"
#include "core/bitStream.h"
#include "math/mathTypes.h"
#include "sim/netConnection.h"

#include <cmath>

// Gives a box a place in the world and offers it to collision queries as a convex. onAdd builds
// the object box from mDimensions and enters the world; collectConvexes then creates a BoxConvex
// for a working list that reaches the box, and mConvexList keeps these so they can be destroyed
// with the blocker. packUpdate and unpackUpdate carry transform, scale and dimensions to clients,
// in an order both must share.
IMPLEMENT_CO_NETOBJECT(VehicleBlocker);

namespace {

bool finite(const F32* values, U32 count) {
    for (U32 i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

VehicleBlocker::VehicleBlocker() {
    setNetFlags(Ghostable | ScopeAlways);
    setTypeMask(VehicleBlockerObjectType);
}

VehicleBlocker::~VehicleBlocker() {
    mConvexList.destroyChain();
}

// Dimensions (2, 3, 4) give the box (-2, -3, 0) to (2, 3, 4): 4 wide, 6 deep and 4 high.
Box3F VehicleBlocker::boxOf(const Point3F& d) {
    return Box3F(Point3F(-d.x, -d.y, 0.0f), Point3F(d.x, d.y, d.z));
}

void VehicleBlocker::registerFields() {
    Parent::registerFields();
    declareScalarField("dimensions", TypePoint3F, Offset(mDimensions, VehicleBlocker));
}

bool VehicleBlocker::onAdd() {
    if (!Parent::onAdd()) {
        return false;
    }
    // The world box is derived from the object box, so the object box is set first.
    setObjBox(boxOf(mDimensions));
    recomputeWorldBox();
    applyRenderTransform(getTransform());
    addToWorld();
    return true;
}

void VehicleBlocker::onRemove() {
    mConvexList.destroyChain();
    removeFromWorld();
    Parent::onRemove();
}

void VehicleBlocker::collectConvexes(const Box3F& query, Convex* convexList) {
    mConvexList.purgeOrphans();
    // A working list that already holds this blocker's convex gets no second one.
    if (!query.overlapsBox(getWorldBox()) ||
        convexList->findInWorkingSet(this, BoxConvexType)) {
        return;
    }
    BoxConvex* convex = new BoxConvex;
    convex->setOwner(this);
    convex->setFromBox(getObjBox());
    mConvexList.enlist(convex);
    convexList->pairWith(convex);
}

U32 VehicleBlocker::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 retry = Parent::packUpdate(connection, mask, stream);
    const Matrix44F& transform = getTransform();
    // The mask is not consulted here: after the parent's data an update carries 16 matrix floats
    // and then 6 more, 22 in all.
    for (U32 i = 0; i < 16; ++i) {
        stream->write(transform.m[i]);
    }
    const Point3F& scale = getScale();
    for (F32 value : {scale.x, scale.y, scale.z, mDimensions.x, mDimensions.y, mDimensions.z}) {
        stream->write(value);
    }
    return retry;
}

void VehicleBlocker::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    if (stream->hasError() || NetConnection::getPacketError()[0]) {
        return;
    }
    Matrix44F transform;
    for (U32 i = 0; i < 16; ++i) {
        stream->read(&transform.m[i]);
    }
    F32 values[6];
    for (F32& value : values) {
        stream->read(&value);
    }
    if (stream->hasError()) {
        return;
    }
    // The box, scale and transform are set only once all 22 values have arrived and are finite, so
    // a refused update leaves the old ones in place.
    if (!finite(transform.m, 16) || !finite(values, 6)) {
        NetConnection::setPacketError("VehicleBlocker::unpackUpdate: bad placement");
        return;
    }
    mDimensions.set(values[3], values[4], values[5]);
    setObjBox(boxOf(mDimensions));
    setScale(Point3F(values[0], values[1], values[2]));
    setTransform(transform);
}
