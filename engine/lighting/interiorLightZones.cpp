/*
 * Finds the scene zone each surface of a placed interior lies in and uses it to thin a surface
 * list for a zone-restricted light.
 */
#include "lighting/interiorLightZones.h"

#include "sceneGraph/lightManager.h"

S32 surfaceZone(const InteriorSurfaceZones& map, U32 surface) {
    if (surface >= map.count || map.zones[surface] == -1) {
        return map.outsideZone;
    }
    return map.zones[surface] + map.zoneBase;
}

U32 filterSurfacesByLightZone(U32* surfaces, U32 count, const LightDescription& light,
                              const InteriorSurfaceZones& map) {
    if (!light.kvDiffuseRestrictZone) {
        return count;
    }
    for (U32 i = 0; i < count;) {
        if (light.affectsZone(surfaceZone(map, surfaces[i]))) {
            ++i;
        } else {
            // The swapped-in entry is still untested, so i stays put; the list's order is lost.
            surfaces[i] = surfaces[--count];
        }
    }
    return count;
}
