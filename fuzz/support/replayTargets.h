// The fuzz targets the replay program holds: each target's entry points, renamed in its own
// file (replayTarget.cpp.in) and listed by name (replayTargets.cpp.in).
#pragma once

#include "fuzzSeeds.h"

#include <cstddef>
#include <cstdint>

struct ReplayTarget {
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    int (*initialize)(int* argc, char*** argv); // null when the target has none
    void (*writeSeeds)(FuzzSeeds& seeds);       // null when the target has none
};

extern const ReplayTarget replayTargets[];
extern const size_t replayTargetCount;
