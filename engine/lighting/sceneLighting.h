// SceneLighting: lights the mission again, for example after the light-map textures came
// back from a lost rendering context. Only the request exists so far: a run is asked for
// and logged, and nothing is lit yet.
#pragma once

#include "platform/types.h"

class SceneLighting {
public:
    // Flag of a relight asked for by the interior light maps once textures are back.
    static constexpr U32 RelightAfterResurrect = 4;

    // Starts a lighting run that calls the script function callback (none: no call) when
    // done; whether a run was started.
    static bool lightScene(const char* callback, U32 flags);
    // True while a lighting run is under way; the 3-D views draw nothing meanwhile.
    static bool isLighting() { return smLighting; }

private:
    static bool smLighting;
};
