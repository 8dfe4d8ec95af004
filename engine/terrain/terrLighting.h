// The terrain light map's texel packing, shared by the light-map march and its tests.
#pragma once

#include "math/mColor.h"
#include "platform/types.h"

// Blue in bits 15-11, green 10-6, red 5-1 (each component clamped to 0..1, times 31,
// truncated), bit 0 set.
U16 packLightMapTexel(const ColorF& color);
