// The mask renderer of shape shadows: a shape instance's detail choice and its shadow
// raster.
#include "ts/tsShadowMaskRenderer.h"

#include "lighting/shapeShadow.h"
#include "ts/tsShapeInstance.h"

namespace {

// Selecting moves the instance's own detail; the shape keeps the one it was drawn at.
S32 detailForSize(TSShapeInstance* instance, F32 projectedSize) {
    const S32 drawnDetail = instance->currentDetailIndex();
    const F32 drawnFraction = instance->currentDetailFraction();
    const S32 detail = instance->selectDetailBySize(projectedSize);
    instance->selectDetail(drawnDetail, drawnFraction);
    return detail;
}

S32 detailCount(const TSShapeInstance* instance) {
    return instance->detailCount();
}

void renderIntoMask(TSShapeInstance* instance, S32 detail, const Matrix44F& projection, S32 size,
                    U32* bits) {
    instance->renderShadow(detail, projection, size, bits);
}

const ShapeShadowRenderer Renderer = {detailForSize, detailCount, renderIntoMask};

} // namespace

void installShadowMaskRenderer() {
    ShapeShadow::setShapeRenderer(&Renderer);
}
