// The wardrobe's group classes.
#include "game/wardrobe.h"

IMPLEMENT_CONOBJECT(Wardrobe);
IMPLEMENT_CONOBJECT(WardrobeDrawer);
