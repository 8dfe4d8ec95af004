// DecalData: the datablock of a decal laid on surfaces (footprints, marks).
#pragma once

#include "game/gameBaseData.h"

class DecalData : public GameBaseData {
public:
    DECLARE_CONOBJECT(DecalData, GameBaseData);
};

DECLARE_DATABLOCK_PTR_TYPE(DecalData);

// The object as a DecalData, or null when it is none (or null).
DecalData* asDecalData(SimObject* object);
