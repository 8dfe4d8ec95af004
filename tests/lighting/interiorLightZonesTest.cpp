// The zone trim of a dynamic light's interior surfaces: surfaces of zone 0 stand in the
// instance's own zone, the others in the instance's zone range; only lights restricted to
// their zones trim.
#include "lighting/interiorLightZones.h"

#include "sceneGraph/lightManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

TEST(InteriorLightZonesTest, ARestrictedLightKeepsOnlyTheSurfacesOfItsZones) {
    // Surfaces 0 and 3 outside every zone, 1 in interior zone 1, 2 in zone 2, 4 in zone 3.
    const S32 zones[5] = {-1, 0, 1, -1, 2};
    InteriorSurfaceZones map;
    map.zones = zones;
    map.count = 5;
    map.zoneBase = 10;
    map.outsideZone = 4;
    EXPECT_EQ(surfaceZone(map, 0), 4);
    EXPECT_EQ(surfaceZone(map, 2), 11);
    EXPECT_EQ(surfaceZone(map, 9), 4); // unknown surfaces count as outside

    struct Case {
        bool restricted;
        S32 zone0;
        S32 zone1;
        std::vector<U32> kept;
    };
    const Case cases[] = {
        {false, 11, -1, {0, 1, 2, 3, 4}},
        {true, 11, -1, {2}},
        {true, 4, 12, {0, 3, 4}},
        {true, 7, 8, {}},
    };
    for (const Case& c : cases) {
        LightDescription light;
        light.kvDiffuseRestrictZone = c.restricted;
        light.zone[0] = c.zone0;
        light.zone[1] = c.zone1;
        std::vector<U32> surfaces = {0, 1, 2, 3, 4};
        surfaces.resize(filterSurfacesByLightZone(surfaces.data(), 5, light, map));
        std::sort(surfaces.begin(), surfaces.end());
        EXPECT_EQ(surfaces, c.kept) << c.restricted << " " << c.zone0 << " " << c.zone1;
    }
}
