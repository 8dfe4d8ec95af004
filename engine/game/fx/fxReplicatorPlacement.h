// What the foliage and shape replicators share: the ground test of a placement spot and the
// rotating, fading rings that show the placement area in the editors.
#pragma once

#include "math/mColor.h"
#include "math/mPoint.h"
#include "platform/types.h"

class Container;
struct RayHitInfo;

// Which ground a replicated item may stand on.
struct ReplicatorGroundRules {
    bool allowOnTerrain;
    bool allowOnInteriors;
    bool allowOnStatics;
    bool allowOnWater;
    bool allowWaterSurface;
    S32 allowedTerrainSlope; // degrees
};

// Casts down through the container at p's x and y for accepted ground: the hit object's
// type allowed, water looked through unless its surface is allowed, the slope within the
// limit. True with the hit.
bool findReplicatorGround(Container& container, const Point3F& p,
                          const ReplicatorGroundRules& rules, RayHitInfo& hit);

// The inner and outer rings (each skipped when both its radii are 0) as triangle strips in
// the current model-view, their alpha rising around from the rotation's start angle.
void drawReplicatorRings(const U32 inner[2], const U32 outer[2], U32 height,
                         const ColorF& colour, U32 rotation);
