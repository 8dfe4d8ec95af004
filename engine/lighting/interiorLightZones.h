// The scene zones of a placed interior's surfaces, for dynamic lights that reach only their
// own zones.
#pragma once

#include "platform/types.h"

struct LightDescription;

struct InteriorSurfaceZones {
    // Per surface: its zone in the interior minus one, or -1 outside every zone.
    const S32* zones = nullptr;
    U32 count = 0;
    // The scene zone of interior zone 1, and the instance's own scene zone.
    S32 zoneBase = 0;
    S32 outsideZone = 0;
};

// A surface outside every zone (or unknown) lies in the instance's own zone.
S32 surfaceZone(const InteriorSurfaceZones& map, U32 surface);
// When the light reaches only its zones, removes every listed surface whose zone is not one
// of them by swapping in the last entry; the new count.
U32 filterSurfacesByLightZone(U32* surfaces, U32 count, const LightDescription& light,
                              const InteriorSurfaceZones& map);
