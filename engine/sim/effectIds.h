// The effect ids of replicated objects: one 14-bit counter for the process, never 0.
#pragma once

#include "platform/types.h"

namespace EffectIds {

constexpr U16 Last = 0x3FFF;

// The next effect id; after Last it starts again at 1.
U16 next();

} // namespace EffectIds
