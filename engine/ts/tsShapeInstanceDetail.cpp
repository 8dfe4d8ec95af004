// TSShapeInstance: the choice of the detail level to draw, by projected size or by screen
// error, from a distance or from the GL view, under the cap of finest levels never drawn;
// and the script function that picks which details draw the toon outline.
#include "ts/tsShapeInstance.h"

#include "console/consoleFunctions.h"
#include "core/log.h"
#include "dgl/viewGL.h"
#include "math/mScalar.h"
#include "platform/platformString.h"

#include <cmath>

namespace {

constexpr F32 CoarsestErrorFactor = 200.0f;
constexpr F32 DetailErrorFactor = 10.0f;
constexpr F32 SmallestSizeSpan = 0.01f;

// Results the callers cannot draw (-1, or past the last) fold into the last detail.
S32 foldIntoDetails(S32 detail, S32 count) {
    return U32(detail) >= U32(count) ? count - 1 : detail;
}

} // namespace

ConsoleFunction(setToonLODMode, void, 2, 2, "(int mode)") {
    const S32 mode = stringToInt(argv[1]);
    if (U32(mode) > 2) {
        Con::logWarning("setToonLODMode: unknown mode: %s", argv[1]);
        return;
    }
    TSShapeInstance::smToonLODMode = mode;
}

void TSShapeInstance::selectDetail(S32 detail, F32 fraction) {
    currentDetail = detail;
    intraDetail = Math::clampUnitOrZero(fraction);
    applySkipCap();
}

void TSShapeInstance::applySkipCap() {
    const S32 cap = shape && shape->smallestVisibleDL < smSkipRenderDLs ? shape->smallestVisibleDL
                                                                        : smSkipRenderDLs;
    if (currentDetail >= 0 && currentDetail < cap) {
        currentDetail = cap;
        intraDetail = 1.0f;
    }
}

S32 TSShapeInstance::selectDetailBySize(F32 pixelSize) {
    const S32 count = detailCount();
    if (count == 0 || !(pixelSize > shape->smallestVisibleSize)) {
        currentDetail = -1;
        intraDetail = 0.0f;
        return -1;
    }
    const auto size = [this](S32 i) { return shape->details[U32(i)].size; };
    const S32 current = currentDetail;
    const bool stays = (current == 0 && pixelSize > size(0)) ||
                       (current > 0 && current < count && pixelSize > size(current) &&
                        pixelSize <= size(current - 1));
    S32 i = current;
    if (!stays) {
        // A level of negative size (a collision detail) ends the walk.
        i = 0;
        while (pixelSize <= size(i) && i + 1 < count && size(i + 1) >= 0.0f) {
            ++i;
        }
    }
    const F32 c = size(i);
    const F32 d = i > 0 ? size(i - 1) : 2.0f * c;
    currentDetail = i;
    intraDetail = Math::clampUnitOrZero(d - c > SmallestSizeSpan ? (pixelSize - c) / (d - c) : 1.0f);
    applySkipCap();
    return currentDetail;
}

S32 TSShapeInstance::selectDetailByError(F32 errorBudget) {
    S32 i = shape && detailCount() > 0 ? shape->smallestVisibleDL : -1;
    if (i < 0) {
        currentDetail = i;
        intraDetail = 0.0f;
        return currentDetail;
    }
    const auto error = [this](S32 level) { return shape->details[U32(level)].averageError; };
    F32 a = CoarsestErrorFactor * error(i);
    if (errorBudget > a) {
        currentDetail = i;
        intraDetail = 0.0f;
        return currentDetail;
    }
    F32 c = DetailErrorFactor * error(i);
    while (errorBudget <= c) {
        a = c;
        if (--i < 0) {
            currentDetail = 0;
            intraDetail = 1.0f;
            return currentDetail;
        }
        c = DetailErrorFactor * error(i);
    }
    currentDetail = i;
    intraDetail = Math::clampUnitOrZero(1.0f - (errorBudget - c) / (a - c));
    return currentDetail;
}

// projectedSize is already in pixels (it carries the world-to-screen scale); the pixel
// scale, 1 for every viewport, keeps it so.
S32 TSShapeInstance::chooseDetailForDistance(F32 distance) {
    const F32 pixels = ViewGL::getPixelScale() *
                       ViewGL::projectedSize(distance, shape ? shape->radius : 0.0f) *
                       smDetailAdjust;
    return foldIntoDetails(selectDetailBySize(pixels), detailCount());
}

S32 TSShapeInstance::chooseDetailForView(bool unitScale) {
    if (detailCount() == 0) {
        return selectDetailBySize(0.0f);
    }
    if (shape->smallestVisibleDL >= 0 && shape->details[0].maxError >= 0.0f) {
        return chooseDetailByError(unitScale);
    }
    const F32 pixels = ViewGL::getPixelScale() *
                       ViewGL::projectedSize(viewDistance(unitScale), shape->radius) *
                       smDetailAdjust;
    return selectDetailBySize(pixels);
}

S32 TSShapeInstance::chooseDetailByError(bool unitScale) {
    const F32 pixelsPerUnit =
        ViewGL::getPixelScale() * ViewGL::projectedSize(viewDistance(unitScale), 1.0f);
    // At the eye (no projected size) nothing is too fine.
    const F32 budget = pixelsPerUnit > 0.0f ? smScreenError / pixelsPerUnit : 0.0f;
    return foldIntoDetails(selectDetailByError(budget), detailCount());
}

F32 TSShapeInstance::viewDistance(bool unitScale) const {
    Matrix44F modelview;
    ViewGL::readModelview(modelview);
    Point3F centre;
    modelview.transformPointTo(shape ? shape->center : Point3F(), centre);
    F32 scaleSquared = 1.0f;
    if (!unitScale) {
        scaleSquared = 0.0f;
        for (U32 r = 0; r < 3; ++r) {
            const Point3F row(modelview(r, 0), modelview(r, 1), modelview(r, 2));
            scaleSquared = row.lengthSquared() > scaleSquared ? row.lengthSquared() : scaleSquared;
        }
    }
    // A degenerate view matrix measures as unscaled.
    return centre.length() / std::sqrt(scaleSquared > 0.0f ? scaleSquared : 1.0f);
}
