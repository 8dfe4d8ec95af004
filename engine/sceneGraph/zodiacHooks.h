// ZodiacHooks: how the renderers below the effects pack reach its zodiac decals. The pack
// installs them at its start and removes them at its shutdown; without them no zodiac is
// drawn.
#pragma once

#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPoint.h"

class Interior;
class SceneObject;

struct ZodiacHooks {
    // Draws this frame's interior zodiacs onto one detail level of a placed interior.
    void (*renderOnInterior)(SceneObject* interior, const Matrix44F& worldToObject,
                             const Point3F& scale, const Box3F& objectBox, const Interior* level);
    // The terrain renderer's: this frame's angles under a block's world-to-object
    // transform, then, once after the terrain, the zodiac triangles gathered.
    void (*updateAngles)(const Matrix44F& blockWorldToObject);
    void (*renderPolys)();
};

// Null removes the hooks; the hooks must outlive their installation.
void setZodiacHooks(const ZodiacHooks* hooks);
const ZodiacHooks* zodiacHooks();
