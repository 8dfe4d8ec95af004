// spkEase: a sinusoidal ease from a to b as t runs over [0, 1]: the speed rises from 0 over
// [0, easeInEnd], stays constant to easeOutStart and falls back to 0 by 1, with value and
// speed continuous throughout (0 <= easeInEnd <= easeOutStart <= 1).
#pragma once

#include "platform/types.h"

namespace spkEase {
F32 eval(F32 t, F32 a, F32 b, F32 easeInEnd, F32 easeOutStart);
}
