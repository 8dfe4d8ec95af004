// The small texts native code passes to script callbacks: an object's id, a number and a
// point, each in a buffer of its own on the caller's stack, so a callback that calls back in
// leaves the caller's arguments alone.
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

// One number: "%d" of an S32, "%u" of a U32, and a floating value in "%g" unless another
// format of one number is given ("%f", "%.3f", ...).
struct NumberText {
    explicit NumberText(S32 number) { formatBuffer(text, sizeof(text), "%d", number); }
    explicit NumberText(U32 number) { formatBuffer(text, sizeof(text), "%u", number); }
    explicit NumberText(F64 number, const char* format = "%g") {
        formatBuffer(text, sizeof(text), format, number);
    }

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
