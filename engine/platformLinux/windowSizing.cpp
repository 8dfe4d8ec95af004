// The aspect rule of the main window's client area.
#include "platformLinux/windowSizing.h"

namespace {

// Single-precision factors applied in this order, so that the sizes come out as the window
// always had them (0.1098901 rather than 1 / 9.1).
constexpr F32 Sixteenth = 0.0625f;
constexpr F32 AspectHeight = 9.1f;
constexpr F32 NinePointOneth = 0.1098901f;
constexpr F32 AspectWidth = 16.0f;

U32 difference(U32 a, U32 b) {
    return a > b ? a - b : b - a;
}

} // namespace

ClientSize keepClientAspect(ClientSize previous, ClientSize proposed) {
    if (difference(proposed.width, previous.width) >=
        difference(proposed.height, previous.height)) {
        return ClientSize{proposed.width, U32(F32(proposed.width) * Sixteenth * AspectHeight)};
    }
    return ClientSize{U32(F32(proposed.height) * NinePointOneth * AspectWidth), proposed.height};
}
