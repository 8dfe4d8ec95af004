// spkZodiacList: this frame's zodiac ground decals. Nothing fills the list yet, so every
// drawing operation finds it empty.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Interior;
class SceneObject;
struct ZodiacMask;

class spkZodiacList {
public:
    // Draws this frame's interior zodiacs onto the interior's detail level.
    static void renderOnInterior(SceneObject* interior, const Matrix44F& worldToObject,
                                 const Point3F& scale, const Box3F& objectBox,
                                 const Interior* level);

    static void updateAngles(const Matrix44F& blockWorldToObject);
    // Draws this frame's zodiac triangles on the terrain.
    static void renderPolys();

    // The terrain renderer's feed: the number of terrain zodiacs, the bits of those that miss
    // a block, room for a batch's triangles and one triangle of a zodiac.
    static U32 terrainCount();
    static void clipToTerrainBlock(S32 level, S32 squareX, S32 squareY, ZodiacMask& mask);
    static void reservePolys(U32 count);
    static void addTriangle(const Point3F& a, const Point3F& b, const Point3F& c, U32 zodiac);

    // Empties this frame's lists before the effects refill them.
    static void clear();

    // Installs and removes the renderers' hooks.
    static void installHooks();
    static void removeHooks();
};
