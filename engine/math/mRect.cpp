// Fitting a RectF into another.
#include "math/mRect.h"

namespace {

// Where a span of size starts within room: at 0, centred or at the far end.
F32 placeAlong(F32 room, F32 size, S32 mode) {
    if (mode < 0) {
        return 0.0f;
    }
    return mode == 0 ? (room - size) / 2.0f : room - size;
}

} // namespace

bool RectF::fitInside(const RectF& target, S32 mode) {
    if (extent.x == 0.0f || extent.y == 0.0f || target.extent.x == 0.0f ||
        target.extent.y == 0.0f) {
        extent = target.extent;
        return false;
    }
    const F32 aspect = extent.x / extent.y;
    if (target.extent.x / target.extent.y < aspect) {
        extent.set(target.extent.x, target.extent.x / aspect);
        point.set(0.0f, placeAlong(target.extent.y, extent.y, mode));
    } else {
        extent.set(aspect * target.extent.y, target.extent.y);
        point.set(placeAlong(target.extent.x, extent.x, mode), 0.0f);
    }
    point = point + target.point;
    return true;
}
