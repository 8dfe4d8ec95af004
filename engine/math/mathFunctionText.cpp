// Reading and writing the script math functions' vector and transform texts.
#include "math/mathFunctionText.h"

#include "console/consoleTypeText.h"
#include "math/mQuat.h"
#include "math/mathBackend.h"
#include "platform/platformString.h"

namespace MathText {

// Converts between script text and the float, point and matrix values the math functions compute
// with. Reading is a scan straight into the fields with scanString's result ignored, so a short or
// unreadable text raises no error. readTransform and transformText are counterparts, one building
// a matrix from position, axis and angle and the other taking it apart again.
F32 readFloat(const char* text) {
    F32 value = 0.0f;
    scanString(text, "%f", &value);
    return value;
}

Point2F readPoint2F(const char* text) {
    Point2F p;
    scanString(text, "%f %f", &p.x, &p.y);
    return p;
}

Point3F readPoint3F(const char* text) {
    Point3F p;
    scanString(text, "%f %f %f", &p.x, &p.y, &p.z);
    return p;
}

Matrix44F readTransform(const char* text) {
    Point3F position;
    // A text such as "1 2 3" fills only the position, so the axis and angle need defined starting
    // values before toMatrix reads them.
    AngleAxis4F rotation(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
    scanString(text, "%g %g %g %g %g %g %g", &position.x, &position.y, &position.z,
               &rotation.axis.x, &rotation.axis.y, &rotation.axis.z, &rotation.angle);
    Matrix44F m;
    rotation.toMatrix(m);
    // The position goes in last because toMatrix is handed the whole matrix, translation column
    // included.
    m.setColumn(3, position);
    return m;
}

const char* pointText(const Point3F& p) {
    return Con::formatReturnText(ResultSize, "%g %g %g", double(p.x), double(p.y), double(p.z));
}

const char* transformText(const Matrix44F& m) {
    Point3F position;
    m.getColumn(3, position);
    AngleAxis4F rotation;
    rotation.setFromMatrix(m);
    // The portable normalisation turns a zero axis into 0 0 1, so the printed axis still has
    // length 1.
    MathBackend::point3FNormalize(rotation.axis);
    return Con::formatReturnText(ResultSize, "%g %g %g %g %g %g %g", double(position.x),
                                 double(position.y), double(position.z), double(rotation.axis.x),
                                 double(rotation.axis.y), double(rotation.axis.z),
                                 double(rotation.angle));
}

} // namespace MathText
