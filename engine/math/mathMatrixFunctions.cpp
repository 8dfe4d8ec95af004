// The transform script math functions. A transform is seven numbers "x y z ax ay az angle":
// a position, a rotation axis and an angle in radians; "MatrixCreate" alone takes its angle
// in degrees.
#include "console/callStack.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "core/log.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "math/mathBackend.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"

#include <cmath>

using MathText::pointText;
using MathText::readPoint3F;
using MathText::readTransform;
using MathText::ResultSize;
using MathText::transformText;

// Builds, combines and applies transforms passed between script calls as text. The multiplying
// functions parse their transforms into matrices with readTransform, compute, and format the
// result with transformText or pointText, so nothing is kept between calls. The two MatrixCreate
// functions instead write the seven numbers directly, without building a matrix. Vectors and
// points are the second argument, after the transform.
ConsoleFunction(MatrixCreate, const char*, 3, 3, "") {
    const Point3F position = readPoint3F(argv[1]);
    AngleAxis4F rotation(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
    scanString(argv[2], "%g %g %g %g", &rotation.axis.x, &rotation.axis.y, &rotation.axis.z,
               &rotation.angle);
    // The axis is passed on as given and only the angle is converted: "0 0 2 90" yields the axis 0
    // 0 2 and the angle 1.5708.
    return Con::formatReturnText(ResultSize, "%g %g %g %g %g %g %g", double(position.x),
                                 double(position.y), double(position.z), double(rotation.axis.x),
                                 double(rotation.axis.y), double(rotation.axis.z),
                                 double(F32(degreesToRadians(rotation.angle))));
}

// The rotation's axis is left as the conversion gives it, not normalised.
ConsoleFunction(MatrixCreateFromEuler, const char*, 2, 2, "") {
    Quat4F q;
    // The three angles become a quaternion first, and the axis and angle are taken from that; the
    // position is always written as zeros.
    q.setFromEuler(readPoint3F(argv[1]));
    AngleAxis4F rotation;
    rotation.setFromQuat(q);
    return Con::formatReturnText(ResultSize, "0 0 0 %g %g %g %g", double(rotation.axis.x),
                                 double(rotation.axis.y), double(rotation.axis.z),
                                 double(rotation.angle));
}

ConsoleFunction(MatrixMultiply, const char*, 3, 3, "") {
    const Matrix44F left = readTransform(argv[1]);
    const Matrix44F right = readTransform(argv[2]);
    Matrix44F product;
    // Matrices act on column vectors, so the product applies the right transform first and then
    // the left; swapping the arguments generally changes the result.
    MathBackend::matrixMultiply(left, right, product);
    return transformText(product);
}

// The rotation alone, without the position.
ConsoleFunction(MatrixMulVector, const char*, 3, 3, "") {
    Point3F v = readPoint3F(argv[2]);
    readTransform(argv[1]).rotateVector(v);
    return pointText(v);
}

// Unlike MatrixMulVector this includes the translation: with a transform that only moves by 1 0 0,
// the point 2 0 0 becomes 3 0 0, while a vector would stay 2 0 0.
ConsoleFunction(MatrixMulPoint, const char*, 3, 3, "") {
    Point3F p = readPoint3F(argv[2]);
    readTransform(argv[1]).transformPointInPlace(p);
    return pointText(p);
}

ConsoleFunction(GetEulers, const char*, 2, 2, "") {
    const Matrix44F m = readTransform(argv[1]);
    const F32 x = -std::atan2(m.m[9], std::sqrt(m.m[5] * m.m[5] + m.m[1] * m.m[1]));
    const F32 z = F32(-std::atan2(-m.m[1], m.m[5]) + 1.570796326795);
    return Con::formatReturnText(ResultSize, "%g %g %g", double(x), double(m.m[8]), double(z));
}

ConsoleFunction(EulersToMatrix, const char*, 2, 2, "") {
    Con::logDebug("not sure this math is correct - it doesn't seem to be idempotent w/ "
                  "GetEulers(). %s",
                  Con::getCallStackString(-1, nullptr, 0));
    Matrix44F m;
    // The angles are in radians, and the matrix has no translation, so the resulting text begins
    // with a zero position.
    MathBackend::eulerToMatrix(readPoint3F(argv[1]), m);
    return transformText(m);
}
