// Wardrobe and WardrobeDrawer: plain groups that the wardrobe scripts build their closets and
// drawers from.
#pragma once

#include "console/simGroup.h"

class Wardrobe : public SimGroup {
public:
    DECLARE_CONOBJECT(Wardrobe, SimGroup);
};

class WardrobeDrawer : public SimGroup {
public:
    DECLARE_CONOBJECT(WardrobeDrawer, SimGroup);
};
