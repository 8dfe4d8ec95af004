// DebrisData: the datablock of the debris pieces thrown off a destroyed shape.
#pragma once

#include "game/gameBaseData.h"

class DebrisData : public GameBaseData {
public:
    DECLARE_CONOBJECT(DebrisData, GameBaseData);
};

DECLARE_DATABLOCK_PTR_TYPE(DebrisData);

// The object as a DebrisData, or null when it is none (or null).
DebrisData* asDebrisData(SimObject* object);
