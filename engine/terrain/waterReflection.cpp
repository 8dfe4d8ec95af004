// The installed source of the water's reflection picture.
#include "terrain/waterReflection.h"

namespace WaterReflections {

namespace {
Source gSource = nullptr;
}

void install(Source source) {
    gSource = source;
}

bool current(WaterReflection& reflection) {
    return gSource && gSource(reflection) && reflection.glName != 0;
}

} // namespace WaterReflections
