// SceneObject updates: the dynamic-content flag and the inventory nugget, sent with every
// update whatever its mask.
#include "sim/sceneObject.h"

#include "console/consoleVariables.h"
#include "core/bitStream.h"

// Sends and receives SceneObject's own part of an update, which follows whatever the parent class
// writes. The flag for dynamic content comes first, then a bit that tells whether a nugget is
// present, and the remaining values only if it is. unpackUpdate reads the same sequence into
// locals and touches the members once the stream has shown no error. A change to the order, width
// or condition of a value has to be made in both methods.
U32 SceneObject::packUpdate(NetConnection* connection, U32 mask, BitStream* stream) {
    const U32 remaining = Parent::packUpdate(connection, mask, stream);
    stream->writeBool(isDynamicContent());
    // An ID of 0 counts as a nugget; only negative ones end the record here, after two bits.
    if (stream->writeBool(mInventoryNuggetID >= 0)) {
        stream->write(mInventoryNuggetID);
        stream->write(mInventoryNuggetSKU);
        stream->writeBool(mInventoryNuggetIsOwned);
        stream->writeBool(mInventoryNuggetFreeRotate);
        stream->writeBool(mIsSpaceUsable);
        stream->writeBool(mSimpleCollision);
    }
    return remaining;
}

void SceneObject::unpackUpdate(NetConnection* connection, BitStream* stream) {
    Parent::unpackUpdate(connection, stream);
    const bool dynamicContent = stream->readBool();
    if (!stream->readBool()) {
        if (stream->hasError()) {
            return;
        }
        setDynamicContent(dynamicContent);
        mInventoryNuggetID = -1;
        mInventoryNuggetSKU = -1;
        mInventoryNuggetIsOwned = false;
        mInventoryNuggetFreeRotate = false;
        mSimpleCollision = false;
        return;
    }
    S32 nuggetID = 0;
    S32 nuggetSKU = 0;
    stream->read(&nuggetID);
    stream->read(&nuggetSKU);
    const bool isOwned = stream->readBool();
    const bool freeRotate = stream->readBool();
    const bool spaceUsable = stream->readBool();
    const bool simpleCollision = stream->readBool();
    // A cut update changes nothing; the connection drops the packet.
    if (stream->hasError()) {
        return;
    }
    setDynamicContent(dynamicContent);
    mInventoryNuggetID = nuggetID;
    mInventoryNuggetSKU = nuggetSKU;
    mInventoryNuggetIsOwned = isOwned;
    mInventoryNuggetFreeRotate = freeRotate;
    mIsSpaceUsable = spaceUsable;
    mSimpleCollision = simpleCollision;
    // Either the editing variable or the received flag is enough to make the object usable. A
    // variable that does not exist counts as false.
    if (Con::getVariableBool("$CS_EditingCustomSpace", false) || mIsSpaceUsable) {
        addTypeMask(UsableObjectType);
    }
}
