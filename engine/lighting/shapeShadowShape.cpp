// ShapeShadow: drawing a shape instance into the one-bit mask at a coarse detail, through
// the renderer the shapes' library installs.
#include "lighting/shapeShadow.h"

#include <algorithm>

namespace {
// Passes a shape to the installed renderer to draw it into the shared mask, which clearMask must
// have sized for this shadow beforehand.
const ShapeShadowRenderer* gRenderer = nullptr;
} // namespace

void ShapeShadow::setShapeRenderer(const ShapeShadowRenderer* renderer) {
    // Only the pointer is kept, so the caller's table must outlive its use.
    gRenderer = renderer;
}

S32 ShapeShadow::selectShapeDetail(TSShapeInstance* instance, F32 projectedSize, S32 maximum) {
    if (!gRenderer) {
        return maximum;
    }
    S32 detail = gRenderer->detailForSize(instance, projectedSize * gShadowDetail.shadowSizeFactor);
    // Lower numbers are finer. With a maximum of 2, a pick of 0 becomes 2, or 1 if the shape has
    // just two details.
    if (detail < maximum) {
        detail = std::min(gRenderer->detailCount(instance) - 1, maximum);
    }
    return detail;
}

void ShapeShadow::renderShapeIntoMask(TSShapeInstance* instance, const Matrix44F& transform,
                                      const Point3F& scale, F32 projectedSize) {
    if (!instance || size == 0 || !gRenderer) {
        return;
    }
    const S32 detail = selectShapeDetail(instance, projectedSize, gShadowDetail.shadowMaxDetail);
    gRenderer->renderIntoMask(instance, detail, maskProjection(transform, scale), S32(size),
                              maskBits());
}
