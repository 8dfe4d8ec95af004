// The picture of the world mirrored in the water, which the game view named "PlayGui" draws
// into a texture of its own: the water's shader samples it. The views sit above this library,
// so the view's library installs the source that finds it.
#pragma once

#include "platform/types.h"

struct WaterReflection {
    U32 glName = 0;
    // The part of the texture the picture fills (its sides padded up to powers of two).
    F32 widthRatio = 1.0f;
    F32 heightRatio = 1.0f;
};

namespace WaterReflections {

using Source = bool (*)(WaterReflection& reflection);

void install(Source source);
// The reflection to draw with; false when no view offers one.
bool current(WaterReflection& reflection);

} // namespace WaterReflections
