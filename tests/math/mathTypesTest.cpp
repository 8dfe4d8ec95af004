// The math console types: per type, the texts set, the value they leave, the text read back
// and the line logged for a shape the type refuses.
#include "math/mathTypes.h"

#include "console/consoleBaseType.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mQuat.h"
#include "math/mRect.h"
#include "mathTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the math console types through Con::setFieldFromText and Con::getFieldText, on local
// values instead of object fields. The table cases share expectListCases, which copies a starting
// value, sets the arguments under a log capture, then checks the bytes, the text and the logged
// lines. Starting values other than zero show which components a short text leaves alone. The two
// matrix types have tests of their own because each writes only part of a Matrix44F. Info is the
// prefix that a refusal's message is expected to carry in the log.
const std::string Info = "[Inf][General] ";

// The argument count is part of what is tested: one string "1 2" and the two strings "1" and "2"
// reach the type as different shapes. The cast is needed because a const vector yields pointers
// that the call's parameter type does not accept.
void setArgs(S32 type, void* data, const std::vector<const char*>& args) {
    Con::setFieldFromText(type, data, 0, S32(args.size()), const_cast<const char**>(args.data()),
                          nullptr, 0);
}

std::string textOf(S32 type, void* data) {
    return Con::getFieldText(type, data, 0, nullptr, 0);
}

// Quotes each argument, so that a failure trace tells {"1 2"} from {"1", "2"}.
std::string describeArgs(const std::vector<const char*>& args) {
    std::string text;
    for (const char* arg : args) {
        text += std::string("\"") + arg + "\" ";
    }
    return text;
}

// The lines logged while the arguments are set.
std::vector<std::string> logOfSetting(S32 type, void* data, const std::vector<const char*>& args) {
    // The capture lasts only for this call, so reading the text back later cannot add to the lines
    // compared. The texts are copied out because the capture ends with the function.
    CapturedLog log;
    setArgs(type, data, args);
    std::vector<std::string> lines;
    for (const CapturedLog::Line& line : log.lines()) {
        lines.push_back(line.text);
    }
    return lines;
}

// A case of one of the list types: the components held before, the arguments, the
// components after, the text read back, and the message (empty for none).
template <typename Value> struct ListCase {
    Value before;
    std::vector<const char*> args;
    Value after;
    const char* text;
    std::string message;
};

// The type id must be the one for Value: the value is handed over as an untyped pointer, so the
// compiler cannot catch a mismatch.
template <typename Value>
void expectListCases(S32 type, const std::vector<ListCase<Value>>& cases) {
    for (const ListCase<Value>& c : cases) {
        SCOPED_TRACE(describeArgs(c.args));
        Value value = c.before;
        const std::vector<std::string> lines = logOfSetting(type, &value, c.args);
        // The bytes are compared, so the match is exact and even 0 and -0 differ. This relies on
        // Value having no padding.
        EXPECT_EQ(std::memcmp(&value, &c.after, sizeof(Value)), 0) << textOf(type, &value);
        EXPECT_EQ(textOf(type, &value), c.text);
        // An empty message expects no logged line at all, not a blank one.
        EXPECT_EQ(lines, c.message.empty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{Info + c.message});
    }
}

} // namespace

TEST(MathTypes, RegistryNamesEveryType) {
    struct Case {
        S32 type;
        const char* typeName;
        const char* className;
        S32 valueSize;
    };
    // Sizes are in bytes with 4 per component: two for Point2I give 8, six for Box3F give 24, and
    // the sixteen elements of a matrix give 64.
    const Case cases[] = {
        {TypePoint2I, "TypePoint2I", "Point2I", 8},
        {TypePoint2F, "TypePoint2F", "Point2F", 8},
        {TypePoint3F, "TypePoint3F", "Point3F", 12},
        {TypePoint4F, "TypePoint4F", "Point4F", 16},
        {TypeRectI, "TypeRectI", "RectI", 16},
        {TypeRectF, "TypeRectF", "RectF", 16},
        {TypeMatrixPosition, "TypeMatrixPosition", "MatrixPosition", 4},
        {TypeMatrixRotation, "TypeMatrixRotation", "MatrixRotation", 64},
        {TypeBox3F, "TypeBox3F", "Box3F", 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeName);
        ConsoleBaseType* type = ConsoleBaseType::byTypeId(c.type);
        // ASSERT leaves the test here, since the checks below dereference the pointer.
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->typeName(), c.typeName);
        EXPECT_STREQ(type->getTypeClassName(), c.className);
        EXPECT_EQ(type->valueSize(), c.valueSize);
    }
}

// A single argument is scanned as text and may hold fewer numbers than the type has components.
// Several arguments must match the component count exactly, or the value stays as it was and a
// message is logged.
TEST(MathTypes, Points) {
    const std::string message2I = "Point2I must be set as { x, y } or \"x y\"";
    // The separate argument "5.9" loses its fraction and is stored as 5.
    const std::vector<ListCase<Point2I>> points2I = {
        {{7, 8}, {"1 2"}, {1, 2}, "1 2", ""},
        {{7, 8}, {"3"}, {3, 8}, "3 8", ""}, // the scan stops: y keeps its value
        {{7, 8}, {"-4", "5.9"}, {-4, 5}, "-4 5", ""},
        {{7, 8}, {"1", "2", "3"}, {7, 8}, "7 8", message2I},
    };
    expectListCases(TypePoint2I, points2I);

    const std::string message2F = "Point2F must be set as { x, y } or \"x y\"";
    const std::vector<ListCase<Point2F>> points2F = {
        {{7, 8}, {"1.5 -2"}, {1.5f, -2}, "1.5 -2", ""},
        {{7, 8}, {"0.25", "4"}, {0.25f, 4}, "0.25 4", ""},
        {{7, 8}, {"1", "2", "3"}, {7, 8}, "7 8", message2F},
    };
    expectListCases(TypePoint2F, points2F);

    const std::string message3F = "Point3F must be set as { x, y, z } or \"x y z\"";
    // The text "x" holds no number, but one argument is an accepted shape, so the value is kept
    // and nothing is logged.
    const std::vector<ListCase<Point3F>> points3F = {
        {{7, 8, 9}, {"1 2"}, {1, 2, 9}, "1 2 9", ""},
        {{7, 8, 9}, {"1", "2", "3"}, {1, 2, 3}, "1 2 3", ""},
        {{7, 8, 9}, {"1", "2"}, {7, 8, 9}, "7 8 9", message3F},
        {{7, 8, 9}, {"x"}, {7, 8, 9}, "7 8 9", ""},
    };
    expectListCases(TypePoint3F, points3F);

    const std::string message4F = "Point4F must be set as { x, y, z, w } or \"x y z w\"";
    const std::vector<ListCase<Point4F>> points4F = {
        {{0, 0, 0, 0}, {"1 2 3 4"}, {1, 2, 3, 4}, "1 2 3 4", ""},
        {{0, 0, 0, 0}, {"1", "2", "3", "0.5"}, {1, 2, 3, 0.5f}, "1 2 3 0.5", ""},
        {{0, 0, 0, 0}, {"1", "2", "3"}, {0, 0, 0, 0}, "0 0 0 0", message4F},
    };
    expectListCases(TypePoint4F, points4F);
}

TEST(MathTypes, RectanglesAndBoxes) {
    const std::string messageI = "RectI must be set as { x, y, w, h } or \"x y w h\"";
    // A negative width such as -3 is stored as given, neither clamped nor refused.
    const std::vector<ListCase<RectI>> rectsI = {
        {{5, 6, 7, 8}, {"1 2 3 4"}, {1, 2, 3, 4}, "1 2 3 4", ""},
        {{5, 6, 7, 8}, {"1.7 2 3 4"}, {1, 6, 7, 8}, "1 6 7 8", ""}, // stops at the point
        {{5, 6, 7, 8}, {"1", "2", "-3", "4"}, {1, 2, -3, 4}, "1 2 -3 4", ""},
        {{5, 6, 7, 8}, {"1", "2"}, {5, 6, 7, 8}, "5 6 7 8", messageI},
    };
    expectListCases(TypeRectI, rectsI);

    const std::string messageF = "RectF must be set as { x, y, w, h } or \"x y w h\"";
    // Five arguments are refused as a whole; the first four are not used.
    const std::vector<ListCase<RectF>> rectsF = {
        {{0, 0, 0, 0}, {"0.5 1 2 4"}, {0.5f, 1, 2, 4}, "0.5 1 2 4", ""},
        {{0, 0, 0, 0}, {"1", "2", "3", "4"}, {1, 2, 3, 4}, "1 2 3 4", ""},
        {{0, 0, 0, 0}, {"1", "2", "3", "4", "5"}, {0, 0, 0, 0}, "0 0 0 0", messageF},
    };
    expectListCases(TypeRectF, rectsF);

    const std::string messageBox = "Box3F must be set as \"xMin yMin zMin xMax yMax zMax\"";
    const Box3F unit(Point3F(0, 0, 0), Point3F(1, 1, 1));
    const Box3F set(Point3F(-1, -2, -3), Point3F(4, 5, 6.5f));
    // Two numbers replace min.x and min.y only, because the scan fills the minimum corner before
    // the maximum.
    const Box3F partly(Point3F(-1, -2, 0), Point3F(1, 1, 1));
    // A box takes only the single-text form: six separate arguments are refused although the count
    // matches its components.
    const std::vector<ListCase<Box3F>> boxes = {
        {unit, {"-1 -2 -3 4 5 6.5"}, set, "-1 -2 -3 4 5 6.5", ""},
        {unit, {"-1 -2"}, partly, "-1 -2 0 1 1 1", ""},
        {unit, {"-1", "-2", "-3", "4", "5", "6"}, unit, "0 0 0 1 1 1", messageBox},
    };
    expectListCases(TypeBox3F, boxes);
}

TEST(MathTypes, MatrixPosition) {
    struct Case {
        std::vector<const char*> args;
        F32 expected[4]; // elements 3, 7, 11 and 15
        // The fourth number is left out of the text when it is 1, so {1, 2, 3, 1} reads back as
        // three numbers and {1, 2, 3, 2} as four.
        const char* text;
        const char* message;
    };
    // The two shapes treat missing components differently. The single text "5 6" fills them from 0
    // 0 0 1, replacing 30 and 40 by 0 and 1, while the separate "5.5" and "6" leave 30 and 40 in
    // place.
    const Case cases[] = {
        {{"5 6"}, {5, 6, 0, 1}, "5 6 0", nullptr},
        {{"1 2 3"}, {1, 2, 3, 1}, "1 2 3", nullptr},
        {{"1 2 3 2"}, {1, 2, 3, 2}, "1 2 3 2", nullptr},
        {{"5.5", "6"}, {5.5f, 6, 30, 40}, "5.5 6 30 40", nullptr}, // the rest untouched
        {{"1.5", "2", "3", "1"}, {1.5f, 2, 3, 1}, "1.5 2 3", nullptr},
        {{"1", "2", "3", "4", "5"},
         {10, 20, 30, 40},
         "10 20 30 40",
         "Matrix position must be set as { x, y, z, w } or \"x y z w\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeArgs(c.args));
        Matrix44F m;
        MathBackend::eulerToMatrix(Point3F(0.1f, 0.2f, 0.3f), m);
        const Matrix44F rotation = m;
        // Four distinct values, none of them 0 or 1, tell an untouched element from one that was
        // given a default.
        m.m[3] = 10;
        m.m[7] = 20;
        m.m[11] = 30;
        m.m[15] = 40;
        const std::vector<std::string> lines = logOfSetting(TypeMatrixPosition, &m, c.args);
        EXPECT_EQ(m.m[3], c.expected[0]);
        EXPECT_EQ(m.m[7], c.expected[1]);
        EXPECT_EQ(m.m[11], c.expected[2]);
        EXPECT_EQ(m.m[15], c.expected[3]);
        // The nine rotation elements, skipping column 3, must be exactly the same as before the
        // position was set.
        for (U32 i : {0u, 1u, 2u, 4u, 5u, 6u, 8u, 9u, 10u}) {
            EXPECT_EQ(m.m[i], rotation.m[i]) << i;
        }
        EXPECT_EQ(textOf(TypeMatrixPosition, &m), c.text);
        EXPECT_EQ(lines, c.message ? std::vector<std::string>{Info + c.message}
                                   : std::vector<std::string>{});
    }
}

// The text gives an axis and an angle in degrees, while AngleAxis4F holds radians, so 90 is
// expected as 1.5707963. Setting the rotation must leave column 3 and element 15 alone.
TEST(MathTypes, MatrixRotationInDegrees) {
    Matrix44F identity;
    // Without any rotation there is no axis to recover, so the text falls back to +x with angle 0.
    EXPECT_EQ(textOf(TypeMatrixRotation, &identity), "1 0 0 0");

    struct Case {
        std::vector<const char*> args;
        AngleAxis4F expected; // radians
        const char* text;
        // A refusal here still changes the value, unlike the refusals in the tests above: the
        // rotation becomes the identity.
        bool refused;
    };
    // The angle reads back as non-negative: -30 about +x is the same rotation as 30 about -x,
    // hence "-1 0 0 30".
    const Case cases[] = {
        {{"0 0 1 90"}, {{0, 0, 1}, 1.5707963f}, "0 0 1 90", false},
        {{"0.6", "0", "0.8", "45"}, {{0.6f, 0, 0.8f}, 0.78539816f}, "0.6 0 0.8 45", false},
        {{"1 0 0 -30"}, {{-1, 0, 0}, 0.52359878f}, "-1 0 0 30", false},
        {{"0", "0"}, {{1, 0, 0}, 0}, "1 0 0 0", true}, // a wrong count: the identity
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeArgs(c.args));
        Matrix44F m;
        MathBackend::eulerToMatrix(Point3F(0.4f, -0.2f, 1.3f), m);
        m.setColumn(3, Point3F(7, 8, 9));
        m.m[15] = 2;
        const std::vector<std::string> lines = logOfSetting(TypeMatrixRotation, &m, c.args);
        Point3F translation;
        m.getColumn(3, translation);
        EXPECT_EQ(translation, Point3F(7, 8, 9));
        EXPECT_EQ(m.m[15], 2.0f);
        Matrix44F expected;
        c.expected.toMatrix(expected);
        // Giving the expected matrix the same translation and corner lets the check of all sixteen
        // elements judge the rotation alone.
        expected.setColumn(3, translation);
        expected.m[15] = 2;
        EXPECT_TRUE(matricesNear(m, expected, 1e-5f));
        // Compared as numbers with a tolerance, since the degrees pass through a rotation matrix
        // and back and pick up rounding.
        EXPECT_TRUE(numbersNear(textOf(TypeMatrixRotation, &m), numbersOf(c.text), 1e-3));
        EXPECT_EQ(lines, c.refused
                             ? std::vector<std::string>{Info + "Matrix rotation must be set as "
                                                               "{ x, y, z, angle } or \"x y z "
                                                               "angle\""}
                             : std::vector<std::string>{});
    }
}
