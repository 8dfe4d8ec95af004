// The replicators' ground test and placement rings.
#include "game/fx/fxReplicatorPlacement.h"

#include "math/mScalar.h"
#include "platform/glEntryTable.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "sim/rayHitInfo.h"
#include "sim/sceneObject.h"

#include <cmath>

namespace {

// Finds ground with vertical ray casts and draws the placement rings, keeping no state between
// calls. The ground test filters the first hit by its type bits, casts again without water when
// the surface itself is refused, and applies the slope limit to whichever hit is left.
constexpr F32 RayTop = 2000.0f;
constexpr U32 GroundMask = StaticObjectType | TerrainObjectType | InteriorObjectType |
                           WaterObjectType;
constexpr U32 GroundBelowWaterMask = StaticObjectType | TerrainObjectType | InteriorObjectType;

} // namespace

bool findReplicatorGround(Container& container, const Point3F& p,
                          const ReplicatorGroundRules& rules, RayHitInfo& hit) {
    // p.z plays no part: the whole column from 2000 down to -2000 is searched, and ground outside
    // it is not found.
    const Point3F start(p.x, p.y, RayTop);
    const Point3F end(p.x, p.y, -RayTop);
    if (!container.rayCast(start, end, GroundMask, &hit) || !hit.object) {
        return false;
    }
    const U32 type = hit.object->getTypeMask();
    if (((type & TerrainObjectType) && !rules.allowOnTerrain) ||
        ((type & InteriorObjectType) && !rules.allowOnInteriors) ||
        ((type & StaticTSObjectType) && !rules.allowOnStatics) ||
        ((type & WaterObjectType) && !rules.allowOnWater)) {
        return false;
    }
    if ((type & WaterObjectType) && !rules.allowWaterSurface) {
        RayHitInfo below;
        if (!container.rayCast(start, end, GroundBelowWaterMask, &below)) {
            return false;
        }
        hit = below;
    }
    // For a unit normal this is the cosine of the slope limit: 30 degrees asks for a z of at least
    // sin 60 = 0.866, and 90 accepts anything down to a vertical face.
    return hit.normal.z >= std::sin((90.0f - F32(rules.allowedTerrainSlope)) * Math::DegreesToRadians);
}

void drawReplicatorRings(const U32 inner[2], const U32 outer[2], U32 height,
                         const ColorF& colour, U32 rotation) {
    const F32 halfHeight = F32(height) * 0.5f;
    for (const U32* radius : {inner, outer}) {
        if (radius[0] == 0 && radius[1] == 0) {
            continue;
        }
        glBegin(GL_TRIANGLE_STRIP);
        for (U32 i = rotation; i < rotation + 360; ++i) {
            const F32 a = -F32(i) * Math::DegreesToRadians;
            const F32 x = std::cos(a) * F32(radius[0]);
            const F32 y = std::sin(a) * F32(radius[1]);
            // Subtracting the rotation ties the fade to the strip's start: 90 steps in, alpha is
            // 0.25 wherever the start angle lies.
            glColor4f(colour.red, colour.green, colour.blue, F32(i - rotation) / 360.0f);
            glVertex3f(x, y, -halfHeight);
            glVertex3f(x, y, halfHeight);
        }
        glEnd();
    }
}
