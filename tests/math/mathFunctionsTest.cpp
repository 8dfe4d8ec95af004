// The script math functions, each called through the console as scripts call it: scalars,
// integers, boxes and rectangles, vectors, colours and transforms, with the warnings they
// log.
#include "console/scriptFunctionCall.h"
#include "mathTestSupport.h"
#include "support/capturedLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A script call, function name first, and the numbers expected in the text it returns.
struct NearCase {
    std::vector<const char*> call;
    std::vector<double> expected;
};

// For results whose last digits depend on rounding: each number within 1e-5.
void expectNumbersNear(const std::vector<NearCase>& cases) {
    for (const NearCase& c : cases) {
        SCOPED_TRACE(describeCall(c.call));
        // The tolerance also covers the printing: 3.14159265 comes back as 3.14159, about 0.000003
        // away. Comparing text would fail on a tiny remainder printed where an exact turn has 0.
        EXPECT_TRUE(numbersNear(callScriptFunction(c.call), c.expected, 1e-5));
    }
}

} // namespace

// Each result starts with the number of real roots, followed by the roots in ascending order. A
// double root counts once, so x^2 + 2x + 1 gives "1 -1 0". A leading coefficient of 0 hands the
// rest to the next lower degree, yet the text keeps the length of the function called. A constant
// alone, as in "0 0 5", has no roots.
TEST(MathFunctions, PolynomialRoots) {
    // Places past the root count print 0.
    expectScriptResults({
        {{"mSolveQuadratic", "1", "-3", "2"}, "2 1 2"},
        {{"mSolveQuadratic", "1", "2", "1"}, "1 -1 0"},
        {{"mSolveQuadratic", "0", "2", "-4"}, "1 2 0"},
        {{"mSolveQuadratic", "0", "0", "5"}, "0 0 0"},
        {{"mSolveQuadratic", "1", "0", "1"}, "0 0 0"},
        {{"mSolveCubic", "1", "-6", "11", "-6"}, "3 1 2 3"},
        {{"mSolveCubic", "1", "0", "0", "-8"}, "1 2 0 0"},
        {{"mSolveCubic", "0", "1", "-3", "2"}, "2 1 2 0"},
        {{"mSolveQuartic", "1", "-10", "35", "-50", "24"}, "4 1 2 3 4"},
        {{"mSolveQuartic", "1", "-3", "-15", "19", "30"}, "4 -3 -1 2 5"},
        {{"mSolveQuartic", "1", "2.5", "-20", "7.5", "9"}, "4 -6 -0.5 1 3"},
        {{"mSolveQuartic", "1", "0", "1", "0", "1"}, "0 0 0 0 0"},
        {{"mSolveQuartic", "0", "1", "-6", "11", "-6"}, "3 1 2 3 0"},
    });
}

TEST(MathFunctions, RoundingClampingAndLibraryFunctions) {
    // Results are compared as text, so the format counts too. mFloor holds 1e20 to the largest
    // S32. mClamp works on whole numbers, turning 3.7 into 3, while mClampF keeps fractions and,
    // given the reversed bounds 10 and 0, returns 10 for 5. mFloatLength prints nine decimals for
    // both 12 and -1, which brings out the float nearest to 3.14159. mInt reads 0x as hexadecimal
    // and a leading 0 as octal. mSnap sends a halfway value toward zero, so 7.5 gives 5 and -7.5
    // gives -5, and a step of 0 leaves the value alone. mAtan takes y first and keeps the
    // quadrant.
    expectScriptResults({
        {{"mFloor", "2.7"}, "2"},
        {{"mFloor", "-2.5"}, "-3"},
        {{"mFloor", "1e20"}, "2147483647"},
        {{"mCeil", "2.1"}, "3"},
        {{"mCeil", "-2.5"}, "-2"},
        {{"mMax", "1", "2"}, "2"},
        {{"mMax", "3", "-1"}, "3"},
        {{"mMin", "1", "2"}, "1"},
        {{"mMin", "3", "-1"}, "-1"},
        {{"mClamp", "7.9", "0", "5"}, "5"},
        {{"mClamp", "-2.5", "-2", "5"}, "-2"},
        {{"mClamp", "3.7", "0", "5"}, "3"},
        {{"mClampF", "5", "10", "0"}, "10"},
        {{"mClampF", "0.5", "0", "1"}, "0.5"},
        {{"mClampF", "2", "0", "1"}, "1"},
        {{"mFloatLength", "3.14159", "2"}, "3.14"},
        {{"mFloatLength", "3.14159", "12"}, "3.141590118"},
        {{"mFloatLength", "3.14159", "-1"}, "3.141590118"},
        {{"mFloatLength", "2.5", "0"}, "2"},
        {{"mInt", "0x1F"}, "31"},
        {{"mInt", "010"}, "8"},
        {{"mInt", "-5"}, "-5"},
        {{"mInt", "3.9"}, "3"},
        {{"mAbs", "-2.5"}, "2.5"},
        {{"mSnap", "7", "5"}, "5"},
        {{"mSnap", "8", "5"}, "10"},
        {{"mSnap", "7.5", "5"}, "5"},
        {{"mSnap", "-7.5", "5"}, "-5"},
        {{"mSnap", "-8", "5"}, "-10"},
        {{"mSnap", "3", "0"}, "3"},
        {{"mSqrt", "16"}, "4"},
        {{"mPow", "2", "10"}, "1024"},
        {{"mLog", "1"}, "0"},
        {{"mSin", "0"}, "0"},
        {{"mCos", "0"}, "1"},
        {{"mTan", "0"}, "0"},
        {{"mAsin", "1"}, "1.5708"},
        {{"mAcos", "1"}, "0"},
        {{"mAtan", "1", "1"}, "0.785398"},
        {{"mAtan", "1", "-1"}, "2.35619"},
        {{"mRadToDeg", "3.14159265"}, "180"},
        {{"mDegToRad", "180"}, "3.14159"},
    });
}

TEST(MathFunctions, IntegerArithmeticWrapsInThirtyTwoBits) {
    // 65536 * 65536 is 2^32, whose low 32 bits are 0. Dividing the smallest S32 by -1 needs a case
    // of its own: the true quotient, 2147483648, does not fit, and the plain C++ division is
    // undefined. -2147483648 passes as a power of two because its pattern has a single bit set,
    // while 0 has none, which is also why its binary logarithm is given as -1. mGetNextPow2
    // returns a power of two unchanged.
    expectScriptResults({
        {{"mAddS32", "2147483647", "1"}, "-2147483648"},
        {{"mSubS32", "-2147483648", "1"}, "2147483647"},
        {{"mMulS32", "65536", "65536"}, "0"},
        {{"mMulS32", "-3", "7"}, "-21"},
        {{"mDivS32", "7", "-2"}, "-3"},
        {{"mDivS32", "-2147483648", "-1"}, "-2147483648"},
        {{"mToHex", "255"}, "000000ff"},
        {{"mToHex", "-1"}, "ffffffff"},
        {{"mIsPow2", "0"}, "0"},
        {{"mIsPow2", "8"}, "1"},
        {{"mIsPow2", "6"}, "0"},
        {{"mIsPow2", "-2147483648"}, "1"},
        {{"mGetNextPow2", "5"}, "8"},
        {{"mGetNextPow2", "8"}, "8"},
        {{"mGetBinLog2", "0"}, "-1"},
        {{"mGetBinLog2", "8"}, "3"},
    });
}

TEST(MathFunctions, DivisionByZeroGivesZeroWithAWarning) {
    CapturedLog log;
    EXPECT_EQ(callScriptFunction({"mDivS32", "5", "0"}), "0");
    const std::vector<CapturedLog::Line> lines = log.containing("mDivS32");
    // ASSERT ends the test here if the count is wrong, so that lines[0] is never read from an
    // empty vector.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "[Wrn][General] mDivS32: cannot divide 5 by 0; the result is 0");
}

TEST(MathFunctions, BoxesAndRectangles) {
    // Normalizing gives the place within the box from 0 to 1 on each axis. Swapped corners give
    // the same answer, and an axis without thickness gives 0 rather than a division by zero.
    // Numbers missing from a box read as 0, so "2 2" is centred at "1 1 0". A target of two
    // numbers is an extent alone and gets just an extent back. The mode may be left out, and a
    // size with a zero side yields the target's extent.
    expectScriptResults({
        {{"mNormalizePointToBox", "1 2 3", "0 0 0 2 4 6"}, "0.5 0.5 0.5"},
        {{"mNormalizePointToBox", "1 2 3", "2 4 6 0 0 0"}, "0.5 0.5 0.5"},
        {{"mNormalizePointToBox", "1 2 3", "0 0 3 2 4 3"}, "0.5 0.5 0"},
        {{"mUnnormalizePointFromBox", "0.5 0.5 0.5", "0 0 0 2 4 6"}, "1 2 3"},
        {{"getBoxCenter", "0 0 0 2 4 6"}, "1 2 3"},
        {{"getBoxCenter", "2 2"}, "1 1 0"},
        {{"mFitRectInRect", "4 3", "0 0 8 8", "0"}, "0 1 8 6"},
        {{"mFitRectInRect", "4 3", "8 8"}, "8 6"},
        {{"mFitRectInRect", "4 3", "10 20 8 8", "-1"}, "10 20 8 6"},
        {{"mFitRectInRect", "4 3", "10 20 8 8", "1"}, "10 22 8 6"},
        {{"mFitRectInRect", "3 4", "0 0 8 8", "1"}, "2 0 6 8"},
        {{"mFitRectInRect", "0 3", "0 0 8 8"}, "0 0 8 8"},
    });
}

TEST(MathFunctions, Vectors) {
    // A missing component reads as 0, so "1" is (1, 0, 0). VectorConvolveInverse divides without a
    // check for zero, hence the infinities. intersectPlaneLine takes a point on the plane, its
    // normal and two points on the line. In its second row the line runs along x at height 1,
    // parallel to the plane, and the answer is a point 1e+20 along it instead of a failure. The
    // segment row meets exactly at the end of the first segment, and that counts as a crossing.
    expectScriptResults({
        {{"VectorAdd", "1 2 3", "4 5 6"}, "5 7 9"},
        {{"VectorAdd", "1", "1 1 1"}, "2 1 1"},
        {{"VectorSub", "1 2 3", "4 5 6"}, "-3 -3 -3"},
        {{"VectorConvolve", "1 2 3", "4 5 6"}, "4 10 18"},
        {{"VectorConvolveInverse", "4 10 18", "4 5 6"}, "1 2 3"},
        {{"VectorConvolveInverse", "1 1 -1", "0 1 0"}, "inf 1 -inf"},
        {{"VectorScale", "1 2 3", "2"}, "2 4 6"},
        {{"VectorInterp", "0 0 0", "10 20 30", "0.5"}, "5 10 15"},
        {{"VectorNormalize", "0 0 0"}, "0 0 0"},
        {{"VectorNormalize", "3 0 4"}, "0.6 0 0.8"},
        {{"VectorDot", "1 2 3", "4 5 6"}, "32"},
        {{"VectorCross", "1 0 0", "0 1 0"}, "0 0 1"},
        {{"VectorDist", "0 0 0", "3 4 0"}, "5"},
        {{"VectorDistSquared", "0 0 0", "3 4 0"}, "25"},
        {{"VectorLen", "3 4 0"}, "5"},
        {{"VectorLenSquared", "3 4 0"}, "25"},
        {{"VectorOrthoBasis", "0 0 1 0"}, "1 0 0 0 1 0 0 0 1"},
        {{"VectorAngleBetween", "1 0 0", "0 1 0"}, "1.5708"},
        {{"VectorAngleBetween", "0 0 0", "1 0 0"}, "0"},
        {{"VectorAngleBetween", "1 1 1", "2 2 2"}, "0"}, // a cosine past 1 is no NaN
        {{"intersectPlaneLine", "0 0 0", "0 0 2", "0 0 1", "0 0 -1"}, "0 0 0"},
        {{"intersectPlaneLine", "0 0 0", "0 0 1", "0 0 1", "1 0 1"}, "1e+20 0 1"},
        {{"intersectLineLine2D", "0 0", "1 1", "0 1", "1 0"}, "0.5 0.5"},
        {{"intersectLineSegmentLineSegment2D", "0 0", "1 0", "1 -1", "1 1"}, "1 0"},
    });
    // A turn of a quarter about z: +y toward +x.
    expectNumbersNear({
        {{"VectorOrthoBasis", "0 0 1 1.5707963"}, {0, -1, 0, 1, 0, 0, 0, 0, 1}},
    });
}

TEST(MathFunctions, IntersectionsThatFailWarnAndGiveTheFirstPoint) {
    struct Case {
        std::vector<const char*> call;
        const char* warning;
    };
    // The first points differ from zero, so the expected "3 4" cannot be mistaken for an empty
    // result. For segments, "the same" means lying on one line: x from 3 to 4 and x from 0 to 1 at
    // height 4 share no point and still get that warning. In the last row the endless lines would
    // cross at (5, 4), but the first segment stops at x = 4.
    const Case cases[] = {
        {{"intersectLineLine2D", "3 4", "4 4", "0 1", "1 1"},
         "mIntersectLineLine() - lines are parallel, returning the first point of the first "
         "line. (no scope)"},
        {{"intersectLineLine2D", "3 4", "4 4", "0 4", "1 4"},
         "mIntersectLineLine() - lines are the same, returning the first point of the first "
         "line. (no scope)"},
        {{"intersectLineSegmentLineSegment2D", "3 4", "4 4", "0 1", "1 1"},
         "mIntersectLineSegmentLineSegment() - line segments are parallel, returning the first "
         "point of the first line. (no scope)"},
        {{"intersectLineSegmentLineSegment2D", "3 4", "4 4", "0 4", "1 4"},
         "mIntersectLineSegmentLineSegment() - line segments are the same, returning the first "
         "point of the first line. (no scope)"},
        {{"intersectLineSegmentLineSegment2D", "3 4", "4 4", "5 3", "5 5"},
         "mIntersectLineSegmentLineSegment() - line segments do not intersect, returning the "
         "first point of the first line. (no scope)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(describeCall(c.call));
        CapturedLog log;
        EXPECT_EQ(callScriptFunction(c.call), "3 4");
        const std::vector<CapturedLog::Line> lines = log.lines();
        // Counts the whole log rather than matching lines, so a second warning of any wording
        // fails the case.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, std::string("[Wrn][General] ") + c.warning);
    }
}

TEST(MathFunctions, Colours) {
    // For arithmetic and conversion a missing alpha reads as 1, so ColorAdd gives 1 + 0.5 = 1.5,
    // which also shows that sums are not held to 1. The distance and length functions read it as
    // 0: "3 4" has length 5. The hex forms write an alpha pair just when one was given and hold
    // each channel to its range, so 300 becomes ff and -5 becomes 00. Fractions round to the
    // nearest step: 0.5 * 255 = 127.5 gives 128, or 80 in hex.
    expectScriptResults({
        {{"ColorAdd", "0.1 0.2 0.3", "0.1 0.2 0.3 0.5"}, "0.2 0.4 0.6 1.5"},
        {{"ColorSub", "1 1 1 1", "0.5 0.25 0 0.5"}, "0.5 0.75 1 0.5"},
        {{"ColorConvolve", "1 0.5 0.25", "0.5 0.5 0.5"}, "0.5 0.25 0.125 1"},
        {{"ColorScale", "1 0.5 0.25", "2"}, "2 1 0.5 2"},
        {{"ColorInterp", "0 0 0 0", "1 1 1 1", "0.25"}, "0.25 0.25 0.25 0.25"},
        {{"ColorInterp", "0 0 0", "1 1 1", "0.5"}, "0.5 0.5 0.5 1"},
        {{"ColorDist", "0 0 0 0", "1 1 1 1"}, "2"},
        {{"ColorDist", "0 0 0", "0 0 0 1"}, "1"}, // a missing alpha counts 0 here
        {{"ColorLen", "3 4"}, "5"},
        {{"ColorLenSquared", "1 1 1"}, "3"},
        {{"ColorFToHex", "1 0.5 0 1"}, "ff8000ff"},
        {{"ColorFToHex", "1 0.5 0"}, "ff8000"},
        {{"ColorFToHex", "2 -1 0"}, "ff0000"},
        {{"ColorFToHex", "1"}, "ff0000"},
        {{"ColorIToHex", "255 128 0 255"}, "ff8000ff"},
        {{"ColorIToHex", "300 -5 16"}, "ff0010"},
        {{"ColorIToColorF", "255 0 0"}, "1 0 0 1"},
        {{"ColorIToColorF", "0 51 102 153"}, "0 0.2 0.4 0.6"},
        {{"ColorFToColorI", "1 0.5 0"}, "255 128 0 255"},
        {{"ColorFToColorI", "0.2 0.4 0.6 0.8"}, "51 102 153 204"},
        {{"ColorFToColorI", "0.5"}, "128 0 0 255"},
    });
}

TEST(MathFunctions, Transforms) {
    // A transform is seven numbers: position, axis and angle. MatrixCreate takes its angle in
    // degrees but prints radians, so 180 comes back as 3.14159. With no turn the given axis is
    // kept there, while the Euler functions print "1 0 0". MatrixMulVector leaves the position out
    // and MatrixMulPoint adds it. A quarter turn about z carries +x to -y, so the point (1, 0, 0)
    // moved by (1, 0, 0) ends at (1, -1, 0). For that same angle MatrixCreateFromEuler and
    // EulersToMatrix give opposite axes.
    expectScriptResults({
        {{"MatrixCreate", "1 2 3", "0 0 1 180"}, "1 2 3 0 0 1 3.14159"},
        {{"MatrixCreate", "1 2", "0 0 1"}, "1 2 0 0 0 1 0"},
        {{"MatrixCreateFromEuler", "0 0 0"}, "0 0 0 1 0 0 0"},
        {{"MatrixMultiply", "1 2 3 1 0 0 0", "4 5 6 1 0 0 0"}, "5 7 9 1 0 0 0"},
        {{"MatrixMulVector", "1 2 3 0 0 1 0", "1 0 0"}, "1 0 0"},
        {{"MatrixMulPoint", "1 2 3 0 0 1 0", "1 0 0"}, "2 2 3"},
        {{"GetEulers", "0 0 0 1 0 0 0"}, "-0 0 1.5708"},
        {{"EulersToMatrix", "0 0 0"}, "0 0 0 1 0 0 0"},
    });
    // Turns of a quarter about z, whose last digits depend on rounding.
    expectNumbersNear({
        {{"MatrixMulPoint", "1 0 0 0 0 1 1.5707963", "1 0 0"}, {1, -1, 0}},
        {{"MatrixMulVector", "1 0 0 0 0 1 1.5707963", "0 1 0"}, {1, 0, 0}},
        {{"MatrixMultiply", "1 0 0 0 0 1 1.5707963", "1 0 0 0 0 1 1.5707963"},
         {1, -1, 0, 0, 0, 1, 3.14159265}},
        {{"MatrixCreateFromEuler", "0 0 1.5707963"}, {0, 0, 0, 0, 0, -1, 1.5707963}},
        {{"EulersToMatrix", "0 0 1.5707963"}, {0, 0, 0, 0, 0, 1, 1.5707963}},
    });
}

TEST(MathFunctions, EulersToMatrixLogsItsDoubtAtDebugLevel) {
    CapturedLog log;
    // The result is ignored; angles of zero are enough, because the message comes with a plain
    // identity too.
    callScriptFunction({"EulersToMatrix", "0 0 0"});
    const std::vector<CapturedLog::Line> lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, U32(Con::LevelDebug));
    EXPECT_EQ(lines[0].text, "[Dbg][General] not sure this math is correct - it doesn't seem to "
                             "be idempotent w/ GetEulers(). (no scope)");
}

// The console refuses a call with the wrong count before the function runs.
TEST(MathFunctions, WrongArgumentCountsAreRefused) {
    CapturedLog log;
    // A refused call returns an empty text, so the log line is what tells it from a function that
    // returned nothing.
    EXPECT_EQ(callScriptFunction({"VectorAdd", "1 2 3"}), "");
    EXPECT_EQ(log.containing("VectorAdd - wrong number of arguments").size(), 1u);
}
