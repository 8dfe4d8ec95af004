// The math console types. The point, rectangle and box types are lists of 32-bit
// components read and written in their field order; the two matrix types are views of one
// Matrix44F field: its translation column, and its rotation part as an axis and an angle in
// degrees. A value set in a shape the type does not accept logs the type's message and
// stays as it was (the rotation excepted: it becomes the identity).
#include "math/mathTypes.h"

#include "console/consoleBaseType.h"
#include "console/consoleTypeText.h"
#include "core/log.h"
#include "math/mBox.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mRect.h"
#include "math/mathBackend.h"
#include "platform/platformMemory.h"
#include "platform/platformString.h"

S32 TypePoint2I = -1;
S32 TypePoint2F = -1;
S32 TypePoint3F = -1;
S32 TypePoint4F = -1;
S32 TypeRectI = -1;
S32 TypeRectF = -1;
S32 TypeMatrixPosition = -1;
S32 TypeMatrixRotation = -1;
S32 TypeBox3F = -1;

// The list types work on the stored layout of their value types.
static_assert(sizeof(Point2I) == 2 * sizeof(S32), "Point2I is x, y");
static_assert(sizeof(Point2F) == 2 * sizeof(F32), "Point2F is x, y");
static_assert(sizeof(Point3F) == 3 * sizeof(F32), "Point3F is x, y, z");
static_assert(sizeof(Point4F) == 4 * sizeof(F32), "Point4F is x, y, z, w");
static_assert(sizeof(RectI) == 4 * sizeof(S32), "RectI is x, y, width, height");
static_assert(sizeof(RectF) == 4 * sizeof(F32), "RectF is x, y, width, height");
static_assert(sizeof(Box3F) == 6 * sizeof(F32), "Box3F is the minimum, then the maximum");
static_assert(sizeof(Matrix44F) == 16 * sizeof(F32), "Matrix44F is sixteen floats");

namespace {

constexpr U32 ValueTextSize = 256;
constexpr U32 MaxComponents = 6;

// One list type: how many components, integers or floats, the scan format of the one-text
// form, and whether one argument per component is accepted too.
struct ComponentList {
    S32* typeId;
    const char* typeName;
    const char* className;
    U32 count;
    bool integers;
    bool acceptsComponentArguments;
    const char* scanFormat;
    const char* message;
};

// clang-format off
const ComponentList Point2IList = {&TypePoint2I, "TypePoint2I", "Point2I", 2, true, true,
    "%d %d", "Point2I must be set as { x, y } or \"x y\""};
const ComponentList Point2FList = {&TypePoint2F, "TypePoint2F", "Point2F", 2, false, true,
    "%g %g", "Point2F must be set as { x, y } or \"x y\""};
const ComponentList Point3FList = {&TypePoint3F, "TypePoint3F", "Point3F", 3, false, true,
    "%g %g %g", "Point3F must be set as { x, y, z } or \"x y z\""};
const ComponentList Point4FList = {&TypePoint4F, "TypePoint4F", "Point4F", 4, false, true,
    "%g %g %g %g", "Point4F must be set as { x, y, z, w } or \"x y z w\""};
const ComponentList RectIList = {&TypeRectI, "TypeRectI", "RectI", 4, true, true,
    "%d %d %d %d", "RectI must be set as { x, y, w, h } or \"x y w h\""};
const ComponentList RectFList = {&TypeRectF, "TypeRectF", "RectF", 4, false, true,
    "%g %g %g %g", "RectF must be set as { x, y, w, h } or \"x y w h\""};
const ComponentList Box3FList = {&TypeBox3F, "TypeBox3F", "Box3F", 6, false, false,
    "%g %g %g %g %g %g", "Box3F must be set as \"xMin yMin zMin xMax yMax zMax\""};
// clang-format on

// The components are copied out of the field and back, whatever their type.
union Components {
    S32 ints[MaxComponents];
    F32 floats[MaxComponents];
};

class ComponentListType : public ConsoleBaseType {
public:
    explicit ComponentListType(const ComponentList& list)
        : ConsoleBaseType(S32(list.count * sizeof(S32)), list.typeId, list.typeName), mList(list) {}

    // One text is scanned, components it does not hold keeping their values; one argument
    // per component is converted one by one.
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        const bool perComponent = mList.acceptsComponentArguments && argc == S32(mList.count);
        if (argc != 1 && !perComponent) {
            Con::logInfo("%s", mList.message);
            return;
        }
        Components c;
        memoryCopy(&c, data, valueSize());
        if (argc == 1) {
            scan(argv[0], c);
        } else {
            for (U32 i = 0; i < mList.count; ++i) {
                if (mList.integers) {
                    c.ints[i] = stringToInt(argv[i]);
                } else {
                    c.floats[i] = stringToFloat(argv[i]);
                }
            }
        }
        memoryCopy(data, &c, valueSize());
    }

    const char* getData(void* data, const EnumTable*, U32) override {
        Components c;
        memoryCopy(&c, data, valueSize());
        char text[ValueTextSize] = "";
        U32 length = 0;
        for (U32 i = 0; i < mList.count && length < sizeof(text); ++i) {
            const char* separator = i == 0 ? "" : " ";
            const S32 written = mList.integers
                                    ? formatBuffer(text + length, sizeof(text) - length, "%s%d",
                                                   separator, c.ints[i])
                                    : formatBuffer(text + length, sizeof(text) - length, "%s%g",
                                                   separator, double(c.floats[i]));
            length = written < 0 ? U32(sizeof(text)) : length + U32(written);
        }
        return Con::copyToReturnText(text, ValueTextSize);
    }

    const char* getTypeClassName() override { return mList.className; }

private:
    void scan(const char* text, Components& c) const {
        if (mList.integers) {
            scanString(text, mList.scanFormat, &c.ints[0], &c.ints[1], &c.ints[2], &c.ints[3],
                       &c.ints[4], &c.ints[5]);
        } else {
            scanString(text, mList.scanFormat, &c.floats[0], &c.floats[1], &c.floats[2],
                       &c.floats[3], &c.floats[4], &c.floats[5]);
        }
    }

    const ComponentList& mList;
};

// The translation column (elements 3, 7 and 11) and element 15 of a matrix. The value size
// registered is that of one float.
class MatrixPositionType : public ConsoleBaseType {
public:
    MatrixPositionType()
        : ConsoleBaseType(sizeof(F32), &TypeMatrixPosition, "TypeMatrixPosition") {}

    // One text sets the translation and element 15, which default to 0 and 1; two to four
    // arguments set as many of them in order, leaving the rest.
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        F32* m = static_cast<Matrix44F*>(data)->m;
        F32* const targets[] = {&m[3], &m[7], &m[11], &m[15]};
        if (argc == 1) {
            m[3] = m[7] = m[11] = 0.0f;
            m[15] = 1.0f;
            scanString(argv[0], "%g %g %g %g", targets[0], targets[1], targets[2], targets[3]);
            return;
        }
        if (argc < 1 || argc > 4) {
            Con::logInfo("Matrix position must be set as { x, y, z, w } or \"x y z w\"");
            return;
        }
        for (S32 i = 0; i < argc; ++i) {
            *targets[i] = stringToFloat(argv[i]);
        }
    }

    const char* getData(void* data, const EnumTable*, U32) override {
        const F32* m = static_cast<const Matrix44F*>(data)->m;
        if (m[15] == 1.0f) {
            return Con::formatReturnText(ValueTextSize, "%g %g %g", double(m[3]), double(m[7]),
                                         double(m[11]));
        }
        return Con::formatReturnText(ValueTextSize, "%g %g %g %g", double(m[3]), double(m[7]),
                                     double(m[11]), double(m[15]));
    }

    const char* getTypeClassName() override { return "MatrixPosition"; }
};

// The rotation part of a matrix as a unit axis and an angle in degrees; setting it leaves
// the translation column and row 3 alone.
class MatrixRotationType : public ConsoleBaseType {
public:
    MatrixRotationType()
        : ConsoleBaseType(sizeof(Matrix44F), &TypeMatrixRotation, "TypeMatrixRotation") {}

    // A wrong count of arguments gives the identity rotation.
    void setData(void* data, S32 argc, const char** argv, const EnumTable*, U32) override {
        AngleAxis4F rotation(Point3F(0.0f, 0.0f, 0.0f), 0.0f);
        if (argc == 1) {
            scanString(argv[0], "%g %g %g %g", &rotation.axis.x, &rotation.axis.y, &rotation.axis.z,
                       &rotation.angle);
        } else if (argc == 4) {
            rotation.axis.set(stringToFloat(argv[0]), stringToFloat(argv[1]),
                              stringToFloat(argv[2]));
            rotation.angle = stringToFloat(argv[3]);
        } else {
            Con::logInfo("Matrix rotation must be set as { x, y, z, angle } or \"x y z angle\"");
        }
        rotation.angle = F32(degreesToRadians(rotation.angle));
        Matrix44F turned;
        rotation.toMatrix(turned);
        Matrix44F& bound = *static_cast<Matrix44F*>(data);
        for (U32 r = 0; r < 3; ++r) {
            for (U32 c = 0; c < 3; ++c) {
                bound(r, c) = turned(r, c);
            }
        }
    }

    const char* getData(void* data, const EnumTable*, U32) override {
        AngleAxis4F rotation;
        rotation.setFromMatrix(*static_cast<const Matrix44F*>(data));
        MathBackend::point3FNormalize(rotation.axis);
        return Con::formatReturnText(ValueTextSize, "%g %g %g %g", double(rotation.axis.x),
                                     double(rotation.axis.y), double(rotation.axis.z),
                                     radiansToDegrees(rotation.angle));
    }

    const char* getTypeClassName() override { return "MatrixRotation"; }
};

ComponentListType gPoint2IType(Point2IList);
ComponentListType gPoint2FType(Point2FList);
ComponentListType gPoint3FType(Point3FList);
ComponentListType gPoint4FType(Point4FList);
ComponentListType gRectIType(RectIList);
ComponentListType gRectFType(RectFList);
MatrixPositionType gMatrixPositionType;
MatrixRotationType gMatrixRotationType;
ComponentListType gBox3FType(Box3FList);

} // namespace
