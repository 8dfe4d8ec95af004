// ShapeShadow: the shape renderer's part of a shadow, drawing a shape instance into the
// one-bit mask at a coarse detail.
#include "lighting/shapeShadow.h"

#include "ts/tsShapeInstance.h"

#include <algorithm>

S32 ShapeShadow::selectShapeDetail(TSShapeInstance* instance, F32 projectedSize, S32 maximum) {
    // Selecting moves the instance's own detail; the shape keeps the one it was drawn at.
    const S32 drawnDetail = instance->currentDetailIndex();
    const F32 drawnFraction = instance->currentDetailFraction();
    S32 detail = instance->selectDetailBySize(projectedSize * gShadowDetail.shadowSizeFactor);
    instance->selectDetail(drawnDetail, drawnFraction);
    if (detail < maximum) {
        detail = std::min(instance->detailCount() - 1, maximum);
    }
    return detail;
}

void ShapeShadow::renderShapeIntoMask(TSShapeInstance* instance, const Matrix44F& transform,
                                      const Point3F& scale, F32 projectedSize) {
    if (!instance || size == 0) {
        return;
    }
    const S32 detail = selectShapeDetail(instance, projectedSize, gShadowDetail.shadowMaxDetail);
    instance->renderShadow(detail, maskProjection(transform, scale), S32(size), maskBits());
}
