// ShapeBaseImageData: the datablock of an image a shape object carries in one of its two
// image slots (a tool, a weapon, a held item).
#pragma once

#include "game/gameBaseData.h"

class ShapeBaseImageData : public GameBaseData {
public:
    DECLARE_CONOBJECT(ShapeBaseImageData, GameBaseData);

    enum LightType : S32 { NoLight = 0, ConstantLight = 1, PulsingLight = 2, WeaponFireLight = 3 };

    // How an image in a slot lights its surroundings.
    S32 lightType = NoLight;
};

DECLARE_DATABLOCK_PTR_TYPE(ShapeBaseImageData);

// The object as a ShapeBaseImageData, or null when it is none (or null).
ShapeBaseImageData* asShapeBaseImageData(SimObject* object);
