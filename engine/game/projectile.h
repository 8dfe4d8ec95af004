// ProjectileData: the datablock of a projectile: what a weapon image fires.
#pragma once

#include "game/gameBaseData.h"

class ProjectileData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ProjectileData, GameBaseData);
};

DECLARE_DATABLOCK_PTR_TYPE(ProjectileData);

// The object as a ProjectileData, or null when it is none (or null).
ProjectileData* asProjectileData(SimObject* object);
