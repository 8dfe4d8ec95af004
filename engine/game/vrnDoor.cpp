// VrnDoor: its datablock check, adding and the datablock's script callbacks.
#include "game/vrnDoor.h"

#include "sim/objectTypes.h"

// Sets up a static shape that is ghosted to clients and accepts only its own datablock class. The
// datablock's script callback runs wherever a datablock is set, while the add callback runs on the
// server alone, once the door is in the world.
IMPLEMENT_CO_DATABLOCK(VrnDoorData);
IMPLEMENT_CO_NETOBJECT(VrnDoor);

VrnDoor::VrnDoor() {
    addTypeMask(StaticObjectType | StaticShapeObjectType);
    setNetFlags(Ghostable);
}

bool VrnDoor::onNewDataBlock(GameBaseData* dataBlock) {
    if (!dynamic_cast<VrnDoorData*>(dataBlock) || !Parent::onNewDataBlock(dataBlock)) {
        return false;
    }
    scriptOnNewDataBlock();
    return true;
}

bool VrnDoor::onAdd() {
    if (!Parent::onAdd() || !dynamic_cast<VrnDoorData*>(getDataBlock())) {
        return false;
    }
    addToWorld();
    if (isServerObject()) {
        scriptOnAdd();
    }
    return true;
}
