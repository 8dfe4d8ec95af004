// The scalar script math functions: polynomial roots, rounding, clamping, the library
// functions, 32-bit integer arithmetic and powers of two. Numbers are read as floats and
// integer arguments as decimal integers.
#include "console/consoleFunctions.h"
#include "console/consoleTypeText.h"
#include "console/scriptNumbers.h"
#include "core/log.h"
#include "math/mMathFn.h"
#include "math/mPolynomialSolver.h"
#include "math/mathFunctionText.h"
#include "platform/platformString.h"

#include <cmath>

using MathText::MediumResultSize;
using MathText::ResultSize;
using MathText::ShortResultSize;

namespace {

// Implements scalar math for scripts: each function converts its argument texts, computes in C++
// and returns a number or a formatted text. Script arguments begin at argv[1], and the two counts
// in each registration equal the argument count plus one. Float work goes through number, while
// the S32 functions parse integers, compute in U32 where a result may overflow, and come back
// through wrapped. Functions that must report several values or exact integers return text.
constexpr S32 MaxFloatDigits = 9;

F32 number(const char* text) {
    return stringToFloat(text);
}

// Two's-complement wrap-around, computed without signed overflow.
S32 wrapped(U32 value) {
    return static_cast<S32>(value);
}

// The integer is returned as text, so all its digits survive; an F32 result would round integers
// beyond 16777216.
const char* integerText(S32 value) {
    return Con::formatReturnText(MediumResultSize, "%i", value);
}

} // namespace

// The root count, then the roots; places past the count hold 0.
ConsoleFunction(mSolveQuadratic, const char*, 4, 4, "") {
    // The roots start at zero because both places are printed whatever the count, and the solver
    // may fill fewer.
    F64 roots[2] = {};
    const U32 count =
        PolynomialSolverTable::quadratic(number(argv[1]), number(argv[2]), number(argv[3]), roots);
    return Con::formatReturnText(ResultSize, "%d %g %g", count, roots[0], roots[1]);
}

ConsoleFunction(mSolveCubic, const char*, 5, 5, "") {
    F64 roots[3] = {};
    const U32 count = PolynomialSolverTable::cubic(number(argv[1]), number(argv[2]),
                                                   number(argv[3]), number(argv[4]), roots);
    return Con::formatReturnText(ResultSize, "%d %g %g %g", count, roots[0], roots[1], roots[2]);
}

ConsoleFunction(mSolveQuartic, const char*, 6, 6, "") {
    F64 roots[4] = {};
    const U32 count = PolynomialSolverTable::quartic(
        number(argv[1]), number(argv[2]), number(argv[3]), number(argv[4]), number(argv[5]), roots);
    return Con::formatReturnText(ResultSize, "%d %g %g %g %g", count, roots[0], roots[1], roots[2],
                                 roots[3]);
}

// Rounding down comes before the conversion: -1.5 becomes -2, where truncation alone would give
// -1.
ConsoleFunction(mFloor, S32, 2, 2, "") {
    return truncateToS32(std::floor(number(argv[1])));
}

// Rounds up before converting, so 1.2 gives 2 and -1.5 gives -1.
ConsoleFunction(mCeil, S32, 2, 2, "") {
    return truncateToS32(std::ceil(number(argv[1])));
}

ConsoleFunction(mMax, F32, 3, 3, "") {
    const F32 a = number(argv[1]);
    const F32 b = number(argv[2]);
    // Any comparison with a NaN is false, so if either number is NaN the second argument is
    // returned.
    return b < a ? a : b;
}

ConsoleFunction(mMin, F32, 3, 3, "") {
    const F32 a = number(argv[1]);
    const F32 b = number(argv[2]);
    // Here a NaN on either side returns the first argument, the reverse of mMax.
    return b < a ? b : a;
}

// The three numbers are truncated to integers first.
ConsoleFunction(mClamp, F32, 4, 4, "") {
    // Fractions are dropped before any comparison: clamping 2.9 to 0..2.5 compares 2 with 0 and 2,
    // and gives 2.
    const S32 value = truncateToS32(number(argv[1]));
    const S32 low = truncateToS32(number(argv[2]));
    const S32 high = truncateToS32(number(argv[3]));
    const S32 upper = value > high ? high : value;
    // The lower bound is applied last and therefore wins over a smaller upper bound: value 5, low
    // 10 and high 3 give 3, then 10.
    return F32(upper <= low ? low : upper);
}

// The minimum wins when it lies above the maximum.
ConsoleFunction(mClampF, F32, 4, 4, "") {
    const F32 value = number(argv[1]);
    const F32 low = number(argv[2]);
    const F32 high = number(argv[3]);
    // A NaN value passes this comparison unchanged and fails the next one, so the result is the
    // minimum.
    const F32 upper = high < value ? high : value;
    return upper > low ? upper : low;
}

// A count of digits outside 0..9 gives 9.
ConsoleFunction(mFloatLength, const char*, 3, 3, "") {
    const S32 digits = stringToInt(argv[2]);
    const S32 shown = digits >= 0 && digits <= MaxFloatDigits ? digits : MaxFloatDigits;
    // The number is a float widened to double, so 0.1 with nine digits prints 0.100000001. The
    // largest float has 39 digits before the point, which with sign, point and nine decimals stays
    // well inside ResultSize.
    return Con::formatReturnText(ResultSize, "%.*f", shown, double(number(argv[1])));
}

// "0x" hexadecimal and leading-zero octal; the reading stops at the first other character.
ConsoleFunction(mInt, S32, 2, 2, "") {
    // Base 0 lets the prefix choose the base: "0x10" gives 16 and "010" gives 8. Values above
    // 2147483647 turn negative, so "0xFFFFFFFF" gives -1.
    return wrapped(stringToUnsigned(argv[1], nullptr, 0));
}

ConsoleFunction(mAbs, F32, 2, 2, "") {
    return std::fabs(number(argv[1]));
}

ConsoleFunction(mSnap, F32, 3, 3, "") {
    return snapToStep(number(argv[1]), number(argv[2]));
}

// A negative number gives NaN.
ConsoleFunction(mSqrt, F32, 2, 2, "") {
    return std::sqrt(number(argv[1]));
}

// A negative base with a fractional exponent gives NaN.
ConsoleFunction(mPow, F32, 3, 3, "") {
    return std::pow(number(argv[1]), number(argv[2]));
}

// Natural logarithm; 0 gives minus infinity and a negative number NaN.
ConsoleFunction(mLog, F32, 2, 2, "") {
    return std::log(number(argv[1]));
}

// The angle is in radians, as for mCos and mTan; degrees go through mDegToRad first.
ConsoleFunction(mSin, F32, 2, 2, "") {
    return std::sin(number(argv[1]));
}

ConsoleFunction(mCos, F32, 2, 2, "") {
    return std::cos(number(argv[1]));
}

ConsoleFunction(mTan, F32, 2, 2, "") {
    return std::tan(number(argv[1]));
}

// The result is in radians, and an argument outside -1..1 gives NaN, as in mAcos.
ConsoleFunction(mAsin, F32, 2, 2, "") {
    return std::asin(number(argv[1]));
}

ConsoleFunction(mAcos, F32, 2, 2, "") {
    return std::acos(number(argv[1]));
}

// Takes y and x separately so that their signs select the quadrant: 1 and -1 give about 2.356,
// while the arctangent of their quotient would be about -0.785.
ConsoleFunction(mAtan, F32, 3, 3, "") {
    return std::atan2(number(argv[1]), number(argv[2]));
}

ConsoleFunction(mRadToDeg, F32, 2, 2, "") {
    return F32(radiansToDegrees(number(argv[1])));
}

ConsoleFunction(mDegToRad, F32, 2, 2, "") {
    return F32(degreesToRadians(number(argv[1])));
}

// Adding as U32 makes overflow well defined: 2147483647 + 1 wraps to -2147483648.
ConsoleFunction(mAddS32, const char*, 3, 3, "") {
    return integerText(wrapped(U32(stringToInt(argv[1])) + U32(stringToInt(argv[2]))));
}

ConsoleFunction(mSubS32, const char*, 3, 3, "") {
    return integerText(wrapped(U32(stringToInt(argv[1])) - U32(stringToInt(argv[2]))));
}

// The low 32 bits of a product are the same for signed and unsigned factors, so -3 times 5 still
// gives -15, and 65536 times 65536 gives 0.
ConsoleFunction(mMulS32, const char*, 3, 3, "") {
    return integerText(wrapped(U32(stringToInt(argv[1])) * U32(stringToInt(argv[2]))));
}

// Truncates toward zero. A divisor of 0 gives 0 with a warning; the one quotient beyond
// 32 bits, -2147483648 / -1, wraps to -2147483648.
ConsoleFunction(mDivS32, const char*, 3, 3, "") {
    const S32 dividend = stringToInt(argv[1]);
    const S32 divisor = stringToInt(argv[2]);
    if (divisor == 0) {
        Con::logWarning("mDivS32: cannot divide %d by 0; the result is 0", dividend);
        return integerText(0);
    }
    // The signed division would overflow for -2147483648, so a divisor of -1 is handled as an
    // unsigned negation: 7 becomes 4294967289, which wraps to -7.
    if (divisor == -1) {
        return integerText(wrapped(0u - U32(dividend)));
    }
    return integerText(dividend / divisor);
}

// At least eight lower-case digits ("%0.8x" in effect: the precision sets the zeros).
ConsoleFunction(mToHex, const char*, 2, 2, "") {
    // The cast shows a negative number as its bit pattern: -1 gives ffffffff.
    return Con::formatReturnText(ShortResultSize, "%.8x", U32(stringToInt(argv[1])));
}

ConsoleFunction(mIsPow2, bool, 2, 2, "") {
    const U32 n = U32(stringToInt(argv[1]));
    // n & (n - 1) clears the lowest set bit, leaving 0 only if it was the sole one: 8 & 7 is 0, 12
    // & 11 is 8. Zero would pass that test and is excluded first; -2147483648 counts as a power of
    // two because only its top bit is set.
    return n != 0 && (n & (n - 1)) == 0;
}

ConsoleFunction(mGetNextPow2, const char*, 2, 2, "") {
    return Con::formatReturnText(MediumResultSize, "%d",
                                 wrapped(nextPowerOfTwo(U32(stringToInt(argv[1])))));
}

// A negative argument reaches floorLog2 as an unsigned value of at least 2147483648.
ConsoleFunction(mGetBinLog2, const char*, 2, 2, "") {
    return Con::formatReturnText(MediumResultSize, "%d", floorLog2(U32(stringToInt(argv[1]))));
}
