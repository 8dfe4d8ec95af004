// ExplosionData: the datablock of an explosion: the effect made where a shape is destroyed or a projectile hits.
#pragma once

#include "game/gameBaseData.h"

class ExplosionData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ExplosionData, GameBaseData);
};

DECLARE_DATABLOCK_PTR_TYPE(ExplosionData);

// The object as a ExplosionData, or null when it is none (or null).
ExplosionData* asExplosionData(SimObject* object);
