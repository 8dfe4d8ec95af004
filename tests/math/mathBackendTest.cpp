// Tests of the back-end entries and of the math start-up that chooses them, called natively
// and through "mathInit".
#include "math/mathBackend.h"

#include "console/scriptFunctionCall.h"
#include "core/log.h"
#include "core/processor.h"
#include "math/mBox.h"
#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "mathTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr F32 QuarterPi = 0.785398163f;

// Runs with the processor description and back end restored afterwards and no time stamps.
class MathInit : public testing::Test {
protected:
    void SetUp() override {
        mSavedProperties = processorDescription().properties;
        mSavedMode = Con::getLogTimeStampMode();
        Con::setLogTimeStampMode(0);
        installPortableMath();
        // Must follow installPortableMath(): the tests compare this pointer with the current entry
        // to see whether another product has been installed, and call through it to reach the
        // portable one at any time.
        mPortableMultiply = MathBackend::matrixMultiply;
    }
    // The back-end entries are shared by the whole process, so the portable set goes back in
    // whichever one a test left installed.
    void TearDown() override {
        processorDescription().properties = mSavedProperties;
        Con::setLogTimeStampMode(mSavedMode);
        installPortableMath();
    }

    void (*mPortableMultiply)(const Matrix44F&, const Matrix44F&, Matrix44F&) = nullptr;

private:
    U32 mSavedProperties = 0;
    S32 mSavedMode = 0;
};

// What the math start-up logs, line by line.
namespace MathInitLines {
const std::string head = "[Inf][General] Math Init:";
// This line and the assembly one are expected in every case, even when just plain C is chosen; the
// remaining lines depend on the extensions taken.
const std::string c = "[Inf][General]    Installing Standard C extensions";
const std::string assembly = "[Inf][General]    Installing Assembly extensions";
const std::string fpu = "[Inf][General]    Installing FPU extensions";
const std::string mmx = "[Inf][General]    Installing MMX extensions";
const std::string threeDNow = "[Inf][General]    Installing 3DNow extensions";
const std::string sse = "[Inf][General]    Installing SSE extensions";
// The closing message is a lone space, which after the prefix's own space makes two at the end.
const std::string blank = "[Inf][General]  ";
} // namespace MathInitLines

// Keeps just the text, so that one vector comparison checks the wording, the order and the absence
// of extra lines.
std::vector<std::string> texts(const CapturedLog& log) {
    std::vector<std::string> lines;
    for (const CapturedLog::Line& line : log.lines()) {
        lines.push_back(line.text);
    }
    return lines;
}

} // namespace

TEST_F(MathInit, InstallsAndLogsOnlyWhatTheProcessorOffers) {
    using namespace MathInitLines;
    using P = ProcessorDescription;
    struct Case {
        const char* name;
        U32 offered;
        U32 flags;
        std::vector<std::string> lines;
        bool sseProduct;
    };
    // What gets installed is the overlap of the request and the offer, except that a request of 0
    // stands for the whole offer. PlainC is a request of its own, not 0, so it leaves the offered
    // SSE unused. The 3DNow row offers MMX as well but does not ask for it, which shows that the
    // request itself must name both.
    const Case cases[] = {
        {"SSE asked of a processor without it",
         P::FloatingPoint | P::Mmx,
         P::Sse,
         {head, c, assembly, blank},
         false},
        {"everything offered, everything asked",
         P::Mmx | P::ThreeDNow | P::Sse,
         P::Mmx | P::ThreeDNow | P::Sse,
         {head, c, assembly, mmx, threeDNow, sse, blank},
         true},
        {"0 takes what the processor offers",
         P::FloatingPoint | P::Sse,
         0,
         {head, c, assembly, fpu, sse, blank},
         true},
        {"3DNow without MMX is ignored",
         P::ThreeDNow | P::Mmx,
         P::ThreeDNow,
         {head, c, assembly, blank},
         false},
        {"only C",
         P::FloatingPoint | P::Mmx | P::Sse,
         P::PlainC,
         {head, c, assembly, blank},
         false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // The description is a writable global, so the test can play any processor, whatever it
        // really runs on.
        processorDescription().properties = test.offered;
        // Starting from the SSE product makes the false rows meaningful: they pass only if
        // Math::init puts the portable product back, not if it leaves the entries alone.
        installSSEMath(); // something to be replaced
        // Capturing starts after the preparation and anew for each case, so the lines compared are
        // those of Math::init.
        CapturedLog log;
        Math::init(test.flags);
        EXPECT_EQ(texts(log), test.lines);
        // Compares function pointers, not results: a differing pointer means that the SSE product
        // is in place.
        EXPECT_EQ(MathBackend::matrixMultiply != mPortableMultiply, test.sseProduct);
        for (const CapturedLog::Line& line : log.lines()) {
            EXPECT_EQ(line.level, static_cast<U32>(Con::LevelInfo));
            EXPECT_EQ(line.systems, Con::LogSystem::General);
        }
    }
}

// "mathInit": the words a script gives choose the extensions.
TEST_F(MathInit, ScriptWordsChooseTheExtensions) {
    using namespace MathInitLines;
    using P = ProcessorDescription;
    const U32 everything = P::PlainC | P::FloatingPoint | P::Mmx | P::ThreeDNow | P::Sse;
    // Logged with the information tag, and expected ahead of the start-up lines: the words are
    // read before anything is installed.
    const std::string unknown =
        "[Inf][General] Error: MathInit(): ignoring unknown math extension 'bogus'";
    struct Case {
        std::vector<const char*> call;
        U32 offered;
        std::vector<std::string> lines;
        bool sseProduct;
    };
    // No words at all means detection, and so does DETECT among others: it overrides the MMX
    // before it, and the unknown word after it draws no complaint. Words match in any letter case,
    // as "fpu" shows, and "3dNow" without MMX is dropped here just as it is for Math::init.
    const Case cases[] = {
        {{"mathInit"}, everything, {head, c, assembly, fpu, mmx, threeDNow, sse, blank}, true},
        {{"mathInit", "sse"}, P::PlainC | P::FloatingPoint, {head, c, assembly, blank}, false},
        {{"mathInit", "MMX", "3DNOW", "SSE"},
         everything,
         {head, c, assembly, mmx, threeDNow, sse, blank},
         true},
        {{"mathInit", "C", "bogus"}, everything, {unknown, head, c, assembly, blank}, false},
        {{"mathInit", "MMX", "DETECT", "bogus"},
         everything,
         {head, c, assembly, fpu, mmx, threeDNow, sse, blank},
         true},
        {{"mathInit", "fpu", "3dNow"}, everything, {head, c, assembly, fpu, blank}, false},
    };
    for (const Case& test : cases) {
        // The first element of a call is the function's name and the rest are its arguments, so
        // the trace shows the whole script call.
        SCOPED_TRACE(describeCall(test.call));
        processorDescription().properties = test.offered;
        installSSEMath(); // something to be replaced
        CapturedLog log;
        callScriptFunction(test.call);
        EXPECT_EQ(texts(log), test.lines);
        EXPECT_EQ(MathBackend::matrixMultiply != mPortableMultiply, test.sseProduct);
    }
}

TEST_F(MathInit, SseProductMatchesThePortableOne) {
    const F32 integerRows[16] = {1, -2, 3, 0, 4, 5, -6, 7, 0, 8, 9, 1, 2, 0, 0, 1};
    const Matrix44F integers = matrixFromRows(integerRows);
    Matrix44F rotation;
    MathBackend::eulerPositionToMatrix(Point3F(0.3f, 1.1f, -0.4f), Point3F(3, 4, 5), rotation);
    // The rotation stands once on each side because a matrix product depends on the order, so an
    // implementation that swapped its operands would show up.
    const Matrix44F pairs[][2] = {
        {integers, integers}, {Matrix44F(), integers}, {rotation, integers}, {integers, rotation}};
    for (const auto& pair : pairs) {
        Matrix44F portable(false);
        // The saved pointer still reaches the portable product whichever set is installed, while
        // MathBackend::matrixMultiply follows the latest install.
        mPortableMultiply(pair[0], pair[1], portable);
        installSSEMath();
        Matrix44F packed(false);
        MathBackend::matrixMultiply(pair[0], pair[1], packed);
        installPortableMath();
        // The rotation's elements are not whole numbers, so the two products may round their sums
        // differently; hence a small tolerance.
        EXPECT_TRUE(matricesNear(packed, portable, 1e-4f));
    }
    Matrix44F portable(false);
    mPortableMultiply(integers, integers, portable);
    installSSEMath();
    Matrix44F packed(false);
    MathBackend::matrixMultiply(integers, integers, packed);
    EXPECT_TRUE(matricesNear(packed, portable, 0.0f)); // small integers are exact
}

TEST(MathBackend, ScalarEntries) {
    // The product, 10000000000, does not fit in 32 bits, so it has to be held wider until the
    // division by 1000 brings it back to 10000000.
    EXPECT_EQ(MathBackend::mulDivS32(100000, 100000, 1000), 10000000);
    EXPECT_EQ(MathBackend::mulDivS32(-7, 3, 2), -10); // truncates toward zero
    // The unsigned form meets the same need at its limit: the product takes nearly 64 bits, and
    // the quotient is again the largest U32.
    EXPECT_EQ(MathBackend::mulDivU32(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
    // The curve runs between the two middle values: at 0 it gives 2 and at 1 it gives 5, and the
    // outer 9 and -3 have no effect at either end.
    EXPECT_FLOAT_EQ(MathBackend::catmullRom(0.0f, 9, 2, 5, -3), 2.0f);
    EXPECT_FLOAT_EQ(MathBackend::catmullRom(1.0f, 9, 2, 5, -3), 5.0f);
    EXPECT_FLOAT_EQ(MathBackend::catmullRom(0.5f, 0, 1, 2, 3), 1.5f); // evenly spaced: a line
}

TEST(MathBackend, PointEntries) {
    Point2F p2(3, 4);
    // The length of (3, 4) is 5, so reaching 10 doubles both parts.
    MathBackend::point2FNormalizeTo(p2, 10.0f);
    EXPECT_FLOAT_EQ(p2.x, 6.0f);
    EXPECT_FLOAT_EQ(p2.y, 8.0f);
    Point3D p3(0, 3, 4);
    MathBackend::point3DNormalize(p3);
    EXPECT_DOUBLE_EQ(p3.z, 0.8);
    // Goes on from the unit vector (0, 0.6, 0.8) left by the call before; scaled to length 5 it is
    // (0, 3, 4) again.
    MathBackend::point3DNormalizeTo(p3, 5.0);
    EXPECT_DOUBLE_EQ(p3.y, 3.0);
    Point2D d2(-5, 0);
    MathBackend::point2DNormalize(d2);
    EXPECT_DOUBLE_EQ(d2.x, -1.0);
    Point3D mid;
    MathBackend::point3DInterpolate(Point3D(0, 0, 0), Point3D(2, 4, 6), 0.5, mid);
    EXPECT_DOUBLE_EQ(mid.z, 3.0);

    // Points inside larger records: a stride in bytes, plain and through an index list.
    struct Vertex {
        Point3F position;
        F32 padding;
    };
    // The 9 in each padding field is there to be noticed: stepping by the size of a point instead
    // of sizeof(Vertex) would draw it into the products.
    const Vertex vertices[] = {{{1, 0, 0}, 9}, {{0, 2, 0}, 9}, {{0, 0, 3}, 9}, {{1, 1, 1}, 9}};
    F32 dots[4] = {};
    MathBackend::dotProducts(Point3F(1, 2, 3), &vertices[0].position, 4, sizeof(Vertex), dots);
    EXPECT_EQ(std::vector<F32>(dots, dots + 4), (std::vector<F32>{1, 4, 9, 6}));
    const U32 indices[] = {3, 0, 2};
    F32 indexed[3] = {};
    // The count is the length of the index list, not of the vertex array, and results come in list
    // order: vertices 3, 0 and 2 give 6, 1 and 9.
    MathBackend::dotProductsIndexed(Point3F(1, 2, 3), &vertices[0].position, 3, sizeof(Vertex),
                                    indices, indexed);
    EXPECT_EQ(std::vector<F32>(indexed, indexed + 3), (std::vector<F32>{6, 1, 9}));
}

TEST(MathBackend, TransformBoxBoundsTheTurnedCorners) {
    Matrix44F turn;
    MathBackend::eulerPositionToMatrix(Point3F(0, 0, QuarterPi), Point3F(10, 0, -1), turn);
    Point3F min(-1, -1, -1);
    Point3F max(1, 1, 1);
    // The box is replaced in place. Turning just min and max would not do: at 45 degrees those two
    // corners line up on one axis and the box would lose its width there. All eight corners have
    // to count, which gives a reach of root 2 in x and y around (10, 0); z is merely moved by -1.
    MathBackend::transformBox(turn, min, max);
    const F32 root2 = 1.41421356f;
    EXPECT_TRUE(pointsNear(min, Point3F(10 - root2, -root2, -2)));
    EXPECT_TRUE(pointsNear(max, Point3F(10 + root2, root2, 0)));
}

TEST(MathBackend, MapPlaneKeepsMappedPointsOnTheMappedPlane) {
    Plane3F plane;
    plane.setFromThreePoints(Point3F(1, 0, 0.5f), Point3F(0, 1, 0.5f), Point3F(0, 0, 2));
    // The first three points define the plane; the fourth is the midpoint of the first two and so
    // lies on it as well.
    const Point3F onPlane[] = {{1, 0, 0.5f}, {0, 1, 0.5f}, {0, 0, 2}, {0.5f, 0.5f, 0.5f}};
    Matrix44F m;
    MathBackend::eulerPositionToMatrix(Point3F(0.3f, -0.2f, 1.0f), Point3F(5, -3, 2), m);
    // The scale is uneven on purpose: a normal does not follow such a scale as a point does, so
    // mapping it like one would tilt the plane away from its points.
    const Point3F scale(2, 3, 0.5f);
    Plane3F mapped;
    MathBackend::mapPlane(m, scale, plane, mapped);
    // A unit normal is what makes distanceTo a true distance in the checks below.
    EXPECT_NEAR(mapped.normal().length(), 1.0f, 1e-5f);
    for (const Point3F& p : onPlane) {
        // The scale comes before the matrix, the same order mapPlane has to assume; the other
        // order gives different points.
        Point3F carried(p.x * scale.x, p.y * scale.y, p.z * scale.z);
        m.transformPointInPlace(carried);
        EXPECT_NEAR(mapped.distanceTo(carried), 0.0f, 1e-4f) << describe(p);
    }
    // The side of a point is kept too.
    Point3F above = plane.normal();
    Point3F carried(above.x * scale.x, above.y * scale.y, above.z * scale.z);
    m.transformPointInPlace(carried);
    EXPECT_EQ(plane.classifyPoint(above), mapped.classifyPoint(carried));
}

TEST(MathBackend, Point4FProductAndColumnScale) {
    const F32 rows[16] = {1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
    Point4F p(1, 2, 3, 4);
    // The same point is both input and result, so the product must read all four parts before it
    // writes one. The first row gives 1 + 4 + 9 + 16 = 30, and the last 1 + 2 + 3 + 4 = 10.
    MathBackend::matrixMulPoint4F(matrixFromRows(rows), p, p);
    EXPECT_EQ(p, Point4F(30, 2, 6, 10));
    Matrix44F scaled = matrixFromRows(rows);
    MathBackend::matrixScale(scaled, Point3F(2, 3, 4));
    // Columns 0 to 2 are scaled over their full height, bottom row included (1 * 2 = 2), while
    // column 3 keeps its 4.
    EXPECT_EQ(scaled(3, 0), 2.0f);
    EXPECT_EQ(scaled(0, 2), 12.0f);
    EXPECT_EQ(scaled(0, 3), 4.0f);
    // This is the determinant of the upper left 3 by 3 part, 1 * 1 * 2 = 2; that of all four rows
    // would be -6.
    EXPECT_FLOAT_EQ(MathBackend::matrixDeterminant(matrixFromRows(rows)), 2.0f);
}
