// SplashData: the datablock of the splash a shape makes entering water.
#pragma once

#include "game/gameBaseData.h"

class SplashData : public GameBaseData {
public:
    DECLARE_CONOBJECT(SplashData, GameBaseData);
};

DECLARE_DATABLOCK_PTR_TYPE(SplashData);

// The object as a SplashData, or null when it is none (or null).
SplashData* asSplashData(SimObject* object);
