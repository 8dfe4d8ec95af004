// ShapeBase: objects mounted on numbered mount nodes, the tick order a mount sets, the mount
// callbacks and the queries of the mounted list.
#include "game/shapeBase.h"

#include "console/callbackText.h"
#include "core/log.h"
#include "lighting/lightingAddOn.h"
#include "platform/platformString.h"

void ShapeBase::callMountScript(const char* method, ShapeBase* mount, S32 node) {
    if (!mount) {
        return;
    }
    const Con::IdText mountId(mount);
    const Con::NumberText nodeText{S32(node)};
    callDataBlockScript(method, mountId.text, nodeText.text);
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

// A node past the mount points mounts on node 0; the rider's callback hears the node given.
// A rider is ticked after its mount, unless it drives the mount.
void ShapeBase::mountObject(ShapeBase* object, U32 node) {
    if (!object) {
        return;
    }
    if (object->carries(this)) {
        Con::logError("ShapeBase::mountObject: %s cannot ride on %s, which rides on it",
                      object->debugString(), debugString());
        return;
    }
    object->unmount();
    object->mConvexRing.destroyChain(); // a rider's convexes start over on its mount
    object->mMount.object = this;
    object->mMount.node = node < ShapeBaseData::MountPointCount ? S32(node) : 0;
    object->mMount.link = mMount.list;
    mMount.list = object;
    if (object != mControllingObject) {
        object->tickAfter(this);
    }
    object->addDeleteWatch(this);
    object->markDirty(MountedMask);
    object->onMount(this, S32(node));
}

void ShapeBase::unmountObject(ShapeBase* object) {
    if (!object || object->mMount.object != this) {
        return;
    }
    for (ShapeBase** link = &mMount.list; *link; link = &(*link)->mMount.link) {
        if (*link == object) {
            *link = object->mMount.link;
            break;
        }
    }
    if (object != mControllingObject) {
        object->clearTickAfter();
    }
    const S32 node = object->mMount.node;
    object->mConvexRing.destroyChain();
    object->removeDeleteWatch(this);
    object->mMount.object = nullptr;
    object->mMount.link = nullptr;
    object->mMount.node = -1;
    object->markDirty(MountedMask);
    object->onUnmount(this, node);
}

void ShapeBase::unmount() {
    if (mMount.object) {
        mMount.object->unmountObject(this);
    }
}

void ShapeBase::suspendCollisionWithMount() {
    suspendCollision();
    if (mMount.object) {
        mMount.object->suspendCollision();
    }
}

void ShapeBase::resumeCollisionWithMount() {
    if (mMount.object) {
        mMount.object->resumeCollision();
    }
    resumeCollision();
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

// ---- Lights that follow a shape -------------------------------------------------------------

namespace {

bool shapeMountTransform(SceneObject* object, U32 mountPoint, Matrix44F& out) {
    ShapeBase* shape = dynamic_cast<ShapeBase*>(object);
    if (!shape) {
        return false;
    }
    shape->getMountTransform(mountPoint, &out);
    return true;
}

// A registration record, as the program starts (the game library is linked whole): the
// lighting add-on's lights and the game's own take a shape's mount point through it.
struct MountTransformInstaller {
    MountTransformInstaller() { setMountTransformFunction(shapeMountTransform); }
} gMountTransformInstaller;

} // namespace
