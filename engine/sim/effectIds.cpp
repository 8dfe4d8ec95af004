// The process's effect-id counter.
#include "sim/effectIds.h"

namespace EffectIds {

namespace {
U16 gLast = 0;
} // namespace

U16 next() {
    gLast = gLast >= Last ? 1 : U16(gLast + 1);
    return gLast;
}

} // namespace EffectIds
