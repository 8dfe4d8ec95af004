// The small texts native code passes to script callbacks: an object's id and a point, each
// in a buffer of its own on the caller's stack, so a callback that calls back in leaves the
// caller's arguments alone.
#pragma once

#include "console/consoleTypeText.h"
#include "console/simObject.h"
#include "math/mPoint.h"
#include "platform/platformString.h"

namespace Con {

// The id in decimal; empty for no object.
struct IdText {
    explicit IdText(const SimObject* object) {
        if (object) {
            formatBuffer(text, sizeof(text), "%u", U32(object->getId()));
        }
    }
    explicit IdText(S32 number) { formatBuffer(text, sizeof(text), "%d", number); }

    char text[NumberTextSize] = "";
};

// The coordinates separated by single blanks: "%g" each unless a format is given.
struct PointText {
    explicit PointText(const Point3F& point, const char* format = "%g %g %g") {
        formatBuffer(text, sizeof(text), format, double(point.x), double(point.y), double(point.z));
    }
    explicit PointText(const Point2I& point) {
        formatBuffer(text, sizeof(text), "%d %d", point.x, point.y);
    }

    char text[3 * NumberTextSize] = "";
};

} // namespace Con
