// ShapeBase: objects mounted on numbered mount nodes, the mount callbacks and the queries
// of the mounted list.
#include "game/shapeBase.h"

#include "platform/platformString.h"

void ShapeBase::callMountScript(const char* method, ShapeBase* mount, S32 node) {
    if (!mount) {
        return;
    }
    char mountId[16];
    char nodeText[16];
    formatBuffer(mountId, sizeof(mountId), "%d", S32(mount->getId()));
    formatBuffer(nodeText, sizeof(nodeText), "%d", node);
    callDataBlockScript(method, mountId, nodeText);
}

void ShapeBase::onMount(ShapeBase* mount, S32 node) {
    callMountScript("onMount", mount, node);
}

void ShapeBase::onUnmount(ShapeBase* mount, S32 node) {
    callMountScript("onUnmount", mount, node);
}

bool ShapeBase::carries(const ShapeBase* object) const {
    for (const ShapeBase* link = object; link; link = link->mMount.object) {
        if (link == this) {
            return true;
        }
    }
    return false;
}

void ShapeBase::mountObject(ShapeBase* object, U32 node) {
    if (!object || node >= ShapeBaseData::MountPointCount || object->carries(this)) {
        return;
    }
    if (object->mMount.object == this && object->mMount.node == S32(node)) {
        return;
    }
    object->unmount();
    object->mConvexRing.destroyChain(); // a rider's convexes start over on its mount
    object->mMount.object = this;
    object->mMount.node = S32(node);
    object->mMount.link = mMount.list;
    mMount.list = object;
    object->addDeleteWatch(this);
    object->markDirty(MountedMask);
    object->onMount(this, S32(node));
}

void ShapeBase::unmount() {
    ShapeBase* mount = mMount.object;
    if (!mount) {
        return;
    }
    for (ShapeBase** link = &mount->mMount.list; *link; link = &(*link)->mMount.link) {
        if (*link == this) {
            *link = mMount.link;
            break;
        }
    }
    const S32 node = mMount.node;
    mConvexRing.destroyChain();
    removeDeleteWatch(mount);
    mMount.object = nullptr;
    mMount.link = nullptr;
    mMount.node = -1;
    markDirty(MountedMask);
    onUnmount(mount, node);
}

S32 ShapeBase::getMountedObjectCount() const {
    S32 count = 0;
    for (const ShapeBase* rider = mMount.list; rider; rider = rider->mMount.link) {
        ++count;
    }
    return count;
}

ShapeBase* ShapeBase::getMountedObject(S32 index) const {
    ShapeBase* rider = index >= 0 ? mMount.list : nullptr;
    for (; rider && index > 0; --index) {
        rider = rider->mMount.link;
    }
    return rider;
}

S32 ShapeBase::getMountedObjectNode(S32 index) const {
    const ShapeBase* rider = getMountedObject(index);
    return rider ? rider->mMount.node : -1;
}

ShapeBase* ShapeBase::getMountNodeObject(S32 node) const {
    for (ShapeBase* rider = mMount.list; rider; rider = rider->mMount.link) {
        if (rider->mMount.node == node) {
            return rider;
        }
    }
    return nullptr;
}
