// VrnDoor: a door shape with a datablock class of its own and no behaviour of its own;
// scripts do the rest through the datablock's callbacks.
#pragma once

#include "game/shapeBase.h"
#include "game/shapeBaseData.h"

class VrnDoorData : public ShapeBaseData {
public:
    DECLARE_CONOBJECT(VrnDoorData, ShapeBaseData);
};

class VrnDoor : public ShapeBase {
public:
    DECLARE_CONOBJECT(VrnDoor, ShapeBase);

    VrnDoor();

    bool onNewDataBlock(GameBaseData* dataBlock) override;
    // In the world once added; the server tells the datablock ("onAdd").
    bool onAdd() override;
};
