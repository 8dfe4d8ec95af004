// The vector, box, rectangle and intersection script math functions. Vectors are three
// numbers "x y z" and 2-D points two; numbers a text does not hold are 0.
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "math/mBox.h"
#include "math/mPlane.h"
#include "math/mQuat.h"
#include "math/mRect.h"
#include "math/mathBackend.h"
#include "math/mathFunctionText.h"
#include "math/mathUtils.h"
#include "platform/platformString.h"

using MathText::pointText;
using MathText::readFloat;
using MathText::readPoint2F;
using MathText::readPoint3F;
using MathText::ResultSize;

namespace {

// Six numbers: two corners, in any order.
Box3F readBoxCorners(const char* text) {
    Point3F a;
    Point3F b;
    scanString(text, "%f %f %f %f %f %f", &a.x, &a.y, &a.z, &b.x, &b.y, &b.z);
    Box3F box(a, a);
    box.growToIncludePoint(b);
    return box;
}

Point3F componentProduct(const Point3F& a, const Point3F& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

const char* point2Text(const Point2F& p) {
    return Con::formatReturnText(ResultSize, "%g %g", double(p.x), double(p.y));
}

} // namespace

ConsoleFunction(mNormalizePointToBox, const char*, 3, 3, "") {
    return pointText(readBoxCorners(argv[2]).normalizePoint(readPoint3F(argv[1])));
}

ConsoleFunction(mUnnormalizePointFromBox, const char*, 3, 3, "") {
    return pointText(readBoxCorners(argv[2]).unnormalizePoint(readPoint3F(argv[1])));
}

// Six numbers: the minimum, then the maximum.
ConsoleFunction(getBoxCenter, const char*, 2, 2, "") {
    Box3F box;
    scanString(argv[1], "%f %f %f %f %f %f", &box.min.x, &box.min.y, &box.min.z, &box.max.x,
               &box.max.y, &box.max.z);
    return pointText(box.center());
}

// size (width height) fitted into target (x y width height, or only width height) by mode:
// at the left or top below 0, centred at 0, at the right or bottom above 0. A target of two
// numbers gives the fitted width and height only.
ConsoleFunction(mFitRectInRect, const char*, 3, 4, "") {
    RectF size;
    scanString(argv[1], "%f %f", &size.extent.x, &size.extent.y);
    RectF target;
    const S32 read = scanString(argv[2], "%f %f %f %f", &target.point.x, &target.point.y,
                                &target.extent.x, &target.extent.y);
    const bool shortForm = read < 4;
    if (shortForm) {
        target = RectF(Point2F(0.0f, 0.0f), target.point);
    }
    size.fitInside(target, argc > 3 ? stringToInt(argv[3]) : 0);
    if (shortForm) {
        return Con::formatReturnText(ResultSize, "%g %g", double(size.extent.x),
                                     double(size.extent.y));
    }
    return Con::formatReturnText(ResultSize, "%g %g %g %g", double(size.point.x),
                                 double(size.point.y), double(size.extent.x),
                                 double(size.extent.y));
}

ConsoleFunction(VectorAdd, const char*, 3, 3, "") {
    return pointText(readPoint3F(argv[1]) + readPoint3F(argv[2]));
}

ConsoleFunction(VectorSub, const char*, 3, 3, "") {
    return pointText(readPoint3F(argv[1]) - readPoint3F(argv[2]));
}

ConsoleFunction(VectorConvolve, const char*, 3, 3, "") {
    return pointText(componentProduct(readPoint3F(argv[1]), readPoint3F(argv[2])));
}

// A zero component of the divisor gives an infinity or not-a-number.
ConsoleFunction(VectorConvolveInverse, const char*, 3, 3, "") {
    const Point3F a = readPoint3F(argv[1]);
    const Point3F b = readPoint3F(argv[2]);
    return pointText(Point3F(a.x / b.x, a.y / b.y, a.z / b.z));
}

ConsoleFunction(VectorScale, const char*, 3, 3, "") {
    return pointText(readPoint3F(argv[1]) * stringToFloat(argv[2]));
}

ConsoleFunction(VectorInterp, const char*, 4, 4, "") {
    const Point3F a = readPoint3F(argv[1]);
    const Point3F b = readPoint3F(argv[2]);
    return pointText(a + (b - a) * readFloat(argv[3]));
}

// A zero vector stays zero.
ConsoleFunction(VectorNormalize, const char*, 2, 2, "") {
    Point3F v = readPoint3F(argv[1]);
    if (v.length() != 0.0f) {
        MathBackend::point3FNormalize(v);
    }
    return pointText(v);
}

ConsoleFunction(VectorDot, F32, 3, 3, "") {
    return mDot(readPoint3F(argv[1]), readPoint3F(argv[2]));
}

ConsoleFunction(VectorCross, const char*, 3, 3, "") {
    Point3F cross;
    mCrossProduct(readPoint3F(argv[1]), readPoint3F(argv[2]), cross);
    return pointText(cross);
}

ConsoleFunction(VectorDist, F32, 3, 3, "") {
    return (readPoint3F(argv[1]) - readPoint3F(argv[2])).length();
}

ConsoleFunction(VectorDistSquared, F32, 3, 3, "") {
    return (readPoint3F(argv[1]) - readPoint3F(argv[2])).lengthSquared();
}

ConsoleFunction(VectorLen, F32, 2, 2, "") {
    return readPoint3F(argv[1]).length();
}

ConsoleFunction(VectorLenSquared, F32, 2, 2, "") {
    return readPoint3F(argv[1]).lengthSquared();
}

// The axes of the rotation "ax ay az angle" (radians): columns 0, 1 and 2 of its matrix.
ConsoleFunction(VectorOrthoBasis, const char*, 2, 2, "") {
    AngleAxis4F rotation(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
    scanString(argv[1], "%f %f %f %f", &rotation.axis.x, &rotation.axis.y, &rotation.axis.z,
               &rotation.angle);
    Matrix44F m;
    rotation.toMatrix(m);
    return Con::formatReturnText(ResultSize, "%g %g %g %g %g %g %g %g %g", double(m(0, 0)),
                                 double(m(1, 0)), double(m(2, 0)), double(m(0, 1)), double(m(1, 1)),
                                 double(m(2, 1)), double(m(0, 2)), double(m(1, 2)),
                                 double(m(2, 2)));
}

ConsoleFunction(VectorAngleBetween, F32, 3, 3, "") {
    return mAngleBetween(readPoint3F(argv[1]), readPoint3F(argv[2]));
}

// Where the line through lineStart and lineEnd meets the plane through planePoint; a
// parallel line gives a point 1e20 lengths along it.
ConsoleFunction(intersectPlaneLine, const char*, 5, 5, "") {
    Plane3F plane;
    plane.setFromPointNormal(readPoint3F(argv[1]), readPoint3F(argv[2]));
    const Point3F start = readPoint3F(argv[3]);
    const Point3F end = readPoint3F(argv[4]);
    return pointText(start + (end - start) * plane.segmentFraction(start, end));
}

ConsoleFunction(intersectLineLine2D, const char*, 5, 5, "") {
    Point2F crossing;
    mIntersectLineLine(readPoint2F(argv[1]), readPoint2F(argv[2]), readPoint2F(argv[3]),
                       readPoint2F(argv[4]), crossing);
    return point2Text(crossing);
}

ConsoleFunction(intersectLineSegmentLineSegment2D, const char*, 5, 5, "") {
    Point2F crossing;
    mIntersectLineSegmentLineSegment(readPoint2F(argv[1]), readPoint2F(argv[2]),
                                     readPoint2F(argv[3]), readPoint2F(argv[4]), crossing);
    return point2Text(crossing);
}
